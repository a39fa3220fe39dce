// The developer handlers of the stored state: dumps of today's record and
// the memories, the pause readout, the long-cycle stamp resets, block-hour
// and run-end checks, the forced backup, sample seeds (through the sample
// guard), the two pushes to the backend, the reminder tester, the phone
// card and its capsule, the brain dump samples and topic namer, the
// heard-from answer; and the window operations a few rows press directly.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "ai/ai_state.h"
#include "ai/companion_rules.h"
#include "ai/profile_store.h"
#include "ai/topic_assigner.h"
#include "core/auth_client.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/heard_from.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/os_share.h"
#include "core/phone_intro.h"
#include "core/run_marker.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "core/telemetry.h"
#include "core/handover.h"
#include "data/brain_dump_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/preset_stores.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/topic_naming.h"
#include "gui/companion_chat/companion/friction_prompt.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/developer/dev_tools/dev_page.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"
#include "gui/developer/dev_tools/reminder_tester.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/developer/dev_tools/state_probes.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/ambient_state.h"
#include "gui/flashcards/learning/learning_page.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/preferences/phone_app/phone_app_dialog.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/usage_ask.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/block_windows.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "monitor/rules.h"
#include "monitor/site_parts.h"
#include "monitor/steps/gentle_prompts.h"
#include "safety/encrypted_backup.h"

namespace orvane::gui::dev_tools {

namespace {

using dashboard::Dashboard;

QString what_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

// A failure in words for the result dialog.
QString failure_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return what_of(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The page's button of that label disabled until the returned callable
// runs (nothing when the page is not built).
std::function<void()> hold_button(DevTools& dev, const QString& label) {
    QPointer<QPushButton> held;
    if (DevPage* page = dev.page())
        for (const auto& [button, haystack] : page->search_entries())
            if (button && button->text() == label) {
                held = button;
                break;
            }
    if (held) held->setEnabled(false);
    return [held] {
        if (held) held->setEnabled(true);
    };
}

// The per-user data root the window works on: the folder of its
// configuration file (config.json lives there), else the platform's.
std::string base_dir(const Dashboard& w) {
    if (ConfigManager* c = w.config(); c && !c->path().empty())
        return QFileInfo(q(c->path())).absolutePath().toStdString();
    return app_data_root();
}

std::string data_dir(const Dashboard& w) {
    return (QDir(q(base_dir(w))).filePath(QStringLiteral("data"))).toStdString();
}

std::string text_entry(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_object()) {
        for (const char* key : {"name", "pattern", "value"})
            if (auto it = v.find(key); it != v.end() && it->is_string()) return it->get<std::string>();
    }
    return dump(v, -1, false);
}

std::shared_ptr<ai::AIEngine> monitor_engine(const Dashboard& w) {
    if (!w.monitor()) return nullptr;
    return std::dynamic_pointer_cast<ai::AIEngine>(w.monitor()->ai_ptr());
}

// The window's profile store as the engine's (null when it has none).
ai::ProfileStore* profiles_of(const Dashboard& w) { return dynamic_cast<ai::ProfileStore*>(w.stores().profile_store); }

bool onboarded(const QPointer<Dashboard>& win) {
    if (!win) return false;
    ai::ProfileStore* p = profiles_of(*win);
    return p && p->is_onboarded();
}

// ------------------------------------------------------------ overlay rows

void force_friction_prompt(DevTools& dev, const json&) {
    log::info("[DEV] Force Friction Prompt clicked.");
    Dashboard& w = dev.window();
    try {
        std::string app = "chrome.exe";
        if (ConfigManager* c = w.config()) {
            const json list = c->get({"apps", "moderated"}, json::array());
            if (list.is_array() && !list.empty())
                app = QString::fromStdString(text_entry(list.front())).toLower().toStdString();
        }
        auto* prompt = companion::FrictionPrompt::of(&w);
        if (!prompt) prompt = new companion::FrictionPrompt(w.ui(), w.config(), w.stores().mission_store, &w);
        prompt->show_friction_prompt(q(app));
    } catch (...) {
        dev.dev_result(QStringLiteral("Friction prompt"), QStringLiteral("Failed: %1").arg(failure_text()), true);
    }
}

void dump_self_care_breaks(DevTools& dev, const json&) {
    const long long count = dev.window().self_care_breaks_today();
    dev.dev_result(QStringLiteral("Self-care breaks today"),
                   QStringLiteral("Breaks marked Done today (%1): %2\n\nFire a self-care break above and click the "
                                  "green Done button to watch this climb.")
                       .arg(q(today_str()))
                       .arg(count));
}

void calm_down_suggestion(DevTools& dev, const json&) {
    MonitorThread* monitor = dev.window().monitor();
    if (!monitor) {
        dev.dev_result(QStringLiteral("Take a breath"), QStringLiteral("Monitor not available."), true);
        return;
    }
    // The same signal the monitor's own suggestion sends, with its words.
    emit monitor->calm_down_suggestion(QString::fromUtf8(gentle::CALM_SUGGESTION_MESSAGE));
}

// ------------------------------------------------------------ dumps

void dump_mission(DevTools& dev, const json&) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Today's mission"), QStringLiteral("No mission store."), true);
        return;
    }
    const auto day = store->today_mission();
    dev.dev_result(QStringLiteral("Today's mission"),
                   day ? q(dump(day->to_json(), 2, false)) : QStringLiteral("No mission set for today."));
}

void dump_stats(DevTools& dev, const json&) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Today's stats"), QStringLiteral("No mission store."), true);
        return;
    }
    // get_stats reads a day without a record as zeros and writes nothing.
    dev.dev_result(QStringLiteral("Today's stats"), q(dump(store->get_stats(today_str()).to_json(), 2, false)));
}

void dump_memories(DevTools& dev, const json&) {
    ai::ProfileStore* profiles = profiles_of(dev.window());
    if (!profiles) {
        dev.dev_result(QStringLiteral("Memories"), QStringLiteral("No profile store."), true);
        return;
    }
    QStringList lines;
    for (const ai::MemoryItem& m : profiles->memory_items(std::string("active")))
        lines << QStringLiteral("[%1] %2: %3  (id=%4)").arg(q(m.confidence), q(m.type), q(m.content), q(m.id));
    dev.dev_result(QStringLiteral("Memories"),
                   lines.isEmpty() ? QStringLiteral("No active memories on file.") : lines.join(QLatin1Char('\n')));
}

void pause_state_across_surfaces(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    ConfigManager* c = w.config();
    double until = 0;
    bool paused_flag = false;
    QString reason;
    if (c) {
        const json raw = c->get({"settings", "pause_until"}, 0);
        if (raw.is_number()) until = raw.get<double>();
        else if (raw.is_string()) until = QString::fromStdString(raw.get<std::string>()).toDouble();
        if (!std::isfinite(until)) until = 0;
        const json p = c->get({"settings", "monitoring_paused"}, false);
        paused_flag = p.is_boolean() && p.get<bool>();
        const json r = c->get({"settings", "pause_reason"}, "");
        if (r.is_string()) reason = q(r.get<std::string>());
    }
    const bool active = w._dnd_is_active();
    QStringList lines;
    lines << QStringLiteral("Shared state (_dnd_is_active): %1")
                 .arg(active ? QStringLiteral("PAUSED") : QStringLiteral("running"));
    lines << QStringLiteral("  config monitoring_paused: %1")
                 .arg(paused_flag ? QStringLiteral("True") : QStringLiteral("False"));
    lines << QStringLiteral("  config pause_until: %1").arg(pause_until_text(until, orvane::now()));
    lines << QStringLiteral("  config pause_reason: %1").arg(reason.isEmpty() ? QStringLiteral("(none)") : reason);
    lines << QString();
    lines << QStringLiteral("Monitor thread paused flag: %1")
                 .arg(w.monitor() ? (w.monitor()->paused() ? QStringLiteral("True") : QStringLiteral("False"))
                                  : QStringLiteral("no monitor"));
    const auto& header = w.header_parts();
    lines << QStringLiteral("Header button label: %1")
                 .arg(header.dnd_btn ? header.dnd_btn->label_text() : QStringLiteral("(not built)"));
    const auto& settings_btn = w.pause().pause_monitor_btn;
    lines << QStringLiteral("Settings button label: %1")
                 .arg(settings_btn ? settings_btn->text() : QStringLiteral("(not built)"));
    lines << QStringLiteral("Tray / other listeners registered: %1").arg(w.pause().pause_listener_count());
    dev.dev_result(QStringLiteral("Pause state across surfaces"), lines.join(QLatin1Char('\n')));
}

// ------------------------------------------------------------ resets

template <class Write>
void reset_stamp(DevTools& dev, const char* failure_title, const char* done, Write write) {
    try {
        ConfigManager* c = dev.window().config();
        if (!c) throw std::runtime_error("no configuration on this window");
        write(*c);
        dev.dev_toast(QString::fromLatin1(done));
    } catch (...) {
        dev.dev_result(QString::fromLatin1(failure_title), failure_text(), true);
    }
}

// ------------------------------------------------------------ block hours

void check_block_hours(DevTools& dev, const json&) {
    try {
        ConfigManager* c = dev.window().config();
        if (!c) throw std::runtime_error("no configuration on this window");
        QStringList lines;
        lines << QStringLiteral("Current time: %1").arg(QTime::currentTime().toString(QStringLiteral("h:mm AP")));
        const auto section = [&](const char* title, const char* rules, const char* windows_key) {
            lines << QString() << QStringLiteral("\u2014 %1 \u2014").arg(QString::fromLatin1(title));
            const json list = c->get({rules, "blocked"}, json::array());
            const json windows = c->get({rules, windows_key}, json::object());
            if (!list.is_array() || list.empty()) {
                lines << QStringLiteral("(none)");
                return;
            }
            for (const json& entry : list) {
                const std::string name = text_entry(entry);
                const json win = ::orvane::rules::window_for(windows.is_object() ? windows : json::object(),
                                                             QString::fromStdString(name).toLower().toStdString());
                const bool enabled = win.is_object() && win.value("enabled", true);
                if (enabled) {
                    const bool now = ::orvane::rules::within_block_window(win);
                    lines << QStringLiteral("%1: window %2 %3")
                                 .arg(q(name), q(::orvane::gui::rules::fmt_block_window(win)),
                                      now ? QStringLiteral("\u2192 BLOCKING NOW")
                                          : QStringLiteral("\u2192 not blocking now"));
                } else {
                    lines << QStringLiteral("%1: always blocked (no window)").arg(q(name));
                }
            }
        };
        section("Apps", "apps", "block_windows");
        section("Websites", "websites", "block_windows");
        dev.dev_result(QStringLiteral("Block-hours status"), lines.join(QLatin1Char('\n')));
    } catch (...) {
        dev.dev_result(QStringLiteral("App block-hours"), failure_text(), true);
    }
}

void preview_block_hours_dialog(DevTools& dev, const json&) {
    try {
        const json prefill = {{"enabled", true},
                              {"start", "09:00"},
                              {"end", "17:00"},
                              {"on", QDate::currentDate().toString(Qt::ISODate).toStdString()}};
        ::orvane::gui::rules::BlockHoursDialog dialog("dev-preview.exe", prefill, &dev.window(), "block");
        if (dev.window().ui().run_dialog(dialog) != QDialog::Accepted) {
            dev.dev_result(QStringLiteral("Block hours preview"),
                           QStringLiteral("Cancelled. Nothing was shown or saved."));
            return;
        }
        const json win = dialog.get_window();
        const std::string said = ::orvane::block_windows::describe(win, true);
        dev.dev_result(QStringLiteral("Block hours preview"),
                       QStringLiteral("Nothing was written to config. This is the rule 'dev-preview.exe' would have "
                                      "gotten:\n\n%1\n\nRead back the way a row shows it: %2")
                           .arg(q(dump(win, 2, false)), said.empty() ? QStringLiteral("(always in force)") : q(said)));
    } catch (...) {
        dev.dev_result(QStringLiteral("Block hours preview"), failure_text(), true);
    }
}

void preview_finished_window_row(DevTools& dev, const json&) {
    const json finished = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"on", "2020-01-01"}};
    const json live = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", {"monday", "friday"}}};
    dev.dev_result(
        QStringLiteral("Finished window row preview"),
        QStringLiteral("How the two row kinds read, muted grey for the finished one so it never looks like "
                       "a live rule:\n\nFinished: %1\nLive: %2")
            .arg(q(::orvane::gui::rules::fmt_block_window(finished)), q(::orvane::gui::rules::fmt_block_window(live))));
}

void preview_companion_hours(DevTools& dev, const json&) {
    try {
        const auto change = [](const char* start, const char* end, const char* on) {
            return json{{"action", "set_rule_window"},
                        {"rule", "blocked_website"},
                        {"value", "videosite.example"},
                        {"start", start},
                        {"end", end},
                        {"on", on}};
        };
        json day = change("10am", "2pm", "today");
        json night = change("11pm", "1am", "tonight");
        json gone = change("10am", "2pm", "2020-01-01");
        const auto run = [](json& c) {
            ::orvane::companion_rules::normalize_change(c);
            return ::orvane::companion_rules::normalize_window(c);
        };
        const auto [day_win, day_why] = run(day);
        const auto [night_win, night_why] = run(night);
        const auto [gone_win, gone_why] = run(gone);
        QStringList lines;
        lines << QStringLiteral(
            "Nothing was written to config. Three sample hours changes went through the "
            "companion's normaliser, as the applier runs them.");
        lines << QString() << QStringLiteral("Today, 10am to 2pm, would save:");
        lines << (day_win.is_object() ? q(dump(day_win, 2, false)) : QStringLiteral("(refused: %1)").arg(q(day_why)));
        lines << QStringLiteral("Confirmed as: %1").arg(q(::orvane::companion_rules::window_label(day, true)));
        lines << QString() << QStringLiteral("Tonight, 11pm to 1am (runs into the next morning):");
        lines << (night_win.is_object()
                      ? QStringLiteral("Confirmed as: %1").arg(q(::orvane::companion_rules::window_label(night, true)))
                      : QStringLiteral("(refused: %1)").arg(q(night_why)));
        lines << QString() << QStringLiteral("On 2020-01-01, a date gone by:");
        lines << (gone_win.is_object() ? QStringLiteral("(accepted, unexpectedly)")
                                       : QStringLiteral("Refused: %1 The site is not added either.").arg(q(gone_why)));
        dev.dev_result(QStringLiteral("Companion hours preview"), lines.join(QLatin1Char('\n')));
    } catch (...) {
        dev.dev_result(QStringLiteral("Companion hours preview"), failure_text(), true);
    }
}

QString names_or_none(const std::vector<std::string>& names) {
    if (names.empty()) return QStringLiteral("none");
    QStringList out;
    for (const auto& n : names) out << q(n);
    return out.join(QStringLiteral(", "));
}

void show_part_rules(DevTools& dev, const json&) {
    try {
        ConfigManager* c = dev.window().config();
        if (!c) throw std::runtime_error("no configuration on this window");
        const json parts = ::orvane::site_parts::rules_for_extension(*c);
        QStringList lines;
        if (!parts.is_array() || parts.empty()) {
            lines << QStringLiteral("Nothing in force now.");
        } else {
            lines << QStringLiteral("In force now:");
            for (const json& p : parts)
                lines << QStringLiteral("  %1%2").arg(q(p.value("host", std::string())),
                                                      q(p.value("path", std::string())));
        }
        const auto [can, phrase] = ::orvane::site_parts::availability(dev.window().browsers(), *c);
        const auto [able, old] = ::orvane::site_parts::where_it_works(dev.window().browsers(), *c);
        lines << QString();
        lines << QStringLiteral("Can block a part of a site: %1 (%2)")
                     .arg(can ? QStringLiteral("yes") : QStringLiteral("no"), q(phrase));
        lines << QStringLiteral("Browsers that can: %1").arg(names_or_none(able));
        lines << QStringLiteral("Connected but too old: %1").arg(names_or_none(old));
        dev.dev_result(QStringLiteral("What the extension is told"), lines.join(QLatin1Char('\n')));
    } catch (...) {
        dev.dev_result(QStringLiteral("What the extension is told"), failure_text(), true);
    }
}

// ------------------------------------------------------------ brain dump

void brain_dump_archive_stale(DevTools& dev, const json&) {
    BrainDumpStore* store = dev.window().stores().brain_dump_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Brain-dump stale-archive"), QStringLiteral("Brain-dump store not available."),
                       true);
        return;
    }
    int days = 30;
    if (ConfigManager* c = dev.window().config()) {
        const json raw = c->get({"settings", "brain_dump_auto_archive_days"}, 30);
        if (raw.is_null() || (raw.is_string() && QString::fromStdString(raw.get<std::string>()).trimmed().isEmpty()))
            days = 0;
        else if (raw.is_number()) days = static_cast<int>(raw.get<double>());
        else if (raw.is_string()) {
            bool ok = false;
            const int n = QString::fromStdString(raw.get<std::string>()).trimmed().toInt(&ok);
            days = ok ? n : 30;
        }
    }
    if (days <= 0) {
        dev.dev_result(QStringLiteral("Brain-dump stale-archive"),
                       QStringLiteral("Auto-archive is disabled (brain_dump_auto_archive_days <= 0).  Nothing to do."));
        return;
    }
    const int n = store->archive_stale(days);
    dev.dev_result(QStringLiteral("Brain-dump stale-archive"),
                   QStringLiteral("Threshold: %1 day(s).\nArchived %2 stale, unpinned item(s).\nPinned items were left "
                                  "untouched.")
                       .arg(days)
                       .arg(n));
}

void seed_brain_dump_month(DevTools& dev, const json&) {
    BrainDumpStore* store = dev.window().stores().brain_dump_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Brain dump"), QStringLiteral("There is no brain dump store on this window."),
                       true);
        return;
    }
    SampleQuestion q;
    q.title = QStringLiteral("Brain dump: seed a month of sample captures");
    q.writes = {
        QStringLiteral("Thirty sample captures in your brain dump, spread over the last 31 days, every one "
                       "starting \"[sample] \".")};
    q.undo = QStringLiteral("\"Brain dump: remove the samples\" deletes every one of them and nothing of yours.");
    q.synced = true;
    if (!dev_confirm_samples(dev, q)) return;
    const std::size_t n = store->restore(brain_dump_month(orvane::now()));
    dev.dev_result(
        QStringLiteral("Brain dump"),
        QStringLiteral("Seeded %1 sample captures across the last 31 days.\n\nOpen Brain Dump and switch to "
                       "Calendar to see them land on their days. The topic chips show Orvane Money, Orvane "
                       "Product, Orvane Marketing, Health, The Move and Reading.\n\nThe namer skips anything "
                       "prefixed \"[sample] \", so seeding costs nothing in API. Use 'remove the samples' "
                       "when you are done.")
            .arg(n));
}

void clear_brain_dump_samples(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    BrainDumpStore* store = w.stores().brain_dump_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Brain dump"), QStringLiteral("There is no brain dump store on this window."),
                       true);
        return;
    }
    std::vector<std::string> ids;
    for (const BrainDumpItem& item : store->all(std::nullopt))
        if (item.content.rfind(ai::TOPIC_SAMPLE_PREFIX, 0) == 0) ids.push_back(item.id);
    int removed = 0;
    for (const auto& id : ids)
        if (store->remove(id)) ++removed;
    try {
        if (auto* tab = capture::brain_dump_tab_of(w)) tab->refresh();
    } catch (...) {
        // The list repaints at its next refresh anyway.
    }
    dev.dev_result(QStringLiteral("Brain dump"),
                   QStringLiteral("Removed %1 sample captures.\n\nNothing else was touched: only captures whose text "
                                  "starts with \"[sample] \" were deleted.")
                       .arg(removed));
}

QString topics_report(const json& summary, int waiting) {
    QStringList names;
    if (auto it = summary.find("topics"); it != summary.end() && it->is_array())
        for (const json& t : *it)
            if (t.is_string()) names << q(t.get<std::string>());
    QStringList lines;
    lines << QStringLiteral("Asked about: %1 captures").arg(summary.value("asked", 0));
    lines << QStringLiteral("Named: %1").arg(summary.value("applied", 0));
    lines << QStringLiteral("Topics used: %1")
                 .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")));
    lines << QStringLiteral("Still waiting: %1").arg(waiting);
    const std::string skipped = summary.value("skipped", std::string());
    if (!skipped.empty()) {
        lines << QString() << QStringLiteral("Nothing changed: %1.").arg(q(skipped));
        lines << QStringLiteral(
            "That is the normal answer in Fully local mode, with no API key, or when the call "
            "failed. Captures simply stay untopiced.");
    }
    return lines.join(QLatin1Char('\n'));
}

int waiting_count(Dashboard& w) {
    BrainDumpStore* store = w.stores().brain_dump_store;
    if (!store) return 0;
    return ai::TopicAssigner(store, nullptr).pending_count();
}

void assign_brain_dump_topics(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    if (!w.stores().brain_dump_store) {
        dev.dev_result(QStringLiteral("Brain dump topics"),
                       QStringLiteral("There is no brain dump store on this window."), true);
        return;
    }
    capture::TopicNaming& naming = capture::topic_naming(w);
    const QPointer<DevTools> d(&dev);
    const QPointer<Dashboard> win(&w);
    const bool started = naming.run(true, [d, win](const json& summary) {
        if (d && win) d->dev_result(QStringLiteral("Brain dump topics"), topics_report(summary, waiting_count(*win)));
    });
    if (!started && naming.running())
        dev.dev_result(QStringLiteral("Brain dump topics"),
                       QStringLiteral("A run is already going. Give it a moment and press this again."));
}

void brain_dump_topics_state(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    BrainDumpStore* store = w.stores().brain_dump_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Brain dump topics"),
                       QStringLiteral("There is no brain dump store on this window."), true);
        return;
    }
    const ai::TopicAssigner assigner(store, nullptr);
    const auto counts = assigner.topic_counts();
    QStringList lines;
    lines << QStringLiteral("Topics in play: %1 of %2").arg(counts.size()).arg(ai::TOPIC_MAX_TOPICS);
    if (counts.empty()) lines << QStringLiteral("  (none yet)");
    for (const auto& [name, n] : counts) lines << QStringLiteral("  %1: %2").arg(q(name), QString::number(n));
    const int waiting = assigner.pending_count();
    capture::TopicNaming& naming = capture::topic_naming(w);
    lines << QString();
    lines << QStringLiteral("Waiting on a topic: %1").arg(waiting);
    lines << QStringLiteral("Next batch would be: %1 (cap %2)")
                 .arg(std::min(waiting, ai::TOPIC_BATCH_SIZE))
                 .arg(ai::TOPIC_BATCH_SIZE);
    lines << QStringLiteral("A run going right now: %1")
                 .arg(naming.running() ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << (monitor_engine(w) ? QStringLiteral("Provider: wired") : QStringLiteral("Provider: none on this window"));
    lines << QString();
    const json& last = naming.last();
    if (!last.is_object() || last.empty()) {
        lines << QStringLiteral("Last run: none this session.");
    } else {
        const double at = last.value("at", 0.0);
        const QString when =
            at > 0 ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at)).toString(QStringLiteral("HH:mm:ss"))
                   : QStringLiteral("unknown time");
        QString line = QStringLiteral("Last run at %1: asked about %2, named %3")
                           .arg(when)
                           .arg(last.value("asked", 0))
                           .arg(last.value("applied", 0));
        const std::string skipped = last.value("skipped", std::string());
        if (!skipped.empty()) line += QStringLiteral(", nothing changed (%1)").arg(q(skipped));
        lines << line;
    }
    dev.dev_result(QStringLiteral("Brain dump topics"), lines.join(QLatin1Char('\n')));
}

// ------------------------------------------------------------ seeds

void seed_mission_history(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    MissionStore* store = w.stores().mission_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Seed mission history"), QStringLiteral("Mission store not available."), true);
        return;
    }
    SampleQuestion q;
    q.title = QStringLiteral("Seed sample mission history");
    q.writes = {
        QStringLiteral("Up to five sample days gone by (one to six days ago), each with a sample mission, "
                       "tasks and focused minutes, only on days that have nothing on them.")};
    q.undo = QStringLiteral(
        "A day you already wrote in is never touched. There is no undo for the sample days "
        "themselves.");
    q.synced = true;
    if (!dev_confirm_samples(dev, q)) return;
    try {
        const int n = store->add_days_where_empty(mission_history_samples(QDate::currentDate()));
        try {
            w.refresh_history();
        } catch (...) {
            // The page shows them at its next repaint.
        }
        dev.dev_result(QStringLiteral("Seed mission history"),
                       QStringLiteral("Seeded %1 past day(s) of missions.\nOpen the History tab \u2192 'Your missions' "
                                      "to see them.")
                           .arg(n));
    } catch (...) {
        dev.dev_result(QStringLiteral("Seed mission history"), QStringLiteral("Failed: %1").arg(failure_text()), true);
    }
}

void seed_focus_profile(DevTools& dev, const json&) {
    FocusProfileStore* store = dev.window().stores().focus_profile_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Focus profile"), QStringLiteral("Focus-profile store not available."), true);
        return;
    }
    for (const FocusProfile& p : store->all())
        if (p.name == kSampleProfileName) {
            dev.dev_result(QStringLiteral("Focus profile"),
                           QStringLiteral("\"Deep work (sample)\" is already in your focus profiles, so nothing was "
                                          "added.\nOpen the Today tab \u2192 kebab (\u22ef) \u2192 Focus profiles to "
                                          "apply it."));
            return;
        }
    SampleQuestion q;
    q.title = QStringLiteral("Seed sample focus profile");
    q.writes = {
        QStringLiteral("A focus profile named \"Deep work (sample)\" in your focus profiles, with a mission, a "
                       "task, two apps, two sites and two categories to block when it is applied. Adding it "
                       "blocks nothing; applying it does.")};
    q.undo = QStringLiteral("Delete it from Today's menu, Focus profiles.");
    q.synced = false;
    if (!dev_confirm_samples(dev, q)) return;
    try {
        store->add(
            kSampleProfileName,
            json{{"mission_goal", "Two hours of deep, single-tasked work"},
                 {"mission_why", "The hard thing only moves when I protect the time"},
                 {"mission_tasks", json::array({json{{"title", "Deep work block"}, {"estimated_minutes", 120}}})},
                 {"coaching_preferences", "firm"},
                 {"strictness", "high"},
                 {"suggested_focus_minutes", 120},
                 {"blocked_apps", json::array({"steam.exe", "discord.exe"})},
                 {"blocked_sites", json::array({"videosite.example", "forum.example"})},
                 {"blocked_categories", json::array({"video_games", "social_media"})}});
        dev.dev_result(QStringLiteral("Focus profile"),
                       QStringLiteral("Created \"Deep work (sample)\".\nOpen the Today tab \u2192 kebab (\u22ef) "
                                      "\u2192 Focus profiles to apply it."));
    } catch (...) {
        dev.dev_result(QStringLiteral("Focus profile"), QStringLiteral("Failed: %1").arg(failure_text()), true);
    }
}

bool sample_cards_present(const LearningStore& store) {
    const auto& cards = sample_learning_cards();
    std::size_t found = 0;
    for (const auto& [front, back] : cards) {
        for (const auto& item : store.all())
            if (item.deck == kSampleDeck && q(item.front) == front) {
                ++found;
                break;
            }
    }
    return found == cards.size();
}

void seed_learning_cards(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    LearningStore* store = w.stores().learning_store;
    if (!store) {
        dev.dev_result(QStringLiteral("Learning cards"), QStringLiteral("Learning store not available."), true);
        return;
    }
    if (sample_cards_present(*store)) {
        dev.dev_result(QStringLiteral("Learning cards"),
                       QStringLiteral("The five sample cards are already in the \"sample\" deck, so nothing was "
                                      "added.\nOpen the Learning tab \u2192 Review now."));
        return;
    }
    SampleQuestion q;
    q.title = QStringLiteral("Seed sample learning cards");
    q.writes = {
        QStringLiteral("Five sample flashcards, all due now, in a deck named \"sample\" in your Learning decks.")};
    q.undo = QStringLiteral("Delete the \"sample\" deck on the Learning tab to take them all off.");
    q.synced = true;
    if (!dev_confirm_samples(dev, q)) return;
    std::vector<json> cards;
    for (const auto& [front, back] : sample_learning_cards())
        cards.push_back(json{{"front", front.toStdString()}, {"back", back.toStdString()}});
    const std::size_t n = store->add_many(cards, kSampleDeck);
    try {
        if (auto* tab = learning::learning_tab_of(w)) tab->refresh_learning();
    } catch (...) {
        // The tab catches up at its next refresh.
    }
    dev.dev_result(
        QStringLiteral("Learning cards"),
        QStringLiteral("Added %1 sample card(s), all due now.\nOpen the Learning tab \u2192 Review now.").arg(n));
}

void fold_learning_decks(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    try {
        if (ConfigManager* c = w.config()) settings::learning_decks_open.set(*c, json::object());
    } catch (...) {
        // Ignored: the rebuild below still folds what it can.
    }
    int n = 0;
    try {
        if (auto* tab = learning::learning_tab_of(w)) {
            tab->refresh_learning_now();
            n = static_cast<int>(tab->sections().size());
        }
    } catch (...) {
        // Ignored as well.
    }
    dev.dev_result(QStringLiteral("Learning decks"),
                   QStringLiteral("Forgot the open decks. %1 deck section(s) on the Learning tab, folded%2")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral(" (the only one is open).") : QStringLiteral(".")));
}

// ------------------------------------------------------------ run end, disk, backup

QString marker_file_text(const std::string& dir, const char* name) {
    const QString path = QDir(q(dir)).filePath(QString::fromLatin1(name));
    if (!QFileInfo::exists(path)) return QStringLiteral("%1: not present").arg(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: unreadable (%2)").arg(QString::fromLatin1(name), f.errorString());
    std::string why;
    const json j = parse_checked(f.readAll().toStdString(), &why);
    if (j.is_discarded()) return QStringLiteral("%1: unreadable (%2)").arg(QString::fromLatin1(name), q(why));
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(name), q(dump(j, 2, false)));
}

void last_run_end(DevTools& dev, const json&) {
    try {
        RunMarker& marker = run_marker();
        QStringList lines;
        if (const auto prev = marker.previous_run()) {
            lines << QStringLiteral("Previous run: %1").arg(q(summarize(*prev)));
            lines << QStringLiteral("Verdict code: %1").arg(q(prev->verdict));
        } else {
            lines << QStringLiteral(
                "Previous run: not checked in this process (the boot check runs in main(), so a "
                "dashboard built any other way has nothing cached).");
        }
        const std::string dir = marker.marker_dir();
        lines << QString();
        lines << QStringLiteral("Marker folder: %1").arg(q(dir));
        lines << QStringLiteral("Writes enabled: %1")
                     .arg(marker.is_enabled() ? QStringLiteral("yes") : QStringLiteral("no (selftest)"));
        lines << QStringLiteral("This run owns the marker: %1")
                     .arg(marker.owns_marker() ? QStringLiteral("yes") : QStringLiteral("no"));
        lines << QString() << marker_file_text(dir, RUN_MARKER_FILE);
        lines << QString() << marker_file_text(dir, LAST_EXIT_FILE);
        const QFileInfo crash(QDir(q(dir)).filePath(QStringLiteral("crash.log")));
        lines << QString()
              << (crash.exists() ? QStringLiteral("crash.log: %1 bytes").arg(crash.size())
                                 : QStringLiteral("crash.log: not present"));
        dev.dev_result(QStringLiteral("How the last run ended"), lines.join(QLatin1Char('\n')));
    } catch (...) {
        dev.dev_result(QStringLiteral("How the last run ended"), QStringLiteral("Failed: %1").arg(failure_text()),
                       true);
    }
}

void crash_recovery_toast(DevTools& dev, const json&) {
    try {
        dev.window().ui().toast(
            &dev.window(), QStringLiteral("info"),
            QStringLiteral("Welcome back. Orvane didn't close cleanly last time, but your data's safe."));
    } catch (...) {
        dev.dev_result(QStringLiteral("Crash-recovery toast"), QStringLiteral("Failed: %1").arg(failure_text()), true);
    }
}

void check_disk_space(DevTools& dev, const json&) {
    try {
        Dashboard& w = dev.window();
        std::string folder;
        if (MissionStore* m = w.stores().mission_store) folder = QFileInfo(q(m->path())).absolutePath().toStdString();
        if (folder.empty()) folder = QDir::currentPath().toStdString();
        const double free_mb = free_space_mb(folder);
        double threshold = 200;
        if (ConfigManager* c = w.config()) {
            const json raw = c->get({"settings", "low_disk_warn_mb"}, 200);
            if (raw.is_number()) threshold = raw.get<double>();
            else if (raw.is_null() || (raw.is_string() && raw.get<std::string>().empty())) threshold = 0;
            else if (raw.is_string()) threshold = QString::fromStdString(raw.get<std::string>()).toDouble();
        }
        const bool low = threshold > 0 && free_mb <= threshold;
        const QString free_text = QString::number(static_cast<long long>(std::floor(free_mb)));
        w.ui().toast(&w, QStringLiteral("warning"),
                     QStringLiteral("Low disk space (%1 MB free).  Your data is saved locally. Free up "
                                    "some room so nothing is lost.")
                         .arg(free_text));
        dev.dev_result(QStringLiteral("Disk space"),
                       QStringLiteral("Data drive free: %1 MB\nWarning threshold: %2 MB\nCurrently below threshold: "
                                      "%3\n\n(Fired the warning toast regardless so you can see it.)")
                           .arg(free_text)
                           .arg(static_cast<long long>(threshold))
                           .arg(low ? QStringLiteral("YES") : QStringLiteral("no")));
    } catch (...) {
        dev.dev_result(QStringLiteral("Disk space"), QStringLiteral("Failed: %1").arg(failure_text()), true);
    }
}

void force_encrypted_backup(DevTools& dev, const json&) {
    const QString title = QStringLiteral("Encrypted backup");
    Dashboard& w = dev.window();
    ConfigManager* c = w.config();
    if (!c) {
        dev.dev_result(title, QStringLiteral("Module unavailable: no configuration on this window."), true);
        return;
    }
    if (!safety::is_available()) {
        dev.dev_result(title,
                       QStringLiteral("Encryption unavailable: this build has no AES-zip support, so no "
                                      "encrypted archive can be written."),
                       true);
        return;
    }
    if (!safety::has_backup_password()) {
        dev.dev_result(title,
                       QStringLiteral("No backup password set.\nSet one in Settings, Privacy & data, Backup & "
                                      "restore, Set password, then retry."),
                       true);
        return;
    }
    // Writing the archive takes as long as the data folder is big: it runs
    // on its own thread, with the button held until the report.
    const auto release = hold_button(dev, QStringLiteral("Force encrypted backup"));
    const std::string data = data_dir(w);
    const std::string base = base_dir(w);
    const QPointer<DevTools> d(&dev);
    dev.off_main("encrypted-backup", [c, data, base, d, release, title]() -> std::function<void()> {
        std::string failure;
        std::optional<std::string> path;
        try {
            path = safety::run_scheduled(*c, data, base, true, &failure);
        } catch (...) {
            failure = "the run failed";
        }
        return [d, release, title, path, failure] {
            release();
            if (!d) return;
            if (!path) {
                QString msg = QStringLiteral("Available + password set, but the run returned no path (see logs).");
                if (!failure.empty()) msg += QStringLiteral("\n\n%1").arg(q(failure));
                d->dev_result(title, msg, true);
                return;
            }
            const QFileInfo info(q(*path));
            const long long kb = info.exists() ? info.size() / 1024 : 0;
            d->dev_result(
                title, QStringLiteral("Available: yes\nPassword: set\nWrote: %1\nSize: %2 KB").arg(q(*path), QString::number(kb)));
        };
    });
}

// ------------------------------------------------------------ pushes

void push_os_share(DevTools& dev, const json&) {
    const QString title = QStringLiteral("OS share");
    ConfigManager* c = dev.window().config();
    if (!c) {
        dev.dev_result(title, QStringLiteral("The OS share cannot run here: this window has no configuration."), true);
        return;
    }
    bool signed_in = false;
    try {
        signed_in = load_session(*c).has_value();
    } catch (...) {
        signed_in = false;
    }
    const bool on = os_share::is_enabled(*c);
    const QString value = q(os_share::header_value(*c));
    const QString os = q(os_share::os_string());
    const QString toggle = on ? QStringLiteral("Toggle: ON") : QStringLiteral("Toggle: OFF");
    if (!signed_in) {
        dev.dev_result(title,
                       QStringLiteral("Nobody is signed in, so there is no account to put it on and nothing was "
                                      "sent.\n\n%1\nWould send x-orvane-os: %2\nThis machine reads as: %3")
                           .arg(toggle, value, os),
                       true);
        return;
    }
    os_share::push_now(*c);
    QString msg = QStringLiteral(
                      "Sent on GET /v1/auth/me (fire and forget).\n\n%1\nHeader x-orvane-os: %2\nThis "
                      "machine reads as: %3\n\n")
                      .arg(toggle, value, os);
    msg += on ? QStringLiteral(
                    "Check the admin dashboard: the account's os_version should now be that string, and "
                    "os_versions.shared should count it.")
              : QStringLiteral(
                    "\"clear\" means delete: the account's os_version should now be gone from the admin "
                    "dashboard and from the data export.");
    dev.dev_result(title, msg);
}

void send_test_usage_ping(DevTools& dev, const json&) {
    const QString title = QStringLiteral("Usage ping");
    ConfigManager* c = dev.window().config();
    if (!c) {
        dev.dev_result(title, QStringLiteral("The usage ping cannot run here: this window has no configuration."),
                       true);
        return;
    }
    std::string base = auth::backend_base_url(*c);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const QString endpoint =
        base.empty() ? QStringLiteral("(none configured)") : q(base) + QString::fromLatin1(telemetry::ROUTE);
    if (!telemetry::is_enabled(*c)) {
        dev.dev_result(
            title,
            QStringLiteral("Opt-in is OFF, so track() is a no-op (by design).\n\nTurn on Settings, Privacy & "
                           "data, 'Send anonymous usage stats' first, then click this again to actually "
                           "send.\n\nEndpoint that WOULD be used: %1")
                .arg(endpoint),
            true);
        return;
    }
    const QString id = q(telemetry::install_id(*c));
    const auto release = hold_button(dev, QStringLiteral("Send test usage ping"));
    const QPointer<DevTools> d(&dev);
    dev.off_main(telemetry::THREAD_NAME, [c, d, release, title, id, endpoint]() -> std::function<void()> {
        (void)telemetry::send_now("dev_test", *c);
        return [d, release, title, id, endpoint] {
            release();
            if (!d) return;
            d->dev_result(title, QStringLiteral("Sent a 'dev_test' event (fire-and-forget, anonymous).\n\nInstall id: "
                                                "%1\nEndpoint: %2\n\nCheck the backend's WAITLIST KV for "
                                                "usage:e:<today>:dev_test to confirm it landed.")
                                     .arg(id, endpoint));
        };
    });
}

void open_quick_capture(DevTools& dev, const json&) {
    auto* members = anywhere_flows::WindowMembers::of(&dev.window());
    if (!members || !members->_show_quick_capture) {
        dev.dev_result(
            QStringLiteral("Quick Capture"),
            QStringLiteral("The quick-capture opener is not wired on this window, so there is nothing to open."), true);
        return;
    }
    members->_show_quick_capture();
}

// ------------------------------------------------------------ reminder tester

void open_reminder_tester(DevTools& dev, const json&) {
    Dashboard& w = dev.window();
    const std::shared_ptr<ai::AIEngine> engine = monitor_engine(w);
    if (!engine) {
        dev.dev_result(QStringLiteral("Reminder tester"), QString::fromUtf8(kReminderNoEngine), true);
        return;
    }
    ReminderTesterServices s;
    s.detect = [engine](const std::string& text) { return engine->detect_reminder_in_text(text); };
    const QPointer<Dashboard> win(&w);
    s.run_on_main = [win](std::function<void()> fn) {
        on_gui_while(win, std::move(fn));
    };
    ReminderTester tester(std::move(s), &w);
    w.ui().run_dialog(tester);
}

// ------------------------------------------------------------ phone, heard from

startup_appearance::OnceAsks& once_asks(DevTools& dev) {
    return kept_probe<startup_appearance::OnceAsks>(dev, "devOnceAsks", [](DevTools& d) {
        startup_appearance::OnceAskServices s;
        s.config = d.window().config();
        s.boot_wall = orvane::now();
        const QPointer<Dashboard> win(&d.window());
        s.onboarded = [win] { return onboarded(win); };
        s.finished_days = [] { return 0LL; };
        s.can_ask_now = [] { return true; };
        s.open_phone_app = [win] {
            if (win) win->open_phone_app_card();
        };
        return new startup_appearance::OnceAsks(d.window().ui(), std::move(s));
    });
}

startup_appearance::HeardFromRunner& heard_from_runner(DevTools& dev) {
    return kept_probe<startup_appearance::HeardFromRunner>(dev, "devHeardFrom", [](DevTools& d) {
        startup_appearance::HeardFromServices s;
        ConfigManager* c = d.window().config();
        s.config = c;
        const QPointer<Dashboard> win(&d.window());
        s.onboarded = [win] { return onboarded(win); };
        s.profile = [win] {
            return win && win->stores().profile_store ? win->stores().profile_store->profile() : json::object();
        };
        s.token = [c] {
            if (!c) return std::string();
            const auto session = load_session(*c);
            return session ? session->second : std::string();
        };
        s.base_url = [c] { return c ? auth::backend_base_url(*c) : std::string(); };
        s.run_on_gui = [win](std::function<void()> fn) {
            on_gui_while(win, std::move(fn));
        };
        s.send = &auth::heard_from;
        return new startup_appearance::HeardFromRunner(std::move(s));
    });
}

void preview_phone_app_intro(DevTools& dev, const json&) {
    if (!dev.window().config()) {
        dev.dev_result(
            QStringLiteral("Phone app"),
            QStringLiteral("The phone app intro has no configuration on this window, so there is nothing to show."),
            true);
        return;
    }
    once_asks(dev).phone_app_intro(true);
}

void reset_phone_app_intro(DevTools& dev, const json&) {
    try {
        ConfigManager* c = dev.window().config();
        if (!c) throw std::runtime_error("no configuration on this window");
        phone_intro::reset_intro(*c);
        dev.dev_result(
            QStringLiteral("Phone app"),
            QStringLiteral("Cleared: phone_app_intro_at.\n\nThat is the only key it touches. The capsule is "
                           "due again at the next check, about every 10 minutes and at least 5 minutes after "
                           "boot."));
    } catch (...) {
        dev.dev_result(QStringLiteral("Phone app"), failure_text(), true);
    }
}

void send_heard_from_now(DevTools& dev, const json&) {
    if (!dev.window().config()) {
        dev.dev_result(
            QStringLiteral("Heard from"),
            QStringLiteral("The heard-from sender has no configuration on this window, so there is nothing to send."),
            true);
        return;
    }
    const QPointer<DevTools> d(&dev);
    heard_from_runner(dev).attempt(true, [d](const std::string& outcome) {
        if (!d) return;
        const bool ok = outcome == "sent" || outcome == "bad_source";
        d->dev_result(QStringLiteral("Heard from"), q(heard_from::describe(outcome)), !ok);
    });
}

void reset_heard_from_stamp(DevTools& dev, const json&) {
    try {
        ConfigManager* c = dev.window().config();
        if (!c) throw std::runtime_error("no configuration on this window");
        heard_from::reset_stamp(*c);
        dev.dev_result(
            QStringLiteral("Heard from"),
            QStringLiteral("Cleared state.heard_from_sent_at.\n\nThe answer on file goes out again at the next "
                           "check (about a minute after the next boot) if you are signed in. Nothing else in "
                           "config was touched."));
    } catch (...) {
        dev.dev_result(QStringLiteral("Heard from"), failure_text(), true);
    }
}

// ------------------------------------------------------------ window operations

// An operation whose owner is missing on this window says so rather than
// doing nothing.
void not_on_window(DevTools& dev, const QString& title, const QString& what) {
    dev.dev_result(title, QStringLiteral("%1 is not on this window, so there is nothing to show.").arg(what), true);
}

void quiet_set(DevTools& dev, const json& arg) {
    const std::string type = arg.is_object() ? arg.value("category", std::string()) : std::string();
    if (type.empty()) return;
    const json minutes = arg.is_object() && arg.contains("minutes") ? arg["minutes"] : json("off");
    auto& pause = dev.window().pause();
    const QString label = QString::fromStdString(quiet::label(type));
    if (minutes.is_number()) {
        pause._quiet_set_minutes(type, minutes.get<double>());
        dev.dev_toast(QStringLiteral("%1 quiet for %2 min.").arg(label).arg(minutes.get<double>()));
    } else {
        pause._quiet_set(type, dashboard::QuietChoice::UntilTurnedOn);
        dev.dev_toast(QStringLiteral("%1 quiet until turned back on.").arg(label));
    }
}

void maybe_show_analytics_ask(DevTools& dev, const json& arg) {
    Dashboard& w = dev.window();
    startup_appearance::UsageAsk ask;
    ask.window = &w;
    ask.config = w.config();
    const QPointer<Dashboard> win(&w);
    ask.onboarded = [win] { return onboarded(win); };
    ask.track = [win](const QString& event) {
        if (win) win->frame().outreach().track_usage(*win, event);
    };
    const bool force = arg.is_object() && arg.value("force", false);
    startup_appearance::maybe_show_analytics_ask(w.ui(), ask, force);
}

}  // namespace

void register_state_handlers(HandlerRegistry& r) {
    r.add("_dev_force_friction_prompt", force_friction_prompt);
    r.add("_dev_dump_self_care_breaks", dump_self_care_breaks);
    r.add("_dev_calm_down_suggestion", calm_down_suggestion);
    r.add("_dev_dump_mission", dump_mission);
    r.add("_dev_dump_stats", dump_stats);
    r.add("_dev_dump_memories", dump_memories);
    r.add("_dev_pause_state_across_surfaces", pause_state_across_surfaces);
    r.add("_dev_reset_reflection_flag", [](DevTools& dev, const json&) {
        reset_stamp(dev, "Reset reflection flag", "Cleared last_daily_reflection_date.",
                    [](ConfigManager& c) { settings::last_daily_reflection_date.set(c, ""); });
    });
    r.add("_dev_reset_adaptive_cooldown", [](DevTools& dev, const json&) {
        reset_stamp(dev, "Reset adaptive cooldown", "Cleared last_adaptive_run_at.",
                    [](ConfigManager& c) { settings::last_adaptive_run_at.set(c, 0.0); });
    });
    r.add("_dev_reset_consolidation_cooldown", [](DevTools& dev, const json&) {
        reset_stamp(dev, "Reset consolidation cooldown", "Cleared last_memory_consolidation_at.",
                    [](ConfigManager& c) { settings::last_memory_consolidation_at.set(c, 0.0); });
    });
    r.add("_dev_check_block_hours", check_block_hours);
    r.add("_dev_preview_block_hours_dialog", preview_block_hours_dialog);
    r.add("_dev_preview_finished_window_row", preview_finished_window_row);
    r.add("_dev_preview_companion_hours", preview_companion_hours);
    r.add("_dev_show_part_rules", show_part_rules);
    r.add("_dev_brain_dump_archive_stale", brain_dump_archive_stale);
    r.add("_dev_seed_mission_history", seed_mission_history);
    r.add("_dev_last_run_end", last_run_end);
    r.add("_dev_crash_recovery_toast", crash_recovery_toast);
    r.add("_dev_check_disk_space", check_disk_space);
    r.add("_dev_force_encrypted_backup", force_encrypted_backup);
    r.add("_dev_seed_focus_profile", seed_focus_profile);
    r.add("_dev_seed_learning_cards", seed_learning_cards);
    r.add("_dev_fold_learning_decks", fold_learning_decks);
    r.add("_dev_send_test_usage_ping", send_test_usage_ping);
    r.add("_dev_push_os_share", push_os_share);
    r.add("_dev_open_quick_capture", open_quick_capture);

    r.add("_dev_open_reminder_tester", open_reminder_tester);

    r.add("_dev_open_phone_app_card", [](DevTools& dev, const json&) {
        // The phone app's own card, as its hook on the window opens it.
        std::unique_ptr<phone_app::PhoneAppDialog> card(phone_app::open_phone_app(dev.window().ui(), &dev.window()));
    });
    r.add("_dev_preview_phone_app_intro", preview_phone_app_intro);
    r.add("_dev_reset_phone_app_intro", reset_phone_app_intro);
    r.add("_dev_seed_brain_dump_month", seed_brain_dump_month);
    r.add("_dev_clear_brain_dump_samples", clear_brain_dump_samples);
    r.add("_dev_assign_brain_dump_topics", assign_brain_dump_topics);
    r.add("_dev_brain_dump_topics_state", brain_dump_topics_state);
    r.add("_dev_send_heard_from_now", send_heard_from_now);
    r.add("_dev_reset_heard_from_stamp", reset_heard_from_stamp);

    // Window operations the program also reaches by other roads.
    r.add("toggle_teleprompter", [](DevTools& dev, const json&) { toggle_teleprompter_row(dev); });
    r.add("_quiet_set", quiet_set);
    r.add("_dnd_clear_mutes", [](DevTools& dev, const json&) { dev.window().pause()._dnd_clear_mutes(); });
    r.add("_maybe_show_analytics_ask", maybe_show_analytics_ask);
    r.add("_show_quiet_checkin", [](DevTools& dev, const json& arg) {
        dev.window().pause()._show_quiet_checkin(arg.is_number() ? arg.get<int>() : 3);
    });
    r.add("_restart_as_admin", [](DevTools& dev, const json&) {
        if (!Dashboard::can_relaunch_elevated()) {
            dev.dev_result(QStringLiteral("Restart as administrator"),
                           QStringLiteral("This system offers no restart with administrator rights, so there is no "
                                          "prompt to show."),
                           true);
            return;
        }
        dev.window().restart_as_admin();
    });
    r.add("_open_calm_down_dialog", [](DevTools& dev, const json&) {
        if (auto* calm = cowork_flow::calm_down_of(dev.window())) calm->open_calm_down_dialog();
        else not_on_window(dev, QStringLiteral("Calm-down"), QStringLiteral("The calm-down dialog"));
    });
    r.add("_offer_post_mission_choice", [](DevTools& dev, const json&) {
        if (auto* back = looking_back::looking_back_of(dev.window())) back->offer_post_mission_choice();
        else not_on_window(dev, QStringLiteral("Finished-mission choice"), QStringLiteral("The Today page's wrap-up"));
    });
    r.add("_open_wins", [](DevTools& dev, const json& arg) {
        if (auto* back = looking_back::looking_back_of(dev.window()))
            back->open_wins(arg.is_object() && arg.value("focus_input", false));
        else not_on_window(dev, QStringLiteral("Wins"), QStringLiteral("The wins timeline"));
    });
    r.add("_preview_ambient_card", [](DevTools& dev, const json&) {
        if (auto* ambient = learning::ambient_learning_of(dev.window())) ambient->preview_ambient_card();
        else not_on_window(dev, QStringLiteral("Learning card"), QStringLiteral("The ambient review"));
    });
}

}  // namespace orvane::gui::dev_tools
