#include "gui/developer/dev_tools/conflict_probes.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "gui/nudges/block_behavior_card/block_behavior_card.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "monitor/rule_conflicts.h"

namespace orvane::gui::dev_tools {

namespace sc = setting_conflicts;

namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string what_of(const std::exception& e) { return e.what(); }

int kind_position(const std::string& kind) {
    for (std::size_t i = 0; i < sc::KINDS.size(); ++i)
        if (kind == sc::KINDS[i]) return static_cast<int>(i);
    return 99;
}

// Repaints every note from what they stand for now (the preview's list
// while one is set); a failure is ignored.
void repaint_notes(dashboard::Dashboard& window) {
    try {
        if (auto* notes = window.setting_notes()) notes->refresh_setting_conflicts();
    } catch (...) {
    }
}

void show_apps_sites(dashboard::Dashboard& window) {
    try {
        window.show_apps_sites_page(false);
    } catch (...) {
    }
}

bool no_config(DevTools& dev, const QString& title) {
    if (dev.config()) return false;
    dev.dev_result(title, QStringLiteral("Failed: no configuration on this window"), true);
    return true;
}

// The seed write's record as kept in state: [{key, before}], before null
// for a key that was unset.
json stored_record(const ConfigManager& config) {
    const json record = config.get({"state", SC_RECORD_KEY});
    return record.is_array() ? record : json::array();
}

}  // namespace

std::vector<json> dev_setting_conflict_fixtures() {
    json first = json::object();
    first["apps"] = {{"blocked", json::array({"questforge"})}, {"fullscreen_only", json::array({"vlc"})}};
    first["chat_widget"] = {{"enabled", true}, {"start_time", "09:00"}, {"end_time", "21:00"}};
    first["settings"] = {
        {"auto_enforce_enabled", true},
        {"block_behavior", "never_close"},
        {"warn_after_minutes", 15},
        {"hard_block_after_minutes", 10},
        {"dnd_categories", {{"nudges", true}, {"self_care", true}, {"learning", true}}},
        {"self_care_enabled", true},
        {"learning_ambient_enabled", true},
        {"learning_ambient_only_when_active", true},
        {"vision_chat", true},
        {"cloud_screenshot_analysis_enabled", false},
        {"active_app_tracking_enabled", false},
        {"idle_tracking_enabled", false},
        {"suppress_when_fullscreen", true},
        {"daily_reflection_enabled", true},
        {"daily_reflection_time", "22:30"},
    };
    json second = json::object();
    second["settings"] = {
        {"privacy_mode", "fully_local"},
        {"daily_reflection_enabled", false},
        {"weekly_retrospective_enabled", true},
    };
    json third = json::object();
    third["chat_widget"] = {{"enabled", false}};
    third["settings"] = {{"daily_reflection_enabled", true}};
    return {first, second, third};
}

std::unique_ptr<ConfigManager> lookup_only(const json& tree) {
    // An empty path: nothing is read from disk and nothing is ever saved.
    return std::make_unique<ConfigManager>(std::optional<std::string>(std::string()), tree);
}

std::vector<sc::SettingConflict> preview_conflicts() {
    std::vector<sc::SettingConflict> kept;
    std::set<std::string> kinds;
    for (const json& tree : dev_setting_conflict_fixtures()) {
        const auto config = lookup_only(tree);
        for (auto& c : sc::find_setting_conflicts(*config))
            if (kinds.insert(c.kind).second) kept.push_back(std::move(c));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const sc::SettingConflict& a, const sc::SettingConflict& b) {
        const int sa = a.severity == sc::CONFLICT ? 0 : 1, sb = b.severity == sc::CONFLICT ? 0 : 1;
        if (sa != sb) return sa < sb;
        return kind_position(a.kind) < kind_position(b.kind);
    });
    return kept;
}

std::string value_words(const json& v) {
    if (v.is_null()) return "None";
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_string()) return "'" + v.get<std::string>() + "'";
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return std::to_string(static_cast<long long>(d));
    }
    return v.dump();
}

// ------------------------------------------------------------------ rule clash

void make_rule_conflict(DevTools& dev) {
    const QString title = QStringLiteral("Rule conflict written");
    if (no_config(dev, title)) return;
    ConfigManager& config = *dev.config();
    dashboard::Dashboard& window = dev.window();
    struct List {
        const char* section;
        const char* key;
    };
    const List lists[] = {{"apps", "blocked"}, {"never_block", "apps"}};
    std::vector<std::string> added, held;
    try {
        for (const List& l : lists) {
            const std::string dotted = std::string(l.section) + "." + l.key;
            json list = config.get({l.section, l.key});
            if (!list.is_array()) list = json::array();
            const bool there = std::any_of(list.begin(), list.end(), [](const json& e) {
                return e.is_string() && e.get<std::string>() == RULE_CLASH_APP;
            });
            if (there) {
                held.push_back(dotted);
                continue;
            }
            list.push_back(RULE_CLASH_APP);
            config.set({l.section, l.key}, list);
            added.push_back(dotted);
        }
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Rule conflict"), QStringLiteral("Failed: ") + q(what_of(e)), true);
        return;
    }
    try {
        window.refresh_all_lists();
    } catch (...) {
    }
    show_apps_sites(window);
    settings_page::poll_notes(window.setting_notes());

    std::string head;
    std::vector<rule_conflicts::Conflict> found;
    try {
        found = rule_conflicts::find_conflicts(config);
        head = rule_conflicts::summary(found);
        if (head.empty()) head = "No conflict was found.";
    } catch (const std::exception& e) {
        found.clear();
        head = "Could not read the conflicts back: " + what_of(e);
    }

    std::vector<std::string> lines = {head, "", "What this wrote:"};
    for (const auto& d : added) lines.push_back("  added \"questforge\" to " + d);
    for (const auto& d : held) lines.push_back("  \"questforge\" was already in " + d + ", left alone");
    lines.insert(lines.end(),
                 {"", "What you should see on Apps & Sites:", "  a red \"!\" on the questforge row in Blocked Apps",
                  "  the same mark in Never block me for, at the bottom",
                  "  click either row for the reason and the jump button", ""});
    for (const auto& c : found) {
        lines.push_back("[" + c.severity + "] " + c.a.place() + " vs " + c.b.place());
        lines.push_back("  " + c.message);
    }
    if (!found.empty()) lines.push_back("");
    lines.push_back(
        "To undo: select the questforge row in Blocked Apps and click Remove, then do the same in Never block me "
        "for. Nothing else was changed.");
    dev.dev_result(title, q(join(lines)));
}

// ------------------------------------------------------------ setting notes

void preview_setting_conflicts(DevTools& dev) {
    dashboard::Dashboard& window = dev.window();
    std::vector<sc::SettingConflict> list;
    try {
        list = preview_conflicts();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Every settings note, previewed"), QStringLiteral("Failed: ") + q(what_of(e)),
                       true);
        return;
    }
    if (auto* notes = window.setting_notes()) notes->sc_preview = list;
    repaint_notes(window);

    std::vector<std::string> lines = {"Showing " + std::to_string(list.size()) +
                                          " notes from made up settings. Your real settings were not read or changed.",
                                      "", "Where to look:"};
    std::vector<std::string> places;
    for (const auto& c : list)
        for (const auto& s : c.settings)
            if (!s.anchor.empty() && std::find(places.begin(), places.end(), s.place) == places.end())
                places.push_back(s.place);
    for (const auto& p : places) lines.push_back("  " + p);
    lines.push_back("");
    std::set<std::string> shown;
    for (const auto& c : list) {
        lines.push_back("[" + c.severity + "] " + c.kind);
        lines.push_back("  " + c.message);
        shown.insert(c.kind);
    }
    std::string missing;
    for (const char* kind : sc::KINDS)
        if (!shown.count(kind)) missing += (missing.empty() ? "" : ", ") + std::string(kind);
    if (!missing.empty()) lines.insert(lines.end(), {"", "Not shown (no made up settings for them): " + missing});
    lines.insert(lines.end(), {"", "End it with \"Settings that disagree: end the preview\"."});
    dev.dev_result(QStringLiteral("Every settings note, previewed"), q(join(lines)));
}

void end_setting_conflict_preview(DevTools& dev) {
    dashboard::Dashboard& window = dev.window();
    if (auto* notes = window.setting_notes()) notes->sc_preview.reset();
    repaint_notes(window);
    dev.dev_result(QStringLiteral("Preview ended"),
                   QStringLiteral("The notes show what your real settings say again. Nothing was changed."));
}

void sync_seed_controls(DevTools& dev) {
    dashboard::Dashboard& window = dev.window();
    try {
        if (auto* companion = window.companion_settings())
            if (QCheckBox* box = companion->controls().auto_enforce; box && dev.config()) {
                const QSignalBlocker quiet(box);
                box->setChecked(settings::auto_enforce_enabled.get(*dev.config()));
            }
    } catch (...) {
    }
    for (auto* card : window.findChildren<block_behavior::BlockBehaviorCard*>()) {
        try {
            card->refresh();
        } catch (...) {
        }
    }
}

void write_setting_conflict(DevTools& dev) {
    const QString title = QStringLiteral("Settings clash written");
    if (no_config(dev, title)) return;
    ConfigManager& config = *dev.config();
    dashboard::Dashboard& window = dev.window();
    json fresh = json::array();
    try {
        // One write: what each key held, the seed, and the record unless an
        // older one is still waiting for its undo.
        config.update([&](json& tree) {
            if (!tree.contains("settings") || !tree["settings"].is_object()) tree["settings"] = json::object();
            json& section = tree["settings"];
            for (const auto& [key, value] : dev_sc_seed()) {
                const auto it = section.find(key);
                fresh.push_back(json{{"key", key}, {"before", it == section.end() ? json() : *it}});
                section[key] = value;
            }
            if (!tree.contains("state") || !tree["state"].is_object()) tree["state"] = json::object();
            const json& older = tree["state"].value(SC_RECORD_KEY, json());
            if (!(older.is_array() && !older.empty())) tree["state"][SC_RECORD_KEY] = fresh;
        });
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Settings clash"), QStringLiteral("Failed: ") + q(what_of(e)), true);
        return;
    }
    if (auto* notes = window.setting_notes()) notes->sc_preview.reset();
    sync_seed_controls(dev);
    repaint_notes(window);
    show_apps_sites(window);

    std::vector<sc::SettingConflict> kept;
    for (auto& c : sc::find_setting_conflicts(config))
        if (c.kind == "auto_enforce_vs_never_close") kept.push_back(std::move(c));

    std::vector<std::string> lines = {"What this wrote to your settings:"};
    std::size_t i = 0;
    for (const auto& [key, value] : dev_sc_seed()) {
        const json before = i < fresh.size() ? fresh[i]["before"] : json();
        lines.push_back("  settings." + key + ": " + value_words(before) + " -> " + value_words(value));
        ++i;
    }
    lines.insert(lines.end(),
                 {"", "What you should see:",
                  "  a red note inside When something hits a block, on Apps & Sites, with a Go to Auto-enforce button",
                  "  the same note under Auto-enforce, in Settings, Nudges and blocking", ""});
    for (const auto& c : kept) {
        lines.push_back("[" + c.severity + "] " + c.message);
        lines.push_back("  wins: " + c.winner);
    }
    if (!kept.empty()) lines.push_back("");
    lines.push_back(
        "To undo: \"Settings that disagree: put back what that changed\", or untick Auto-enforce and pick a block "
        "behaviour yourself.");
    dev.dev_result(title, q(join(lines)));
}

void undo_setting_conflict(DevTools& dev) {
    if (no_config(dev, QStringLiteral("Put back"))) return;
    ConfigManager& config = *dev.config();
    const json record = stored_record(config);
    if (record.empty()) {
        dev.dev_result(QStringLiteral("Nothing to put back"),
                       QStringLiteral("The write button has not run since Orvane started, so nothing was changed."));
        return;
    }
    const json& defaults = default_config();
    std::vector<std::string> lines;
    try {
        config.update([&](json& tree) {
            if (!tree.contains("settings") || !tree["settings"].is_object()) tree["settings"] = json::object();
            for (const json& entry : record) {
                if (!entry.is_object() || !entry.value("key", json()).is_string()) continue;
                const std::string key = entry["key"].get<std::string>();
                const json before = entry.value("before", json());
                json back = before;
                if (back.is_null() && defaults.contains("settings") && defaults["settings"].contains(key))
                    back = defaults["settings"][key];
                tree["settings"][key] = back;
                lines.push_back("settings." + key + ": back to " + value_words(before));
            }
            if (tree.contains("state") && tree["state"].is_object()) tree["state"].erase(SC_RECORD_KEY);
        });
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Put back"), QStringLiteral("Failed: ") + q(what_of(e)), true);
        return;
    }
    sync_seed_controls(dev);
    repaint_notes(dev.window());
    dev.dev_result(QStringLiteral("Put back"), q(join(lines)));
}

void list_setting_conflicts(DevTools& dev) {
    const QString title = QStringLiteral("Settings that disagree");
    if (no_config(dev, title)) return;
    const auto found = sc::find_setting_conflicts(*dev.config());
    if (found.empty()) {
        dev.dev_result(title, QStringLiteral("Nothing disagrees right now."));
        return;
    }
    std::vector<std::string> lines = {std::to_string(found.size()) + " right now, worst first.", ""};
    for (const auto& c : found) {
        lines.push_back("[" + c.severity + "] " + c.kind);
        lines.push_back("  " + c.message);
        lines.push_back("  wins: " + c.winner);
        for (const auto& s : c.settings)
            lines.push_back("    " + s.key + " = " + s.value + "  (" + s.label + "; " + s.place + ")");
        lines.push_back("");
    }
    dev.dev_result(title, q(join(lines)));
}

}  // namespace orvane::gui::dev_tools
