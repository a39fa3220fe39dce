// The two stores of named presets the person saves from a day and applies
// later in one step: mission templates (a day's mission without its per-day
// state) and focus profiles (the same seed plus a snapshot of the whole
// blocking set-up).  The twins share one store (PresetStore): most recently
// used first, a cap applied after every add (by last use, or creation for
// one never used), delete markers (the newest 500 kept), and a file that is
// one JSON object indented by 2 with non-ASCII characters as \u escapes,
// written whole after every change, never encrypted.  They differ only in
// their record, file, list key, cap and the clean-up of `add`.
//
// An unreadable file is set aside under a free name and the store starts
// empty; a failed save is logged and the presets stay in memory.  GUI
// thread only.
#pragma once

#include <QObject>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "core/record.h"
#include "core/store_files.h"
#include "core/store_writer.h"
#include "data/day_records.h"
#include "data/json_metatype.h"
#include "data/mission_store.h"
#include "data/small_store.h"

namespace orvane {

inline constexpr std::size_t KEEP_TEMPLATES = 50;
inline constexpr std::size_t KEEP_PROFILES = 40;
inline constexpr std::size_t PRESET_KEEP_TOMBSTONES = 500;
inline constexpr std::size_t PRESET_NAME_CHARS = 60;
inline constexpr std::string_view MISSION_TEMPLATES_FILE = "mission_templates.json";
inline constexpr std::string_view FOCUS_PROFILES_FILE = "focus_profiles.json";

struct MissionTemplate {
    std::string id = new_uuid4();
    std::string name;
    std::string main_goal;
    std::string why;
    std::vector<json> tasks;  // {title, estimated_minutes}
    std::string coaching_preferences = "gentle";
    std::string strictness = "medium";
    long long suggested_focus_minutes = 45;
    double created_at = Task::fresh_now();
    double updated_at = Task::fresh_now();
    double last_used_at = 0.0;
    long long use_count = 0;

    template <class F>
    void fields(F& f) {
        f("id", id)("name", name)("main_goal", main_goal)("why", why)("tasks", tasks)
         ("coaching_preferences", coaching_preferences)("strictness", strictness)
         ("suggested_focus_minutes", suggested_focus_minutes)("created_at", created_at)("updated_at", updated_at)
         ("last_used_at", last_used_at)("use_count", use_count);
    }
    json to_json() const { return record_to_json(*this); }
};

struct FocusProfile {
    std::string id = new_uuid4();
    std::string name;
    std::string description;
    std::string mission_goal;
    std::string mission_why;
    std::vector<json> mission_tasks;
    std::string coaching_preferences = "gentle";
    std::string strictness = "medium";
    long long suggested_focus_minutes = 45;
    std::vector<json> blocked_apps;
    std::vector<json> moderated_apps;
    std::vector<json> blocked_sites;
    std::vector<json> moderated_sites;
    std::vector<json> blocked_categories;
    json app_block_windows = json::object();
    json app_moderate_windows = json::object();
    json website_block_windows = json::object();
    json category_windows = json::object();
    json app_thresholds = json::object();
    double created_at = Task::fresh_now();
    double updated_at = Task::fresh_now();
    double last_used_at = 0.0;
    long long use_count = 0;

    template <class F>
    void fields(F& f) {
        f("id", id)("name", name)("description", description)("mission_goal", mission_goal)
         ("mission_why", mission_why)("mission_tasks", mission_tasks)("coaching_preferences", coaching_preferences)
         ("strictness", strictness)("suggested_focus_minutes", suggested_focus_minutes)("blocked_apps", blocked_apps)
         ("moderated_apps", moderated_apps)("blocked_sites", blocked_sites)("moderated_sites", moderated_sites)
         ("blocked_categories", blocked_categories)("app_block_windows", app_block_windows)
         ("app_moderate_windows", app_moderate_windows)("website_block_windows", website_block_windows)
         ("category_windows", category_windows)("app_thresholds", app_thresholds)("created_at", created_at)
         ("updated_at", updated_at)("last_used_at", last_used_at)("use_count", use_count);
    }
    json to_json() const { return record_to_json(*this); }
};

// When a preset was last used, or made when it never was: the order of
// `all` and of the cap, newest first.
template <class R>
double recency(const R& r) {
    return r.last_used_at > 0 ? r.last_used_at : r.created_at;
}

// The store both twins are: `R` the record, `Cap` how many it keeps.
template <class R, std::size_t Cap>
class PresetStore {
public:
    struct Hooks {
        std::function<void(const json&)> added, updated;
        std::function<void(const std::string&)> removed;
    };

    PresetStore(std::string path, std::string list_key, std::string unreadable_warning, Hooks hooks)
        : list_key_(std::move(list_key)),
          unreadable_(std::move(unreadable_warning)),
          hooks_(std::move(hooks)),
          writer_(std::move(path), [this] { return document_text(); }, writer_options()) {
        load();
    }
    virtual ~PresetStore() { writer_.flush(); }

    const std::string& path() const { return writer_.path(); }

    // Every preset, most recently used first.
    std::vector<R> all() const {
        std::vector<R> out;
        {
            std::lock_guard lk(mu_);
            out = items_;
        }
        sort_by_recency(out);
        return out;
    }
    std::optional<R> get(std::string_view id) const {
        std::lock_guard lk(mu_);
        for (const R& r : items_)
            if (r.id == id) return r;
        return std::nullopt;
    }
    // Sets each named field the record has (the id excepted), stamps it and
    // saves; nothing for an unknown id.
    std::optional<R> update(std::string_view id, const json& changes) {
        json fields = changes.is_object() ? changes : json::object();
        fields.erase("id");
        std::optional<R> copy;
        {
            std::lock_guard lk(mu_);
            R* r = find(id);
            if (!r) return std::nullopt;
            FieldReader reader(fields);
            r->fields(reader);
            r->updated_at = orvane::now();
            copy = *r;
        }
        writer_.changed(SaveUrgency::Soon);
        if (hooks_.updated) hooks_.updated(copy->to_json());
        return copy;
    }
    void mark_used(std::string_view id) {
        {
            std::lock_guard lk(mu_);
            R* r = find(id);
            if (!r) return;
            const double now = orvane::now();
            r->last_used_at = now;
            r->use_count += 1;
            r->updated_at = now;
        }
        writer_.changed(SaveUrgency::Soon);
    }
    void remove(std::string_view id) {
        std::string gone;
        {
            std::lock_guard lk(mu_);
            const auto it = std::find_if(items_.begin(), items_.end(), [&](const R& r) { return r.id == id; });
            if (it == items_.end()) return;
            gone = it->id;
            items_.erase(it);
            add_tombstone(tombstones_, gone, PRESET_KEEP_TOMBSTONES);
        }
        writer_.changed(SaveUrgency::Soon);
        if (hooks_.removed) hooks_.removed(gone);
    }
    std::vector<Tombstone> tombstones() const {
        std::lock_guard lk(mu_);
        return tombstones_;
    }
    void record_tombstone(std::string_view id) {
        {
            std::lock_guard lk(mu_);
            add_tombstone(tombstones_, id, PRESET_KEEP_TOMBSTONES);
        }
        writer_.changed(SaveUrgency::Soon);
    }

    void flush() { writer_.flush(); }
    StoreWriter& writer() { return writer_; }
    // Read on the writer's thread while the GUI thread may change the
    // presets: under the lock, like every reading.
    std::string document_text() const {
        std::lock_guard lk(mu_);
        json list = json::array();
        for (const R& r : items_) list.push_back(r.to_json());
        json doc = json::object();
        doc[list_key_] = std::move(list);
        doc["tombstones"] = tombstones_to_json(tombstones_);
        return doc.dump(2, ' ', /*ensure_ascii=*/true);
    }

protected:
    // Appends a cleaned record, applies the cap, saves and tells.
    R insert(R record) {
        {
            std::lock_guard lk(mu_);
            items_.push_back(record);
            if (items_.size() > Cap) {
                sort_by_recency(items_);
                items_.resize(Cap);
            }
        }
        writer_.changed(SaveUrgency::Soon);
        if (hooks_.added) hooks_.added(record.to_json());
        return record;
    }

private:
    static void sort_by_recency(std::vector<R>& list) {
        std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return recency(a) > recency(b); });
    }
    static StoreWriter::Options writer_options() {
        StoreWriter::Options o;
            o.failure_warning = "Presets: saving a preset file failed (%s); keeping the presets in memory";
        // Always plain text.
        o.write = [](const std::string& p, std::string_view text) { write_file_atomic(p, text); };
        return o;
    }
    R* find(std::string_view id) {
        for (R& r : items_)
            if (r.id == id) return &r;
        return nullptr;
    }
    void load() {
        const LeftOutWatch left_out;  // from the parse on: a key written twice
        const auto data = read_store_object(writer_, unreadable_);
        if (!data) return;
        try {
            std::vector<R> items = records_of<R>(records_member(*data, list_key_, json::value_t::array),
                                                 [](const json& j) { return from_mapping<R>(j); });
            note_unknown_members(*data, {list_key_, "tombstones"});
            std::lock_guard lk(mu_);
            items_ = std::move(items);
            tombstones_ = tombstones_from(*data);
            if (left_out.any()) writer_.keep_copy_before_next_write();
        } catch (const std::exception& e) {
            set_aside_damaged(writer_, unreadable_, e.what());
        }
    }

    const std::string list_key_;
    const std::string unreadable_;
    const Hooks hooks_;
    mutable std::mutex mu_;  // items_ and tombstones_
    std::vector<R> items_;  // store order (the file's)
    std::vector<Tombstone> tombstones_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

class MissionTemplateStore : public QObject, public PresetStore<MissionTemplate, KEEP_TEMPLATES> {
    Q_OBJECT
public:
    explicit MissionTemplateStore(std::string path, QObject* parent = nullptr);

    // Name trimmed and cut to 60 characters; goal and why trimmed; minutes
    // of 0 or less give 45.
    MissionTemplate add(std::string_view name, std::string_view main_goal, std::string_view why = {},
                        const std::vector<json>& tasks = {}, std::string_view coaching_preferences = "gentle",
                        std::string_view strictness = "medium", long long suggested_focus_minutes = 45);

signals:
    void template_added(const orvane::json& record);
    void template_updated(const orvane::json& record);
    void template_removed(const QString& id);
};

class FocusProfileStore : public QObject, public PresetStore<FocusProfile, KEEP_PROFILES> {
    Q_OBJECT
public:
    explicit FocusProfileStore(std::string path, QObject* parent = nullptr);

    // Any record fields by name (others ignored), stored as given; the name
    // trimmed and cut to 60 characters; always a fresh id and creation time.
    FocusProfile add(std::string_view name, const json& fields = json::object());

signals:
    void profile_added(const orvane::json& record);
    void profile_updated(const orvane::json& record);
    void profile_removed(const QString& id);
};

}  // namespace orvane
