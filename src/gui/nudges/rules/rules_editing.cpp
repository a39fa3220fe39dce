// What the buttons of the rule lists do: adding a rule (an app through the
// app picker, a site through the website dialog, a whole site or one part
// of it), removing one with its limit and hours and offering it back
// through the window's undo, and a limited or blocked rule's own limit and
// hours.  Every change is saved at once; website changes reach the hosts
// file through the monitor's enforcer on the page's worker.
#include <QListWidget>
#include <QPointer>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/companion_chat/companion/seams.h"
#include "gui/nudges/rules/app_picker.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/nudges/rules/text_helpers.h"
#include "monitor/app_catalog.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "core/rule_words.h"
#include "monitor/site_parts.h"
#include "oslayer/os.h"

namespace orvane::gui::rules {

namespace {

std::pair<std::string, std::string> split_config_path(const std::string& path) {
    const auto dot = path.find('.');
    return {path.substr(0, dot), dot == std::string::npos ? std::string() : path.substr(dot + 1)};
}

std::string lower_text(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

// The section whose block_windows hold a list's block hours.
const char* hours_section(const std::string& path) {
    if (path == APPS_BLOCKED) return "apps";
    if (path == SITES_BLOCKED) return "websites";
    return nullptr;
}

json stored_list(const ConfigManager& config, const std::string& path) {
    const auto [section, key] = split_config_path(path);
    const json v = config.get({section, key}, json::array());
    return v.is_array() ? v : json::array();
}

bool list_holds(const json& list, const std::string& value) {
    for (const json& v : list)
        if (v.is_string() && v.get<std::string>() == value) return true;
    return false;
}

json map_at(const json& tree, const char* section, const char* key) {
    if (!tree.is_object() || !tree.contains(section) || !tree.at(section).is_object()) return json::object();
    const json& s = tree.at(section);
    return s.contains(key) && s.at(key).is_object() ? s.at(key) : json::object();
}

}  // namespace

std::optional<std::string> RulesPage::selected_app_name(QListWidget* list) {
    if (!list) return std::nullopt;
    const auto items = list->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return rule_value(items.front());
}

// ----------------------------------------------------------------- adding

void RulesPage::add_item(QListWidget* list, const std::string& config_path, bool is_app) {
    if (!w_.config()) return;
    std::string value;
    if (is_app) {
        const auto [pattern, label] =
            pick_app(w_.window(), [this](QDialog& dialog) { return w_.run_dialog(dialog); },
                     QString::fromLatin1(PICKER_TITLE), QString::fromLatin1(PICKER_PAGE_INTRO));
        if (pattern.empty()) return;
        value = pattern;
        if (!label.empty()) remember_app_label(pattern, label);
    } else {
        AddItemDialog dialog(w_.window());
        if (w_.run_dialog(dialog) != QDialog::Accepted) return;
        const std::string typed = dialog.get_value();
        if (typed.empty()) return;
        value = whole_site_or_ask(typed, config_path);
        if (value.empty()) return;
    }
    // Plain names, not a structured binding: the lambda below captures them.
    const auto path_parts = split_config_path(config_path);
    const std::string& section = path_parts.first;
    const std::string& key = path_parts.second;
    bool added = false;
    w_.config()->update([&](json& tree) {
        json& sec = tree[section];
        if (!sec.is_object()) sec = json::object();
        json list_now = sec.contains(key) && sec.at(key).is_array() ? sec.at(key) : json::array();
        if (list_holds(list_now, value)) return;  // already listed: nothing to say
        list_now.push_back(value);
        sec[key] = list_now;
        added = true;
    });
    if (!added) return;
    populate_list(list ? list : list_for(config_path), config_path);
    refresh_conflict_marks();
    if (config_path == APPS_BLOCKED || config_path == SITES_BLOCKED) {
        auto_enable_full_categories();
        refresh_category_checkboxes();
    }
    if (config_path != SITES_BLOCKED || site_parts::is_part(value)) return;
    // One part of a site is kept by the browser extension, never by the
    // hosts file; a whole site is blocked at once when blocks cut sites off.
    bool cuts = false;
    try {
        cuts = block_modes::cuts_sites_off(*w_.config());
    } catch (...) {
        log_caught("rules page: block behaviour");
    }
    if (!cuts) return;
    companion::CompanionMonitor* monitor = w_.monitor();
    struct Outcome {
        bool applied = false;
        std::optional<bool> managed;
        bool admin = false;
        bool changes_off = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool present = monitor && monitor->present();
    // Asked on the worker, once the block did not apply; the window
    // outlives the page's worker.
    RulesWindow* host = &w_;
    std::function<bool()> allowed = [host] { return host->system_changes_allowed(); };
    run_hosts_job(
        [monitor, present, value, outcome, allowed] {
            try {
                outcome->applied = present && monitor->block_website(value);
            } catch (...) {
                log_caught("rules page: block a site");
            }
            if (outcome->applied) return;
            try {
                outcome->changes_off = !allowed();
            } catch (...) {
                outcome->changes_off = false;
            }
            outcome->managed = managed_machine::state();
            try {
                outcome->admin = is_admin();
            } catch (...) {
                outcome->admin = false;
            }
        },
        [this, outcome] {
            if (!outcome->applied)
                report_block_not_applied(outcome->managed.value_or(false), outcome->admin, outcome->changes_off);
        });
}

void RulesPage::report_block_not_applied(bool managed, bool admin, bool changes_off) {
    const QString title = QStringLiteral("Website blocking");
    if (changes_off) {
        log::info("rules page: a website block was listed but not applied (system changes are switched off)");
        w_.inform(title, QString::fromLatin1(SYSTEM_CHANGES_OFF));
        return;
    }
    if (managed) {
        log::info("rules page: a website block was listed but not applied (a managed machine)");
        w_.inform(title, QString::fromLatin1(managed_machine::WEBSITES_OFF));
        return;
    }
    if (admin) {
        log::info("rules page: a website block was listed but not applied (the hosts file write failed)");
        w_.inform(title, QString::fromLatin1(BLOCK_NOT_APPLIED) + QStringLiteral("Check the logs for details."));
        return;
    }
    log::info("rules page: a website block was listed but not applied (no right to write the hosts file)");
    if (!w_.can_relaunch_elevated()) {
        w_.inform(title, QString::fromLatin1(HOSTS_NOT_WRITABLE));
        return;
    }
    const int answer = w_.ask(title,
                              QString::fromLatin1(BLOCK_NOT_APPLIED) +
                                  QStringLiteral("Restart Orvane as administrator to enforce website blocks."),
                              {QStringLiteral("Restart as administrator"), QStringLiteral("Not now")}, 0);
    if (answer == 0) w_.restart_as_admin();
}

std::string RulesPage::whole_site_or_ask(const std::string& value, const std::string& config_path) {
    const auto [host, path] = site_parts::split(value);
    if (host.empty()) return value;
    if (path.empty()) return host;
    bool allowed = false;
    std::string phrase;
    if (config_path == SITES_BLOCKED && w_.config()) {
        try {
            std::tie(allowed, phrase) = site_parts::availability(w_.browsers(), *w_.config());
        } catch (...) {
            log_caught("rules page: part-of-site availability");
        }
        if (!site_parts::matchable(host, path)) {
            allowed = false;
            phrase = "that address is not one a browser can match";
        }
    }
    const QString h = q(host);
    const QString p = q(path);
    const QString title = QStringLiteral("One part of a site");
    if (allowed) {
        const QString body = QStringLiteral("Just %1 on %2 can be blocked, %3: Orvane's browser extension does that "
                                            "part, so other browsers are not affected.\n\nOr all of %2 can be "
                                            "blocked, in every browser.")
                                 .arg(p, h, q(phrase));
        const int answer = w_.ask(title, body,
                                  {QStringLiteral("Just ") + p, QStringLiteral("All of ") + h, QStringLiteral("Cancel")},
                                  0);
        if (answer == 0) return host + path;
        if (answer == 1) return host;
        return {};
    }
    const char* verb = config_path == SITES_BLOCKED     ? "block"
                       : config_path == SITES_MODERATED ? "limit"
                       : config_path == NEVER_SITES     ? "spare"
                                                        : "use";
    const QString reason =
        config_path == SITES_BLOCKED
            ? QStringLiteral("One part of a site is blocked by Orvane's browser extension, and %1, so just %2 on %3 "
                             "is not possible right now.")
                  .arg(q(phrase), p, h)
            : QStringLiteral("Orvane can only %1 a whole site, so just %2 on %3 is not possible.")
                  .arg(QLatin1String(verb), p, h);
    const QString body =
        reason + QStringLiteral("\n\nShould Orvane %1 all of %2 instead?").arg(QLatin1String(verb), h);
    const int answer =
        w_.ask(title, body, {QStringLiteral("Yes, all of ") + h, QStringLiteral("No, leave it")}, 0);
    return answer == 0 ? host : std::string();
}

void RulesPage::remember_app_label(const std::string& pattern, const std::string& label) {
    try {
        const std::string key = app_catalog::normalise(pattern);
        if (key.empty() || label.empty() || !w_.config()) return;
        w_.config()->update([&](json& tree) {
            json& apps = tree["apps"];
            if (!apps.is_object()) apps = json::object();
            json labels = apps.contains("labels") && apps.at("labels").is_object() ? apps.at("labels")
                                                                                   : json::object();
            labels[key] = label;
            apps["labels"] = labels;
        });
        app_names::remember(key, label);
    } catch (...) {
        log_caught("rules page: remember an app's name");
    }
}

// --------------------------------------------------------------- removing

void RulesPage::remove_item(QListWidget* list, const std::string& config_path) {
    const auto value = selected_app_name(list);
    if (!value || !w_.config()) return;
    const json stored = stored_list(*w_.config(), config_path);
    if (!list_holds(stored, *value)) return;
    const json tree = w_.config()->data();
    const std::string low = lower_text(*value);
    json side = json::object();
    if (config_path == APPS_MODERATED) {
        const json thresholds = map_at(tree, "apps", "thresholds");
        if (thresholds.contains(*value)) side["threshold"] = thresholds.at(*value);
        const json windows = map_at(tree, "apps", "moderate_windows");
        if (windows.contains(low)) side["moderate_window"] = windows.at(low);
    } else if (const char* section = hours_section(config_path)) {
        const json windows = map_at(tree, section, "block_windows");
        if (windows.contains(low)) side["block_window"] = windows.at(low);
    }
    remove_rule_value(config_path, *value, list);
    const QPointer<RulesPage> self(this);
    const QPointer<QListWidget> list_guard(list);
    const std::string value_copy = *value;
    w_.push_undo(
        QStringLiteral("removed a rule"),
        [self, list_guard, config_path, value_copy, side] {
            if (self) self->readd_rule_item(config_path, value_copy, side, list_guard);
        },
        [self, list_guard, config_path, value_copy] {
            if (self) self->remove_rule_value(config_path, value_copy, list_guard);
        },
        QStringLiteral("Rule removed \u00b7 Ctrl+Z to undo"));
}

void RulesPage::remove_rule_value(const std::string& config_path, const std::string& value, QListWidget* list) {
    if (!w_.config()) return;
    // Plain names, not a structured binding: the lambda below captures them.
    const auto path_parts = split_config_path(config_path);
    const std::string& section = path_parts.first;
    const std::string& key = path_parts.second;
    const std::string low = lower_text(value);
    w_.config()->update([&](json& tree) {
        json& sec = tree[section];
        if (!sec.is_object()) sec = json::object();
        if (sec.contains(key) && sec.at(key).is_array()) {
            json kept = json::array();
            for (const json& v : sec.at(key))
                if (!(v.is_string() && v.get<std::string>() == value)) kept.push_back(v);
            sec[key] = kept;
        }
        auto drop = [&](const char* sec_name, const char* map_name, const std::string& k) {
            json& s = tree[sec_name];
            if (!s.is_object() || !s.contains(map_name) || !s.at(map_name).is_object()) return;
            s[map_name].erase(k);
        };
        if (config_path == APPS_MODERATED) {
            drop("apps", "thresholds", value);
            drop("apps", "moderate_windows", low);
        } else if (const char* hs = hours_section(config_path)) {
            drop(hs, "block_windows", low);
        }
    });
    if (config_path == SITES_BLOCKED) {
        companion::CompanionMonitor* monitor = w_.monitor();
        if (monitor && monitor->present())
            run_hosts_job(
                [monitor, value] {
                    try {
                        monitor->unblock_website(value);
                    } catch (...) {
                        log_caught("rules page: unblock a site");
                    }
                },
                {});
    }
    if (list) populate_list(list, config_path);
    refresh_conflict_marks();
}

void RulesPage::readd_rule_item(const std::string& config_path, const std::string& value, const json& side,
                                QListWidget* list) {
    if (!w_.config()) return;
    // Plain names, not a structured binding: the lambda below captures them.
    const auto path_parts = split_config_path(config_path);
    const std::string& section = path_parts.first;
    const std::string& key = path_parts.second;
    const std::string low = lower_text(value);
    w_.config()->update([&](json& tree) {
        json& sec = tree[section];
        if (!sec.is_object()) sec = json::object();
        json now = sec.contains(key) && sec.at(key).is_array() ? sec.at(key) : json::array();
        if (!list_holds(now, value)) now.push_back(value);
        sec[key] = now;
        auto put = [&](const char* sec_name, const char* map_name, const std::string& k, const char* part) {
            if (!side.is_object() || !side.contains(part)) return;
            json& s = tree[sec_name];
            if (!s.is_object()) s = json::object();
            if (!s.contains(map_name) || !s.at(map_name).is_object()) s[map_name] = json::object();
            s[map_name][k] = side.at(part);
        };
        put("apps", "thresholds", value, "threshold");
        put("apps", "moderate_windows", low, "moderate_window");
        if (const char* hs = hours_section(config_path)) put(hs, "block_windows", low, "block_window");
    });
    if (config_path == SITES_BLOCKED && !site_parts::is_part(value)) {
        bool cuts = false;
        try {
            cuts = block_modes::cuts_sites_off(*w_.config());
        } catch (...) {
            log_caught("rules page: block behaviour");
        }
        companion::CompanionMonitor* monitor = w_.monitor();
        if (cuts && monitor && monitor->present())
            run_hosts_job(
                [monitor, value] {
                    try {
                        monitor->block_website(value);
                    } catch (...) {
                        log_caught("rules page: block a site again");
                    }
                },
                {});
    }
    if (list) populate_list(list, config_path);
    refresh_conflict_marks();
}

void RulesPage::remove_never_block() {
    QListWidget* apps = list_for(NEVER_APPS);
    QListWidget* sites = list_for(NEVER_SITES);
    if (selected_app_name(apps)) {
        remove_item(apps, NEVER_APPS);
        return;
    }
    if (selected_app_name(sites)) {
        remove_item(sites, NEVER_SITES);
        return;
    }
    w_.inform(QStringLiteral("Pick one first"), QStringLiteral("Select an app or a website on this list, then click Remove."));
}

// ---------------------------------------------------------- limits and hours

void RulesPage::edit_threshold(QListWidget* list) {
    const auto value = selected_app_name(list);
    if (!value) {
        w_.inform(QStringLiteral("Pick an app"),
                  QStringLiteral("Select a limited app from the list first, then click ") +
                      QString::fromUtf8(rule_words::TIME_LIMIT_BUTTON));
        return;
    }
    if (!w_.config()) return;
    const json thresholds = map_at(w_.config()->data(), "apps", "thresholds");
    const json own = thresholds.contains(*value) && thresholds.at(*value).is_object() ? thresholds.at(*value)
                                                                                      : json::object();
    auto minutes = [&](const char* k) -> std::optional<int> {
        const json v = own.value(k, json());
        if (!v.is_number()) return std::nullopt;
        return static_cast<int>(v.get<double>());
    };
    const int default_warn = static_cast<int>(settings::warn_after_minutes.get(*w_.config()));
    const int default_close = static_cast<int>(settings::hard_block_after_minutes.get(*w_.config()));
    ThresholdDialog dialog(*value, minutes("warn_min"), minutes("hard_min"), default_warn, default_close, w_.window());
    if (w_.run_dialog(dialog) != QDialog::Accepted) return;
    const auto values = dialog.get_values();
    const std::optional<int> warn = values.first, close = values.second;
    const std::string key = *value;
    w_.config()->update([&](json& tree) {
        json& apps = tree["apps"];
        if (!apps.is_object()) apps = json::object();
        json all = apps.contains("thresholds") && apps.at("thresholds").is_object() ? apps.at("thresholds")
                                                                                    : json::object();
        if (!warn && !close) {
            all.erase(key);
        } else {
            json entry = json::object();
            if (warn) entry["warn_min"] = *warn;
            if (close) entry["hard_min"] = *close;
            all[key] = entry;
        }
        apps["thresholds"] = all;
    });
    populate_list(list_for(APPS_MODERATED), APPS_MODERATED);
    refresh_conflict_marks();
}

void RulesPage::save_window_record(const char* section, const char* map_name, const std::string& key,
                                   const json& window) {
    const bool on = window.is_object() && window.value("enabled", false) == true;
    w_.config()->update([&](json& tree) {
        json& sec = tree[section];
        if (!sec.is_object()) sec = json::object();
        json all = sec.contains(map_name) && sec.at(map_name).is_object() ? sec.at(map_name) : json::object();
        if (on)
            all[key] = window;
        else
            all.erase(key);
        sec[map_name] = all;
    });
}

void RulesPage::edit_block_hours(QListWidget* list, const std::string& config_path) {
    const bool site = config_path == SITES_BLOCKED;
    const auto value = selected_app_name(list);
    if (!value) {
        w_.inform(site ? QStringLiteral("Pick a website") : QStringLiteral("Pick an app"),
                  QStringLiteral("Select a blocked %1 from the list first, then click ")
                          .arg(site ? QStringLiteral("website") : QStringLiteral("app")) +
                      QString::fromUtf8(rule_words::BLOCK_HOURS_BUTTON));
        return;
    }
    if (!w_.config()) return;
    const char* section = site ? "websites" : "apps";
    const std::string low = lower_text(*value);
    const json windows = map_at(w_.config()->data(), section, "block_windows");
    BlockHoursDialog dialog(*value, windows.contains(low) ? windows.at(low) : json(), w_.window(), "block",
                            site ? "website" : "app");
    if (w_.run_dialog(dialog) != QDialog::Accepted) return;
    save_window_record(section, "block_windows", low, dialog.get_window());
    populate_list(list, config_path);
    refresh_conflict_marks();
    if (site) sync_hosts_soon();
}

void RulesPage::edit_moderate_hours(QListWidget* list) {
    const auto value = selected_app_name(list);
    if (!value) {
        w_.inform(QStringLiteral("Pick an app"),
                  QStringLiteral("Select a limited app from the list first, then click ") +
                      QString::fromUtf8(rule_words::LIMIT_HOURS_BUTTON));
        return;
    }
    if (!w_.config()) return;
    const std::string low = lower_text(*value);
    const json windows = map_at(w_.config()->data(), "apps", "moderate_windows");
    BlockHoursDialog dialog(*value, windows.contains(low) ? windows.at(low) : json(), w_.window(), "moderate", "app");
    if (w_.run_dialog(dialog) != QDialog::Accepted) return;
    save_window_record("apps", "moderate_windows", low, dialog.get_window());
    populate_list(list, APPS_MODERATED);
}

}  // namespace orvane::gui::rules
