#include "gui/day/presets/presets.h"

#include <QDialog>
#include <exception>
#include <unordered_set>

#include "core/caught.h"
#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "data/preset_stores.h"
#include "gui/window_api/page_host.h"
#include "gui/window_api/undo.h"
#include "gui/day/presets/focus_profiles_dialog.h"
#include "gui/day/presets/mission_templates_dialog.h"
#include "gui/day/presets/text_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::presets {

namespace {

// The ten entries as they stand in a tree: each a copy, an empty list or
// mapping when missing or of the wrong kind (what the rules page reads
// them as).
json blocking_of(const json& tree) {
    json out = json::object();
    for (const BlockingEntry& e : blocking_entries()) {
        json value = e.is_list ? json::array() : json::object();
        if (tree.is_object()) {
            const auto section = tree.find(e.section);
            if (section != tree.end() && section->is_object()) {
                const auto it = section->find(e.key);
                if (it != section->end() && (e.is_list ? it->is_array() : it->is_object())) value = *it;
            }
        }
        out[e.field] = std::move(value);
    }
    return out;
}

// Puts the entries into the tree, each replaced whole; a section that is
// not a mapping becomes one.
void write_blocking(json& tree, const json& entries) {
    for (const BlockingEntry& e : blocking_entries()) {
        json& section = tree[e.section];
        if (!section.is_object()) section = json::object();
        section[e.key] = entries.at(e.field);
    }
}

// The profile's fields as entries, with an empty list or mapping for a
// field of the wrong kind.
json blocking_of_profile(const FocusProfile& p) {
    json record = p.to_json();
    json out = json::object();
    for (const BlockingEntry& e : blocking_entries()) {
        const json& v = record[e.field];
        out[e.field] = (e.is_list ? v.is_array() : v.is_object()) ? v : (e.is_list ? json::array() : json::object());
    }
    return out;
}

// Writes the ten entries as one update and one save; false (and the tree
// as it was) when the save did not reach the disk.
bool write_blocking_once(ConfigManager& config, const json& entries) {
    json before;
    SaveOutcome outcome = SaveOutcome::Written;
    const int listener = add_save_listener(config, [&outcome](SaveOutcome o) { outcome = o; });
    try {
        config.update([&](json& tree) {
            before = json::object();
            for (const BlockingEntry& e : blocking_entries()) {
                const auto section = tree.find(e.section);
                const bool has = section != tree.end() && section->is_object() && section->contains(e.key);
                before[e.field] = has ? json{{"value", (*section)[e.key]}} : json(nullptr);
            }
            write_blocking(tree, entries);
        });
    } catch (...) {
        remove_save_listener(listener);
        throw;
    }
    remove_save_listener(listener);
    if (outcome == SaveOutcome::Written) return true;
    // The file still holds the old set-up; the tree goes back to it, so the
    // monitor never enforces what was not kept.
    config.update([&](json& tree) {
        for (const BlockingEntry& e : blocking_entries()) {
            json& section = tree[e.section];
            if (!section.is_object()) section = json::object();
            const json& was = before[e.field];
            if (was.is_null())
                section.erase(e.key);
            else
                section[e.key] = was["value"];
        }
    });
    return false;
}

}  // namespace

const std::array<BlockingEntry, 10>& blocking_entries() {
    static const std::array<BlockingEntry, 10> entries = {{
        {"blocked_apps", "apps", "blocked", true},
        {"moderated_apps", "apps", "moderated", true},
        {"blocked_sites", "websites", "blocked", true},
        {"moderated_sites", "websites", "moderated", true},
        {"blocked_categories", "categories", "blocked", true},
        {"app_block_windows", "apps", "block_windows", false},
        {"app_moderate_windows", "apps", "moderate_windows", false},
        {"website_block_windows", "websites", "block_windows", false},
        {"category_windows", "categories", "block_windows", false},
        {"app_thresholds", "apps", "thresholds", false},
    }};
    return entries;
}

DailyMission mission_from_seed(const std::optional<DailyMission>& existing, const std::string& goal,
                               const std::string& why, const std::vector<json>& tasks, const std::string& coaching,
                               const std::string& strictness, long long focus_minutes) {
    DailyMission day;
    if (existing) day.id = existing->id;
    day.date = today_str();
    day.main_goal = goal;
    day.why = why;
    for (const json& saved : tasks) {
        Task t = saved.is_object() ? Task::from_json(saved) : Task{};
        t.id = Task{}.id;
        t.status = "pending";
        t.mission_date = day.date;
        day.tasks.push_back(std::move(t));
    }
    day.status = "active";
    day.coaching_preferences = or_default(coaching, "gentle");
    day.strictness = or_default(strictness, "medium");
    day.suggested_focus_minutes = focus_minutes > 0 ? focus_minutes : 45;
    return day;
}

Presets::Presets(dashboard::PageHost& window, today::TodayPage* today)
    : QObject(&window.widget()), window_(&window), today_(today) {
    setObjectName(QStringLiteral("presets"));
}

int Presets::run_dialog(QDialog& dialog) { return window_ ? window_->ui().run_dialog(dialog) : QDialog::Rejected; }

void Presets::toast(const QString& kind, const QString& text) {
    if (window_) window_->ui().toast(window_, kind, text);
}

void Presets::refresh_today() {
    if (!window_) return;
    try {
        window_->refresh_today();
    } catch (...) {
        log_caught("presets: Today repaint");
    }
    try {
        if (today_) today_->refresh_today_activity();
    } catch (...) {
        log_caught("presets: Activity repaint");
    }
}

void Presets::restore_day(const std::optional<DailyMission>& before, const std::vector<std::string>& applied_ids) {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    if (!store) return;
    const std::string date = before ? before->date : today_str();
    std::unordered_set<std::string> skip(applied_ids.begin(), applied_ids.end());
    if (before)
        for (const Task& t : before->tasks) skip.insert(t.id);
    std::vector<Task> added_since;
    if (const auto now = store->mission_for(date))
        for (const Task& t : now->tasks)
            if (!skip.count(t.id)) added_since.push_back(t);
    if (!before) {
        // The day had no record: it goes again, unless work was added since.
        if (added_since.empty()) {
            store->remove_day(date, true);
            return;
        }
        DailyMission day;
        day.date = date;
        day.tasks = std::move(added_since);
        store->set_mission(std::move(day));
        return;
    }
    DailyMission day = *before;
    for (Task& t : added_since) day.tasks.push_back(std::move(t));
    store->set_mission(std::move(day));
}

// ------------------------------------------------------------ templates

void Presets::open_mission_templates_dialog() {
    if (!window_) return;
    MissionTemplateStore* templates = window_->stores().template_store;
    if (!templates) {
        toast(QStringLiteral("warning"), QString::fromLatin1(TEMPLATE_STORE_MISSING));
        return;
    }
    std::optional<DailyMission> today;
    try {
        if (MissionStore* store = window_->stores().mission_store) today = store->today_mission();
    } catch (...) {
        log_caught("templates: reading today");
    }
    std::optional<QString> chosen;
    {
        MissionTemplatesDialog dialog(templates, today, window_);
        if (run_dialog(dialog) != QDialog::Accepted) return;
        chosen = dialog.selected_template_id();
    }
    if (chosen) apply_mission_template(*chosen);
}

bool Presets::apply_mission_template(const QString& id) {
    if (!window_) return false;
    MissionTemplateStore* templates = window_->stores().template_store;
    MissionStore* store = window_->stores().mission_store;
    if (!templates || !store) return false;
    const std::optional<MissionTemplate> t = templates->get(id.toStdString());
    if (!t) return false;
    std::optional<DailyMission> before;
    std::vector<std::string> applied;
    try {
        before = store->today_mission();
        DailyMission day = mission_from_seed(before, t->main_goal, t->why, t->tasks, t->coaching_preferences,
                                             t->strictness, t->suggested_focus_minutes);
        for (const Task& task : day.tasks) applied.push_back(task.id);
        store->set_mission(std::move(day));
        templates->mark_used(t->id);
    } catch (...) {
        log_caught("applying a mission template");
        toast(QStringLiteral("error"), QString::fromLatin1(TEMPLATE_APPLY_FAILED));
        return false;
    }
    if (dashboard::UndoManager* undo = window_->undo_manager()) {
        QPointer<Presets> self(this);
        undo->push(QString::fromLatin1(TEMPLATE_UNDO_LABEL), [self, before, applied] {
            if (!self) return;
            self->restore_day(before, applied);
            self->refresh_today();
        });
    }
    toast(QStringLiteral("success"), QStringLiteral("Applied template: ") + qs(t->name));
    refresh_today();
    log::info("a mission template was applied");
    return true;
}

// ------------------------------------------------------------ profiles

json Presets::focus_profile_snapshot() const {
    json snap = json::object();
    if (!window_) return snap;
    std::optional<DailyMission> today;
    try {
        if (MissionStore* store = window_->stores().mission_store) today = store->today_mission();
    } catch (...) {
        log_caught("profiles: reading today");
    }
    if (today) {
        snap["mission_goal"] = today->main_goal;
        snap["mission_why"] = today->why;
        json tasks = json::array();
        for (const Task& t : today->tasks)
            tasks.push_back(json{{"title", t.title}, {"estimated_minutes", t.estimated_minutes}});
        snap["mission_tasks"] = std::move(tasks);
        snap["coaching_preferences"] = or_default(today->coaching_preferences, "gentle");
        snap["strictness"] = or_default(today->strictness, "medium");
        snap["suggested_focus_minutes"] = today->suggested_focus_minutes > 0 ? today->suggested_focus_minutes : 45;
    }
    if (ConfigManager* config = window_->config()) {
        const json blocking = blocking_of(config->data());
        for (auto it = blocking.begin(); it != blocking.end(); ++it) snap[it.key()] = it.value();
    }
    return snap;
}

void Presets::open_focus_profiles_dialog() {
    if (!window_) return;
    FocusProfileStore* profiles = window_->stores().focus_profile_store;
    if (!profiles) return;
    std::optional<QString> chosen;
    try {
        QPointer<Presets> self(this);
        FocusProfilesDialog dialog(profiles, [self] { return self ? self->focus_profile_snapshot() : json::object(); },
                                   window_);
        if (run_dialog(dialog) != QDialog::Accepted) return;
        chosen = dialog.selected_profile_id();
    } catch (...) {
        log_caught("opening the focus profiles");
        toast(QStringLiteral("error"), QString::fromLatin1(PROFILES_OPEN_FAILED));
        return;
    }
    if (chosen) apply_focus_profile(*chosen);
}

bool Presets::apply_focus_profile(const QString& id) {
    if (!window_) return false;
    FocusProfileStore* profiles = window_->stores().focus_profile_store;
    ConfigManager* config = window_->config();
    if (!profiles || !config) return false;
    const std::optional<FocusProfile> p = profiles->get(id.toStdString());
    if (!p) return false;

    // The blocking set-up first: when it cannot be kept, nothing else moves.
    const json old_blocking = blocking_of(config->data());
    try {
        if (!write_blocking_once(*config, blocking_of_profile(*p))) {
            log::warning("a focus profile was not applied: the configuration could not be saved");
            toast(QStringLiteral("error"), QString::fromLatin1(PROFILE_SAVE_FAILED));
            return false;
        }
    } catch (...) {
        log_caught("applying a focus profile's blocking setup");
        toast(QStringLiteral("error"), QString::fromLatin1(PROFILE_SAVE_FAILED));
        return false;
    }

    // Then the mission it carries, when it carries one; a failure here
    // leaves today's mission as it was.
    std::optional<DailyMission> before;
    std::vector<std::string> applied;
    bool mission_changed = false;
    MissionStore* store = window_->stores().mission_store;
    if (store && !qs(p->mission_goal).trimmed().isEmpty()) {
        try {
            before = store->today_mission();
            DailyMission day = mission_from_seed(before, p->mission_goal, p->mission_why, p->mission_tasks,
                                                 p->coaching_preferences, p->strictness, p->suggested_focus_minutes);
            for (const Task& task : day.tasks) applied.push_back(task.id);
            store->set_mission(std::move(day));
            mission_changed = true;
        } catch (...) {
            log_caught("applying a focus profile's mission");
        }
    }

    try {
        window_->rules_changed();
    } catch (...) {
        log_caught("profiles: rules page repaint");
    }
    refresh_today();
    try {
        profiles->mark_used(p->id);
    } catch (...) {
        log_caught("profiles: counting a use");
    }

    if (dashboard::UndoManager* undo = window_->undo_manager()) {
        QPointer<Presets> self(this);
        undo->push(QString::fromLatin1(PROFILE_UNDO_LABEL), [self, old_blocking, mission_changed, before, applied] {
            if (!self || !self->window_) return;
            if (ConfigManager* cfg = self->window_->config())
                cfg->update([&](json& tree) { write_blocking(tree, old_blocking); });
            if (mission_changed) self->restore_day(before, applied);
            self->window_->rules_changed();
            self->refresh_today();
        });
    }
    toast(QStringLiteral("success"), QStringLiteral("Applied profile: ") + qs(p->name));
    log::info("a focus profile was applied");
    return true;
}

// ------------------------------------------------------------ install

Presets* install_presets(dashboard::PageHost& window, today::TodayPage* today) {
    auto* presets = new Presets(window, today);
    const QPointer<Presets> p(presets);
    if (today) {
        today::TodayActions& a = today->actions();
        a.open_mission_templates_dialog = [p](today::TodayPage&) {
            if (p) p->open_mission_templates_dialog();
        };
        a.open_focus_profiles_dialog = [p](today::TodayPage&) {
            if (p) p->open_focus_profiles_dialog();
        };
        today->controls_follow_actions();
    }
    window.attach_templates(*presets, *presets);
    return presets;
}

Presets* presets_of(dashboard::PageHost& window) {
    return window.widget().findChild<Presets*>(QStringLiteral("presets"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::presets
