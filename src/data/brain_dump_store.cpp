#include "data/brain_dump_store.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/conflict_copy.h"
#include "data/store_helpers.h"
#include "data/synced_lists.h"

namespace orvane {

namespace {

constexpr std::string_view kBrainDumpUnreadable =
    "Brain dump file unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kBrainDumpSaveFailed =
    "Brain dump: saving brain_dump.json failed (%s); keeping the data in memory";
constexpr std::string_view kBrainDumpNotSetAside =
    "Brain dump: brain_dump.json could not be set aside; it is left as it is and changes are kept in memory only "
    "for this run";
constexpr std::string_view kBrainDumpReadOnly = "Brain dump: %s; changes are kept in memory only for this run";

// `extra` as the store keeps it: a mapping, with finite numbers only.
void tidy_extra(json& extra) {
    if (!extra.is_object()) {
        if (!extra.is_null()) note_left_out();
        extra = json::object();
    }
    finite_only(extra);
}

// Equality of two values with mappings compared by key, not key order.
bool same_value(const json& a, const json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !same_value(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_value(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

bool capture_is_open(const BrainDumpItem& c) { return c.status == CAPTURE_OPEN; }

void write_item(JsonWriter& w, const BrainDumpItem& c) {
    w.begin_object();
    w.field("id", c.id);
    w.field("content", c.content);
    w.field("category", c.category);
    w.field("topic", c.topic);
    w.field("status", c.status);
    w.field("pinned", c.pinned);
    write_time(w, "created_at", c.created_at);
    write_time(w, "updated_at", c.updated_at);
    w.key("extra");
    w.value(c.extra);
    w.end_object();
}

void write_brain_dump_tombstone(JsonWriter& w, const BrainDumpTombstone& t) {
    w.begin_object();
    w.field("id", t.id);
    write_time(w, "deleted_at", t.deleted_at);
    w.end_object();
}

bool status_matches(const BrainDumpItem& c, const std::optional<std::string>& status) {
    return !status || c.status == *status;
}

QString case_folded(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded();
}

}  // namespace

std::string capture_category(std::string_view category) {
    for (const char* c : BRAIN_DUMP_CATEGORIES)
        if (category == c) return std::string(category);
    return std::string(BRAIN_DUMP_DEFAULT_CATEGORY);
}

// --------------------------------------------------------------- the capture

BrainDumpItem::BrainDumpItem() : id(fresh_id()) {
    const double t = orvane::now();
    created_at = t;
    updated_at = t;
}

json BrainDumpItem::to_json() const {
    json out = json::object();
    out["id"] = id;
    out["content"] = content;
    out["category"] = category;
    out["topic"] = topic;
    out["status"] = status;
    out["pinned"] = pinned;
    out["created_at"] = synced::time_value(created_at);
    out["updated_at"] = synced::time_value(updated_at);
    out["extra"] = extra;
    return out;
}

BrainDumpItem BrainDumpItem::from_json(const json& j) {
    BrainDumpItem c = from_mapping<BrainDumpItem>(j);
    tidy_extra(c.extra);
    return c;
}

bool BrainDumpItem::operator==(const BrainDumpItem& o) const {
    return id == o.id && content == o.content && category == o.category && topic == o.topic && status == o.status &&
           pinned == o.pinned && created_at == o.created_at && updated_at == o.updated_at && same_value(extra, o.extra);
}

// --------------------------------------------------------------- the store

StoreWriter::Options BrainDumpStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = std::string(kBrainDumpSaveFailed);
    o.read_only_warning = std::string(kBrainDumpReadOnly);
    // The default write: write_text_atomic, encrypted when the person asked.
    return o;
}

BrainDumpStore::BrainDumpStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

// The writer, the last member, goes first and writes what is still pending.
BrainDumpStore::~BrainDumpStore() = default;

void BrainDumpStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    // Missing: an empty store.  Undecryptable: empty too; the store-file
    // layer moves the file aside before the first save writes over it.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        std::vector<BrainDumpItem> items =
            records_of<BrainDumpItem>(records_member(data, "items", json::value_t::array), BrainDumpItem::from_json);
        note_unknown_members(data, {"items", "tombstones"});
        std::vector<BrainDumpTombstone> tombs;
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) throw std::invalid_argument("tombstones is not a list");
            for (const json& v : *it) {
                if (!v.is_object()) {
                    note_left_out();
                    continue;
                }
                note_unknown_members(v, {"id", "deleted_at"});
                BrainDumpTombstone t{get_str(v, "id"), get_num(v, "deleted_at")};
                if (!t.id.empty()) tombs.push_back(std::move(t));
                else note_left_out();
            }
        }
        items_ = std::move(items);
        tombstones_ = std::move(tombs);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        // RecordError, json errors and the reasons above: the kind of damage,
        // never the file's words.
        log::warningf(kBrainDumpUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kBrainDumpNotSetAside));
        items_.clear();
        tombstones_.clear();
    }
}

std::string BrainDumpStore::write_document_locked() const {
    std::string text;
    text.reserve(items_.size() * 320 + tombstones_.size() * 80 + 64);
    JsonWriter w(text, 2);
    w.begin_object();
    w.key("items");
    w.begin_array();
    for (const BrainDumpItem& c : items_) write_item(w, c);
    w.end_array();
    w.key("tombstones");
    w.begin_array();
    for (const BrainDumpTombstone& t : tombstones_) write_brain_dump_tombstone(w, t);
    w.end_array();
    w.end_object();
    return text;
}

std::string BrainDumpStore::document_text() const {
    std::lock_guard lk(mu_);
    return write_document_locked();
}

void BrainDumpStore::save_locked(Effects& fx) {
    // Written on the writer's thread from a snapshot taken under the lock;
    // a failed write is logged there and tried again.
    writer_.changed(SaveUrgency::Soon);
    fx.saved = true;
}

void BrainDumpStore::flush() { writer_.flush(); }

void BrainDumpStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    for (const json& c : fx.added) emit item_added(c);
    for (const json& c : fx.updated) emit item_updated(c);
    for (const std::string& id : fx.removed) emit item_removed(QString::fromStdString(id));
    if (fx.bulk) emit items_cleared();
}

void BrainDumpStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    tombstones_.push_back({id, deleted_at});
    if (tombstones_.size() > BRAIN_DUMP_MAX_TOMBSTONES)
        tombstones_.erase(tombstones_.begin(), tombstones_.begin() + static_cast<std::ptrdiff_t>(
                                                                        tombstones_.size() - BRAIN_DUMP_MAX_TOMBSTONES));
}

void BrainDumpStore::drop_tombstones_locked(std::string_view id) {
    std::erase_if(tombstones_, [&](const BrainDumpTombstone& t) { return t.id == id; });
}

void BrainDumpStore::apply_cap_locked() {
    if (items_.size() <= BRAIN_DUMP_MAX_ITEMS) return;
    // Open captures first, then every other status; newest first in each.
    const auto order = [](const BrainDumpItem& a, const BrainDumpItem& b) {
        if (capture_is_open(a) != capture_is_open(b)) return capture_is_open(a);
        return a.created_at > b.created_at;
    };
    // At the cap the list before the new capture is already in that order
    // (the last add sorted it): merging the one new capture in is enough.
    const auto newest = items_.end() - 1;
    if (std::is_sorted(items_.begin(), newest, order)) std::inplace_merge(items_.begin(), newest, items_.end(), order);
    else std::stable_sort(items_.begin(), items_.end(), order);
    // The cap is this computer's own: what it drops gets no tombstone, which
    // sync would carry to every other device as a delete.  It is noted for
    // this run so a sync pull does not bring the same copy straight back.
    const double t = orvane::now();
    for (std::size_t i = BRAIN_DUMP_MAX_ITEMS; i < items_.size(); ++i) capped_.push_back({items_[i].id, t});
    if (capped_.size() > BRAIN_DUMP_MAX_TOMBSTONES)
        capped_.erase(capped_.begin(),
                      capped_.begin() + static_cast<std::ptrdiff_t>(capped_.size() - BRAIN_DUMP_MAX_TOMBSTONES));
    items_.resize(BRAIN_DUMP_MAX_ITEMS);
}

BrainDumpItem* BrainDumpStore::find_locked(std::string_view id) {
    for (BrainDumpItem& c : items_)
        if (c.id == id) return &c;
    return nullptr;
}

// --------------------------------------------------------------- reading

std::vector<BrainDumpItem> BrainDumpStore::all(const std::optional<std::string>& status) const {
    std::lock_guard lk(mu_);
    if (!status) return items_;
    std::vector<BrainDumpItem> out;
    for (const BrainDumpItem& c : items_)
        if (c.status == *status) out.push_back(c);
    return out;
}

std::vector<json> BrainDumpStore::records(const std::optional<std::string>& status) const {
    std::vector<json> out;
    std::lock_guard lk(mu_);
    for (const BrainDumpItem& c : items_)
        if (status_matches(c, status)) out.push_back(c.to_json());
    return out;
}

std::vector<BrainDumpItem> BrainDumpStore::by_category(std::string_view category,
                                                       const std::optional<std::string>& status) const {
    std::vector<BrainDumpItem> out;
    std::lock_guard lk(mu_);
    for (const BrainDumpItem& c : items_)
        if (c.category == category && status_matches(c, status)) out.push_back(c);
    return out;
}

std::vector<BrainDumpItem> BrainDumpStore::search(std::string_view query,
                                                  const std::optional<std::string>& status) const {
    std::vector<BrainDumpItem> at_status = all(status);
    const QString q = case_folded(trim(query));
    if (q.isEmpty()) return at_status;
    std::vector<BrainDumpItem> out;
    for (BrainDumpItem& c : at_status)
        if (case_folded(c.content).contains(q) || case_folded(c.category).contains(q)) out.push_back(std::move(c));
    return out;
}

std::vector<BrainDumpTombstone> BrainDumpStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

// --------------------------------------------------------------- changes

BrainDumpItem BrainDumpStore::add(std::string_view content, std::string_view category, const json& extra) {
    BrainDumpItem c;
    c.content = trim(content);
    c.category = capture_category(category);
    c.extra = extra;
    tidy_extra(c.extra);
    Effects fx;
    {
        std::lock_guard lk(mu_);
        items_.push_back(c);
        apply_cap_locked();
        save_locked(fx);
    }
    fx.added.push_back(c.to_json());
    finish(fx);
    return c;
}

std::optional<BrainDumpItem> BrainDumpStore::change(std::string_view id, const json& fields, bool flip_pin,
                                                    const json& merged) {
    std::optional<BrainDumpItem> out;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        BrainDumpItem* c = find_locked(id);
        if (!c) return std::nullopt;
        if (fields.is_object()) {
            // The id is the capture's identity on every device; it never
            // changes through an edit.
            const std::string keep_id = c->id;
            FieldReader reader(fields);
            c->fields(reader);
            c->id = keep_id;
            tidy_extra(c->extra);
        }
        if (merged.is_object()) {
            if (!c->extra.is_object()) c->extra = json::object();
            for (const auto& [key, value] : merged.items()) c->extra[key] = value;
            tidy_extra(c->extra);
        }
        if (flip_pin) c->pinned = !c->pinned;
        c->updated_at = orvane::now();
        out = *c;
        save_locked(fx);
    }
    fx.updated.push_back(out->to_json());
    finish(fx);
    return out;
}

std::optional<BrainDumpItem> BrainDumpStore::update(std::string_view id, const json& fields) {
    return change(id, fields, false);
}

std::optional<BrainDumpItem> BrainDumpStore::merge_extra(std::string_view id, const json& extra,
                                                         const json& fields) {
    json rest = fields.is_object() ? fields : json::object();
    // `extra` is merged, never replaced: keys another writer put there stay.
    rest.erase("extra");
    return change(id, rest, false, extra.is_object() ? extra : json::object());
}

std::optional<BrainDumpItem> BrainDumpStore::mark_done(std::string_view id) {
    return change(id, json{{"status", std::string(CAPTURE_DONE)}}, false);
}

std::optional<BrainDumpItem> BrainDumpStore::archive(std::string_view id) {
    return change(id, json{{"status", std::string(CAPTURE_ARCHIVED)}}, false);
}

std::optional<BrainDumpItem> BrainDumpStore::toggle_pin(std::string_view id) { return change(id, json(), true); }

int BrainDumpStore::archive_stale(int days) {
    if (days <= 0) return 0;
    int archived = 0;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const double now = orvane::now();
        const double cutoff = now - static_cast<double>(days) * 86400.0;
        for (BrainDumpItem& c : items_) {
            if (!capture_is_open(c) || c.pinned) continue;
            const double last = c.updated_at != 0.0 ? c.updated_at : c.created_at;
            if (!(last < cutoff)) continue;
            c.status = CAPTURE_ARCHIVED;
            c.updated_at = now;
            ++archived;
        }
        if (archived == 0) return 0;
        save_locked(fx);
    }
    fx.bulk = true;
    finish(fx);
    return archived;
}

bool BrainDumpStore::remove(std::string_view id) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto gone = std::erase_if(items_, [&](const BrainDumpItem& c) { return c.id == id; });
        if (gone == 0) return false;
        record_tombstone_locked(std::string(id), orvane::now());
        save_locked(fx);
    }
    fx.removed.emplace_back(id);
    finish(fx);
    return true;
}

void BrainDumpStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at ? *deleted_at : orvane::now());
}

std::size_t BrainDumpStore::restore(const std::vector<BrainDumpItem>& items) {
    std::vector<BrainDumpItem> copies = items;
    for (BrainDumpItem& c : copies) tidy_extra(c.extra);
    return restore_decoded(std::move(copies));
}

std::size_t BrainDumpStore::restore(const std::vector<json>& items) {
    std::vector<BrainDumpItem> decoded;
    decoded.reserve(items.size());
    for (const json& j : items)
        if (j.is_object()) decoded.push_back(BrainDumpItem::from_json(j));
    return restore_decoded(std::move(decoded));
}

std::size_t BrainDumpStore::restore_decoded(std::vector<BrainDumpItem> items) {
    std::size_t restored = 0;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        std::unordered_set<std::string> present;
        present.reserve(items_.size() + items.size());
        for (const BrainDumpItem& c : items_) present.insert(c.id);
        for (BrainDumpItem& c : items) {
            if (!present.insert(c.id).second) continue;
            drop_tombstones_locked(c.id);
            items_.push_back(std::move(c));
            ++restored;
        }
        if (restored == 0) return 0;
        save_locked(fx);
    }
    fx.bulk = true;
    finish(fx);
    return restored;
}

void BrainDumpStore::clear() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const double t = orvane::now();
        for (const BrainDumpItem& c : items_) record_tombstone_locked(c.id, t);
        items_.clear();
        save_locked(fx);
    }
    fx.bulk = true;
    finish(fx);
}

// --------------------------------------------------------------- sync

bool BrainDumpStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    BrainDumpItem incoming = BrainDumpItem::from_json(payload);
    incoming.id = id;
    bool changed = false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        // A capture the cap cut off here comes back only when it changed
        // elsewhere after the cut.
        if (const auto cut = std::find_if(capped_.begin(), capped_.end(),
                                          [&](const BrainDumpTombstone& c) { return c.id == id; });
            cut != capped_.end()) {
            if (!(incoming.updated_at > cut->deleted_at)) return false;
            capped_.erase(cut);
        }
        const std::size_t before = tombstones_.size();
        drop_tombstones_locked(id);
        const bool dropped = tombstones_.size() != before;
        if (BrainDumpItem* c = find_locked(id)) {
            if (*c == incoming) {
                // Nothing new; only a dropped tombstone needs the file.
                if (dropped) save_locked(fx);
            } else {
                *c = incoming;
                fx.updated.push_back(incoming.to_json());
                changed = true;
                save_locked(fx);
            }
        } else {
            items_.push_back(incoming);
            fx.added.push_back(incoming.to_json());
            changed = true;
            save_locked(fx);
        }
    }
    finish(fx);
    return changed;
}

std::optional<std::string> BrainDumpStore::sync_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return std::nullopt;
    BrainDumpItem copy;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const BrainDumpItem* local = find_locked(id);
        if (!local) return std::nullopt;
        // Only a change of the words makes a copy; a category change or a
        // done tick alone never does.
        if (!texts_differ(json{{"content", local->content}}, payload, {"content"})) return std::nullopt;
        copy.content = conflict_label() + " " + local->content;
        copy.category = local->category;
        copy.extra = local->extra;
        items_.push_back(copy);
        save_locked(fx);
    }
    fx.added.push_back(copy.to_json());
    finish(fx);
    return copy.id;
}

bool BrainDumpStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    bool result = false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto gone = std::erase_if(items_, [&](const BrainDumpItem& c) { return c.id == id; });
        const bool known = std::any_of(tombstones_.begin(), tombstones_.end(),
                                       [&](const BrainDumpTombstone& t) { return t.id == id; });
        // The remote time, so the delete does not look like a fresh local one.
        if (!known) record_tombstone_locked(id, deleted_at != 0.0 ? deleted_at : orvane::now());
        save_locked(fx);
        if (gone > 0) fx.removed.push_back(id);
        result = gone > 0 || !known;
    }
    finish(fx);
    return result;
}

bool BrainDumpStore::stamp_updated(std::string_view id, double updated_at, std::optional<double> expected) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        BrainDumpItem* c = find_locked(id);
        if (!c || (expected && c->updated_at != *expected)) return false;
        c->updated_at = updated_at;
        save_locked(fx);
    }
    finish(fx);
    return true;
}

}  // namespace orvane
