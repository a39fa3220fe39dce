// The handlers of the changes that alter the person's rules and settings.
// They write the same configuration keys as the Apps & Sites page, which
// the monitor reads on every tick, so a change takes effect on its next
// tick; website blocks also reach the hosts file at once or when the list
// is done.  Handlers that only write the configuration let a failure
// through (it stops the list); the notification, accent and quiet handlers
// catch theirs and the list goes on.
#include <QUuid>
#include <algorithm>
#include <cmath>

#include "ai/companion_rules.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/companion_settings.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/triggered_nudges.h"
#include "gui/companion_chat/companion/change_text.h"
#include "gui/companion_chat/companion/change_fields.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/theme/look_apply.h"
#include "gui/theme/palettes.h"
#include "monitor/ai_seam.h"
#include "monitor/block_modes.h"
#include "monitor/hosts_file.h"
#include "monitor/quieting.h"
#include "monitor/site_parts.h"

namespace orvane::gui::companion {

inline constexpr char kNotASite[] = "That isn't a website address Orvane can block or limit, so nothing was saved.";
inline constexpr char kScheduleNotSites[] =
    "A schedule's websites must be plain site addresses, so it wasn't saved.";
inline constexpr char kNotASetting[] = "That one is only yours to change, in Settings.";
inline constexpr char kBadSettingValue[] = "That value isn't one the setting takes.";
inline constexpr char kNotAWindowSetting[] = "That isn't one of the companion window's settings.";
inline constexpr char kUnknownAccent[] = "That isn't one of the accent colours.";
inline constexpr char kUnknownTheme[] = "Only the dark and light themes exist.";
inline constexpr char kUnknownQuietKind[] = "That isn't a kind of pop-up Orvane can quiet.";

namespace {

using fields::field;
using fields::first_text;
using fields::lower;
using fields::text_of;

namespace cr = companion_rules;

void refuse(json& change, const char* why) {
    change[change_keys::DONE] = false;
    change[change_keys::WHY] = why;
}

// A site a change names cleans to a host name the hosts file can hold.
bool plain_host(const std::string& host) { return hosts::sanitize_domain(host).has_value(); }

struct ListRule {
    const settings::Setting<json>* list;
    bool website;
    bool blocked;
};

ListRule list_rule(std::string_view action) {
    const bool website = action.ends_with("website");
    const bool blocked = action.find("blocked") != std::string_view::npos;
    if (website) return {blocked ? &settings::websites_blocked : &settings::websites_moderated, true, blocked};
    return {blocked ? &settings::apps_blocked : &settings::apps_moderated, false, blocked};
}

void add_to_list(json& change, Dispatch& run, const std::string& action) {
    const ListRule rule = list_rule(action);
    std::string value = trim(text_of(field(change, "value")));
    if (rule.website && !value.empty()) {
        const auto [host, path] = site_and_path(value);
        if (!plain_host(host)) {
            refuse(change, kNotASite);
            return;
        }
        if (!path.empty()) {
            const auto [can, phrase] = site_parts::availability(run.browsers, run.config);
            if (!site_parts::matchable(host, path)) {
                change[change_keys::PART_OF_SITE] = host;
                change[change_keys::PART_WHY] =
                    "That isn't an address a browser can match, so " + host + " was left as it was.";
                return;
            }
            if (rule.blocked && can) {
                value = host + path;
                change[change_keys::PART_WHERE] = phrase;
            } else {
                change[change_keys::PART_OF_SITE] = host;
                return;
            }
        } else if (host != lower(value)) {
            value = host;  // typed with a scheme, "www." or a trailing slash
        }
        change["value"] = value;
    }
    if (!value.empty()) {
        run.config.update_if([&](json& tree) {
            json list = rule.list->read(tree);
            if (!list.is_array()) list = json::array();
            for (const json& e : list)
                if (e.is_string() && cr::same_rule_name(e.get<std::string>(), value)) return false;
            list.push_back(value);
            rule.list->put(tree, list);
            return true;
        });
    }
    if (action != "add_moderated_website") cr::drop_rule_windows(run.config, action, json(value), true);
    if (action == "add_blocked_website") {
        run.reconcile = true;
        if (run.monitor.present() && !value.empty() && value.find('/') == std::string::npos &&
            block_modes::cuts_sites_off(run.config))
            run.monitor.block_website(value);
    }
}

void remove_from_list(json& change, Dispatch& run, const std::string& action) {
    const ListRule rule = list_rule(action);
    const std::string value = trim(text_of(field(change, "value")));
    std::vector<std::string> removed;
    run.config.update_if([&](json& tree) {
        removed.clear();
        const json list = rule.list->read(tree);
        if (!list.is_array()) return false;
        json kept = json::array();
        for (const json& e : list) {
            if (e.is_string() && cr::same_rule_name(e.get<std::string>(), value)) removed.push_back(e.get<std::string>());
            else kept.push_back(e);
        }
        if (removed.empty()) return false;
        rule.list->put(tree, kept);
        return true;
    });
    change[change_keys::REMOVED] = static_cast<long long>(removed.size());
    if (action != "remove_moderated_website") cr::drop_rule_windows(run.config, action, json(value), false);
    if (action == "remove_blocked_website" && run.monitor.present()) {
        if (removed.empty() && !value.empty()) removed.push_back(value);
        for (const std::string& e : removed) run.monitor.unblock_website(e);
    }
}

void category_change(json& change, Dispatch& run, bool block) {
    const auto key = cr::resolve_category(json(first_text(change, {"value", "category", "key"})));
    if (!key) return;  // the read-back says it is no category
    run.config.update([&](json& tree) {
        json list = settings::categories_blocked.read(tree);
        if (!list.is_array()) list = json::array();
        json out = json::array();
        bool present = false;
        for (const json& e : list) {
            const bool same = e.is_string() && cr::resolve_category(e).value_or(e.get<std::string>()) == *key;
            present = present || same;
            if (!(same && !block)) out.push_back(e);
        }
        if (block && !present) out.push_back(*key);
        settings::categories_blocked.put(tree, out);
    });
    run.reconcile = true;
    if (block) cr::drop_rule_windows(run.config, "block_category", json(*key), true);
}

void fullscreen_change(json& change, Dispatch& run, bool set) {
    const std::string name = lower(first_text(change, {"value", "app"}));
    if (name.empty()) return;
    run.config.update_if([&](json& tree) {
        json list = settings::apps_fullscreen_only.read(tree);
        if (!list.is_array()) list = json::array();
        json out = json::array();
        bool present = false;
        for (const json& e : list) {
            const bool same = e.is_string() && lower(trim(e.get<std::string>())) == name;
            present = present || same;
            if (!(same && !set)) out.push_back(e);
        }
        if (set == present) return false;
        if (set) out.push_back(name);
        settings::apps_fullscreen_only.put(tree, out);
        return true;
    });
}

// A whole number of minutes; a word or a fraction written as text cannot
// be read and fails the change (and so the rest of the list).
long long whole_minutes(const json& v) {
    if (v.is_number() && !v.is_boolean()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw std::invalid_argument("minutes not finite");
        return to_whole<long long>(d);
    }
    if (v.is_string()) {
        const std::string t = trim(v.get<std::string>());
        if (t.empty() || !std::all_of(t.begin() + (t[0] == '-' ? 1 : 0), t.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            throw std::invalid_argument("minutes not a whole number");
        return std::stoll(t);
    }
    throw std::invalid_argument("minutes not a number");
}

void set_threshold(json& change, Dispatch& run) {
    const std::string app = lower(trim(text_of(field(change, "app"))));
    if (app.empty()) return;
    json entry = json::object();
    if (const json all = settings::apps_thresholds.get(run.config); all.is_object())
        if (const auto it = all.find(app); it != all.end() && it->is_object()) entry = *it;
    for (const char* f : {"warn_min", "hard_min"}) {
        if (field(change, f).is_null()) continue;
        entry[f] = whole_minutes(field(change, f));
        change[f] = entry[f];  // as saved, so the read-back and the sentence say what was kept
    }
    if (entry.empty()) return;
    run.config.update([&](json& tree) {
        json all = settings::apps_thresholds.read(tree);
        if (!all.is_object()) all = json::object();
        all[app] = entry;
        settings::apps_thresholds.put(tree, all);
    });
}

void clear_threshold(json& change, Dispatch& run) {
    const std::string app = lower(trim(text_of(field(change, "app"))));
    if (app.empty()) return;
    run.config.update_if([&](json& tree) {
        json all = settings::apps_thresholds.read(tree);
        if (!all.is_object() || !all.contains(app)) return false;
        all.erase(app);
        settings::apps_thresholds.put(tree, all);
        return true;
    });
}

void hold_change(json& change, Dispatch& run, bool hold) {
    const std::string app = first_text(change, {"app", "value"});
    change[change_keys::HOLD_MINUTES] = 0;
    change[change_keys::HOLD_RELEASED] = false;
    if (block_modes::norm_name(app).empty() || !run.monitor.present()) {
        log::info(hold ? "hold_block skipped: no application or no monitor"
                       : "release_block_hold skipped: no application or no monitor");
        return;
    }
    if (!hold) {
        change[change_keys::HOLD_RELEASED] = run.monitor.release(app) > 0;
        return;
    }
    json minutes = field(change, "minutes");
    if (minutes.is_null() || (minutes.is_string() && minutes.get<std::string>().empty()))
        minutes = field(change, "duration_minutes");
    change[change_keys::HOLD_MINUTES] = run.monitor.hold(app, minutes);
}

void add_schedule(json& change, Dispatch& run) {
    const auto s = cr::normalize_schedule(field(change, "schedule"));
    if (!s) return;  // the read-back says what a schedule needs
    for (const char* list : {"websites_blocked", "websites_moderated"}) {
        for (const json& site : s->value(list, json::array())) {
            if (!site.is_string()) continue;
            const auto [host, path] = site_and_path(site.get<std::string>());
            if (!path.empty()) {
                change[change_keys::SCHEDULE_WHY] = kScheduleWholeSitesOnly;
                return;
            }
            if (!plain_host(host)) {
                change[change_keys::SCHEDULE_WHY] = kScheduleNotSites;
                return;
            }
        }
    }
    json saved = *s;
    saved["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    change[change_keys::SCHEDULE_ID] = saved["id"];
    run.config.update([&](json& tree) {
        json all = settings::schedules.read(tree);
        if (!all.is_array()) all = json::array();
        all.push_back(saved);
        settings::schedules.put(tree, all);
    });
}

void remove_schedule(json& change, Dispatch& run) {
    const std::string name = lower(first_text(change, {"name", "value"}));
    long long removed = 0;
    run.config.update_if([&](json& tree) {
        removed = 0;
        const json all = settings::schedules.read(tree);
        if (!all.is_array()) return false;
        json kept = json::array();
        for (const json& s : all) {
            const bool same = s.is_object() && lower(trim(text_of(s.value("name", json())))) == name;
            if (same) ++removed;
            else kept.push_back(s);
        }
        if (!removed) return false;
        settings::schedules.put(tree, kept);
        return true;
    });
    change[change_keys::REMOVED] = removed;
}

void rule_window(json& change, Dispatch& run, bool set) {
    const json rule_word = !field(change, "rule").is_null() ? field(change, "rule") : field(change, "kind");
    const auto rule = cr::resolve_window_rule(rule_word);
    if (set && run.superseded) {
        change[change_keys::RULE] = rule ? json(*rule) : json(nullptr);
        change[change_keys::WINDOW] = nullptr;
        change[change_keys::WINDOW_WHY] = kHoursReplacedLater;
        return;
    }
    if (set && rule == "blocked_website") {
        const auto [host, path] = site_and_path(cr::change_name(change));
        if (!host.empty() && !plain_host(host)) {
            change[change_keys::RULE] = *rule;
            change[change_keys::WINDOW] = nullptr;
            change[change_keys::WINDOW_WHY] = kNotASite;
            return;
        }
    }
    cr::apply_rule_window(run.config, run.browsers, change);
    const std::string resolved = text_of(field(change, change_keys::RULE));
    if (resolved == "blocked_website" || resolved == "category") run.reconcile = true;
}

void add_trigger(json& change, Dispatch& run) {
    try {
        const std::string show_as = triggered_nudges::show_as_for_change(change, run.config);
        change[change_keys::SHOW_AS] = show_as;
        triggered_nudges::NewTrigger t;
        t.match = !field(change, "match").is_null() ? field(change, "match") : field(change, "value");
        t.message = first_text(change, {"message", "text"});
        t.once = field(change, "once").is_null() ? true : safe_settings::is_off(field(change, "once")) == false;
        const std::string match_type = trim(text_of(field(change, "match_type")));
        t.match_type = match_type.empty() ? "any" : match_type;
        t.show_as = show_as;
        const std::string when = trim(text_of(field(change, "when")));
        t.when = when.empty() ? "enter" : when;
        t.lock = field(change, "lock").is_null() ? json(0) : field(change, "lock");
        const std::string mode = trim(text_of(field(change, "mode")));
        t.mode = mode.empty() ? "keyword" : mode;
        t.description = trim(text_of(field(change, "description")));
        t.every = !field(change, "every").is_null() ? field(change, "every")
                  : !field(change, "every_minutes").is_null() ? field(change, "every_minutes")
                                                              : json(0);
        const json rec = triggered_nudges::add(run.config, t);
        change[change_keys::TRIGGER_ID] = rec.value("id", json());
    } catch (...) {
        log_caught("add_triggered_nudge");
    }
}

void clear_triggers(json&, Dispatch& run) {
    try {
        triggered_nudges::clear(run.config);
    } catch (...) {
        log_caught("clear_triggered_nudges");
    }
}

void set_setting(json& change, Dispatch& run) {
    const std::string key = trim(text_of(field(change, "key")));
    const json value = field(change, "value");
    if (key.empty() || value.is_null()) return;
    if (safe_settings::is_blocked(key)) {
        log::info("set_setting refused: a key the companion may not change");
        return;
    }
    const settings::Entry* entry = settings::find("settings." + key);
    if (!entry || !settings::companion_settable(*entry)) {
        log::info("set_setting refused: not a setting the companion changes");
        refuse(change, kNotASetting);
        return;
    }
    if (!settings::companion_accepts(*entry, value)) {
        log::infof("set_setting refused: %s takes another kind of value", std::string(entry->key()));
        refuse(change, kBadSettingValue);
        return;
    }
    if (safe_settings::needs_privacy_confirm(key, value, &run.config) && !run.ask(privacy_question(key, value))) {
        log::infof("set_setting of %s declined by the person", std::string(entry->key()));
        return;
    }
    entry->set_json(run.config, value);
    change["value"] = entry->get_json(run.config);  // the form the read-back finds
    if (const auto& live = run.dispatcher.window_parts().live_apply_setting) {
        try {
            live(key);
        } catch (...) {
            log_caught("set_setting: live apply");
        }
    }
}

bool hex_colour(const QString& v) {
    const QString h = v.startsWith(QLatin1Char('#')) ? v.mid(1) : v;
    if (h.size() != 3 && h.size() != 6) return false;
    return std::all_of(h.begin(), h.end(), [](QChar c) { return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c); });
}

void set_palette(json& change, Dispatch& run) {
    try {
        const QString v = QString::fromStdString(trim(text_of(field(change, "value"))));
        const bool known = v.startsWith(QLatin1Char('#')) || hex_colour(v) || theme::palettes::preset_color(v.toLower());
        if (!known) {
            log::info("set_palette: not a colour Orvane knows");
            refuse(change, kUnknownAccent);
            return;
        }
        theme::look::apply_look_change(&run.config, change);
        if (const auto& info = run.dispatcher.window_parts().toast_info) info(QString::fromUtf8(kAccentToast));
    } catch (...) {
        log_caught("set_palette");
    }
}

void set_theme(json& change, Dispatch& run) {
    const std::string v = lower(trim(text_of(field(change, "value"))));
    if (v != "dark" && v != "light") {
        refuse(change, kUnknownTheme);
        return;
    }
    change["value"] = v;
    try {
        theme::look::apply_look_change(&run.config, change);  // writes the theme and re-applies it
    } catch (...) {
        log_caught("set_theme: re-apply");
        if (settings::theme.get(run.config) != v) settings::theme.set(run.config, v);
    }
}

void set_chat_widget(json& change, Dispatch& run) {
    const std::string key = trim(text_of(field(change, "key")));
    const json value = field(change, "value");
    if (key.empty() || value.is_null()) return;
    const settings::Entry* entry = settings::find("chat_widget." + key);
    if (!entry) {
        refuse(change, kNotAWindowSetting);
        return;
    }
    if (!settings::companion_accepts(*entry, value)) {
        refuse(change, kBadSettingValue);
        return;
    }
    entry->set_json(run.config, value);
    change["value"] = entry->get_json(run.config);
}

void refresh_quiet_button(Dispatch& run) {
    try {
        if (const auto& f = run.dispatcher.window_parts().refresh_dnd_button) f();
    } catch (...) {
        log_caught("quiet: header button");
    }
}

void quiet_change(json& change, Dispatch& run, bool quiet) {
    try {
        const json word = !field(change, "category").is_null() ? field(change, "category") : field(change, "value");
        const auto kind = resolve_quiet_category(word);
        if (!kind) {
            refuse(change, kUnknownQuietKind);
            return;
        }
        if (quiet) {
            const double m = json_number_or_text(field(change, "minutes")).value_or(0);
            if (std::isfinite(m) && m > 0) quiet::mute_for(run.config, *kind, m);
            else quiet::set_muted(run.config, *kind, true);
        } else {
            quiet::set_muted(run.config, *kind, false);
        }
    } catch (...) {
        log_caught(quiet ? "quiet_category" : "unquiet_category");
    }
    refresh_quiet_button(run);
}

void clear_quiet(json&, Dispatch& run) {
    try {
        quiet::clear_mutes(run.config);
    } catch (...) {
        log_caught("clear_quiet");
    }
    refresh_quiet_button(run);
}

}  // namespace

void add_rule_handlers(ChangeDispatcher& d) {
    for (const char* a : {"add_blocked_app", "add_moderated_app", "add_blocked_website", "add_moderated_website"})
        d.set_handler(a, [action = std::string(a)](json& c, Dispatch& run) { add_to_list(c, run, action); });
    for (const char* a :
         {"remove_blocked_app", "remove_moderated_app", "remove_blocked_website", "remove_moderated_website"})
        d.set_handler(a, [action = std::string(a)](json& c, Dispatch& run) { remove_from_list(c, run, action); });
    d.set_handler("block_category", [](json& c, Dispatch& run) { category_change(c, run, true); });
    d.set_handler("unblock_category", [](json& c, Dispatch& run) { category_change(c, run, false); });
    d.set_handler("set_fullscreen_only", [](json& c, Dispatch& run) { fullscreen_change(c, run, true); });
    d.set_handler("clear_fullscreen_only", [](json& c, Dispatch& run) { fullscreen_change(c, run, false); });
    d.set_handler("set_app_threshold", set_threshold);
    d.set_handler("clear_app_threshold", clear_threshold);
    d.set_handler("hold_block", [](json& c, Dispatch& run) { hold_change(c, run, true); });
    d.set_handler("release_block_hold", [](json& c, Dispatch& run) { hold_change(c, run, false); });
    d.set_handler("add_schedule", add_schedule);
    d.set_handler("remove_schedule", remove_schedule);
    d.set_handler("set_rule_window", [](json& c, Dispatch& run) { rule_window(c, run, true); });
    d.set_handler("clear_rule_window", [](json& c, Dispatch& run) { rule_window(c, run, false); });
    d.set_handler("add_triggered_nudge", add_trigger);
    d.set_handler("clear_triggered_nudges", clear_triggers);
    d.set_handler("set_setting", set_setting);
    d.set_handler("set_palette", set_palette);
    d.set_handler("set_theme", set_theme);
    d.set_handler("set_chat_widget", set_chat_widget);
    d.set_handler("quiet_category", [](json& c, Dispatch& run) { quiet_change(c, run, true); });
    d.set_handler("unquiet_category", [](json& c, Dispatch& run) { quiet_change(c, run, false); });
    d.set_handler("clear_quiet", clear_quiet);
}

}  // namespace orvane::gui::companion
