// The developer handlers of tasks and the companion; clocks, reminders and
// the splash.  Each hands over to the real owner (the Today page's lists,
// the stores, the alarm card, the splash) and reports what it did; a store
// or page this window lacks is said, and nothing else happens.
#include "gui/developer/dev_tools/task_clock_handlers.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "ai/action_log.h"
#include "ai/companion_rules.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/companion_chat/companion/change_text.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/probe_kit.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/window/splash/zuveve_splash.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::dev_tools {

namespace {

QString failed(const std::exception& e) { return QStringLiteral("Failed: ") + QString::fromUtf8(e.what()); }
QString failed_unknown() { return QStringLiteral("Failed: ") + q(caught_kind()); }

// Runs `fn`; anything it throws becomes the row's "Failed: " result.
template <class F>
void guarded(DevTools& dev, const char* title, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        dev.dev_result(q(title), failed(e), true);
    } catch (...) {
        dev.dev_result(q(title), failed_unknown(), true);
    }
}

std::optional<DailyMission> today_of(dashboard::Dashboard& w) {
    MissionStore* missions = w.stores().mission_store;
    if (!missions) return std::nullopt;
    return missions->today_mission();
}

void info_toast(DevTools& dev, const QString& text) {
    dashboard::Dashboard& w = dev.window();
    w.ui().toast(&w, QStringLiteral("info"), text);
}

// ------------------------------------------------------------ tasks

constexpr char kNoPendingTask[] = "No pending task to break down \u2014 add one on the Today tab first.";
constexpr char kNoTasksToDelete[] = "No tasks on today's mission to delete. Add one on the Today tab first.";
constexpr char kNoTodayPage[] = "The Today page is not part of this window, so there is nothing to hand this to.";

void break_subtasks(DevTools& dev) {
    guarded(dev, "Break into subtasks", [&] {
        const auto day = today_of(dev.window());
        int index = -1;
        std::string id;
        if (day) {
            for (std::size_t i = 0; i < day->tasks.size(); ++i)
                if (day->tasks[i].status != "completed") {
                    index = static_cast<int>(i);
                    id = day->tasks[i].id;
                    break;
                }
        }
        if (index < 0) return info_toast(dev, q(kNoPendingTask));
        day_lists::DayLists* lists = day_lists::day_lists_of(dev.window());
        if (!lists) return dev.dev_result(QStringLiteral("Break into subtasks"), q(kNoTodayPage), true);
        lists->break_task_into_subtasks(index, id);
    });
}

void delete_all_tasks(DevTools& dev) {
    guarded(dev, "Delete all tasks", [&] {
        const auto day = today_of(dev.window());
        if (!day || day->tasks.empty()) return info_toast(dev, q(kNoTasksToDelete));
        day_lists::DayLists* lists = day_lists::day_lists_of(dev.window());
        if (!lists) return dev.dev_result(QStringLiteral("Delete all tasks"), q(kNoTodayPage), true);
        lists->open_delete_all_tasks_dialog();
    });
}

constexpr char kSuggestTitle[] = "Suggest tasks";

void suggest_tasks(DevTools& dev) {
    guarded(dev, kSuggestTitle, [&] {
        const auto day = today_of(dev.window());
        const std::string goal = day ? trim(day->main_goal) : std::string();
        if (goal.empty())
            return dev.dev_result(
                q(kSuggestTitle),
                QStringLiteral("Today has no mission, so there is nothing to suggest from. The button "
                               "on Today is hidden for the same reason. Add a mission first."),
                true);
        day_lists::DayLists* lists = day_lists::day_lists_of(dev.window());
        if (lists && lists->suggest_busy())
            return dev.dev_result(q(kSuggestTitle), QStringLiteral("A request is already out. One at a time."));
        if (!lists) return dev.dev_result(q(kSuggestTitle), q(kNoTodayPage), true);
        try {
            dev.window().switch_to_tab(QStringLiteral("Today"));
        } catch (...) {
            log_caught("dev suggest tasks: switch to Today");
        }
        lists->suggest_tasks_for_today();
    });
}

// ------------------------------------------------------------ the long paragraph

constexpr char kParseTitle[] = "Long paragraph mission parse";

std::vector<std::string> titles_of(const json& mission) {
    std::vector<std::string> out;
    if (!mission.is_object()) return out;
    const auto tasks = mission.find("tasks");
    if (tasks == mission.end() || !tasks->is_array()) return out;
    for (const json& t : *tasks) {
        std::string title;
        if (t.is_object() && t.contains("title") && t["title"].is_string()) title = t["title"].get<std::string>();
        else if (t.is_string()) title = t.get<std::string>();
        out.push_back(trim(title));
    }
    return out;
}

std::string text_of(const json& mission, const char* key) {
    if (!mission.is_object()) return {};
    const auto it = mission.find(key);
    return it != mission.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::size_t count_of(const json& mission, const char* key) {
    if (!mission.is_object()) return 0;
    const auto it = mission.find(key);
    return it != mission.end() && it->is_array() ? it->size() : 0;
}

qsizetype chars(const std::string& s) { return QString::fromStdString(s).toUcs4().size(); }

void long_paragraph_mission(DevTools& dev) {
    std::shared_ptr<ai::MissionEngine> engine;
    try {
        engine = dev.mission_engine();
    } catch (...) {
        log_caught("dev long paragraph: the engine");
        engine = nullptr;
    }
    if (!engine) return dev.dev_result(q(kParseTitle), QStringLiteral("AI engine not available."), true);
    dev.dev_toast(QStringLiteral("Parsing a long paragraph\u2026"));
    QPointer<DevTools> d(&dev);
    dev.off_main("dev-long-mission-parse", [engine, d]() -> std::function<void()> {
        const std::string input = DEV_LONG_INTENT;
        auto outcome = std::make_shared<ParseOutcome>();
        try {
            outcome->fallback = engine->fallback_mission(input);
        } catch (...) {
            log_caught("dev long paragraph: the local split");
            outcome->fallback = nullptr;
        }
        try {
            outcome->parsed = engine->parse_daily_mission(input, nullptr, std::nullopt);
        } catch (const std::exception& e) {
            outcome->parsed = nullptr;
            outcome->error = e.what();
        } catch (...) {
            outcome->parsed = nullptr;
            outcome->error = caught_kind();
        }
        return [d, outcome, input] {
            if (!d) return;
            const ParseReport report = long_paragraph_report(input, *outcome);
            d->dev_result(q(kParseTitle), report.message, report.error);
        };
    });
}

// ------------------------------------------------------------ the fork, the log, the sidebar

void resume_fork(DevTools& dev) {
    try {
        dashboard::Dashboard& w = dev.window();
        std::optional<DailyMission> yesterday;
        if (MissionStore* missions = w.stores().mission_store) {
            const QDate today = QDate::fromString(q(today_str()), Qt::ISODate);
            if (today.isValid())
                yesterday = missions->mission_for(today.addDays(-1).toString(Qt::ISODate).toStdString());
        }
        start_mission_choice::StartMissionChoice dialog(resume_fork_goal(yesterday), &w);
        w.ui().run_dialog(dialog);
        const QString choice = dialog.choice().isEmpty() ? QStringLiteral("closed") : dialog.choice();
        info_toast(dev, QStringLiteral("Fork choice: ") + choice);
    } catch (const std::exception& e) {
        log::warningf("[DEV] resume fork preview failed: %s", e.what());
    } catch (...) {
        log::warningf("[DEV] resume fork preview failed: %s", caught_kind());
    }
}

void companion_activity(DevTools& dev) {
    dashboard::Dashboard& w = dev.window();
    if (ai::AIActionLog* log = w.stores().ai_actions_log) {
        const std::pair<const char*, const char*> entries[] = {
            {"set_setting", "Set checkin frequency: rare"},
            {"set_reminder", "Set reminder: stretch your legs"},
            {"apply_focus_profile", "Applied focus profile: Deep Work"},
        };
        for (const auto& [action, summary] : entries) {
            try {
                log->log(action, summary, "dev");
            } catch (...) {
                log_caught("dev companion activity: sample entry");
            }
        }
    }
    guarded(dev, "Companion activity", [&] { w.frame().open_companion_activity(w); });
}

void toggle_sidebar_fold(DevTools& dev) {
    sidebar::SidebarShell* shell = dev.window().tabs();
    if (!shell || !shell->tabBar()) return;
    const bool fold = !shell->nav_is_folded();
    // The rail's own control asks the same way: the shell folds (animated
    // unless motion is reduced) and the window remembers the choice.
    emit shell->tabBar()->foldRequested(fold);
    dev.dev_toast(fold ? QStringLiteral("Sidebar folded.") : QStringLiteral("Sidebar opened."));
}

// ------------------------------------------------------------ content tools

void companion_rules_block(DevTools& dev) {
    try {
        const std::string block = companion_rules::prompt_block(dev.config(), dev.window().browsers());
        dev.dev_result(QStringLiteral("What the companion sees of your rules"), q(block));
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Companion rules"), failed(e), true);
    } catch (...) {
        dev.dev_result(QStringLiteral("Companion rules"), failed_unknown(), true);
    }
}

void readback_miss(DevTools& dev) {
    guarded(dev, "Read back", [&] {
        const companion_rules::ReadBack back =
            companion_rules::read_back(dev.config(), dev.window().browsers(), readback_miss_change());
        const QString text = companion::missed_text({back.sentence});
        if (!text.isEmpty()) dev.window().ui().toast(&dev.window(), QStringLiteral("error"), text);
    });
}

constexpr char kTestNoteBody[] =
    "# Test note\n\nCreated by the dev button.\n\n- [ ] markdown checkbox\n- **bold** and `code`\n";

void add_test_note(DevTools& dev) {
    guarded(dev, "Notes", [&] {
        dashboard::Dashboard& w = dev.window();
        NotesStore* notes = w.stores().notes_store;
        if (!notes) return dev.dev_result(QStringLiteral("Notes"), QStringLiteral("No notes store wired."), true);
        notes->add("Test note", kTestNoteBody);
        if (auto* panel = w.findChild<notes_tab::NotesPanel*>()) panel->_refresh_list();
        dev.dev_result(QStringLiteral("Notes"), QStringLiteral("Test note created. Open the Notes tab to see it."));
    });
}

void toggle_companion(DevTools& dev) {
    guarded(dev, "Companion", [&] {
        dashboard::Dashboard& w = dev.window();
        // Looked up, never made: a window without the anywhere tools has none.
        auto* members = w.findChild<anywhere_flows::WindowMembers*>(QString(), Qt::FindDirectChildrenOnly);
        if (members && members->_toggle_companion) return members->_toggle_companion();
        if (w.chat_widget()) return w.show_chat_widget_now();
        dev.dev_result(QStringLiteral("Companion"), QStringLiteral("No floating companion in this window."), true);
    });
}

// ------------------------------------------------------------ clocks

constexpr char kNoTimerStoreOnWindow[] = "No timer store on this window.";

void repeating_reminder(DevTools& dev) {
    guarded(dev, "Reminders", [&] {
        ReminderStore* reminders = dev.window().stores().reminder_store;
        if (!reminders)
            return dev.dev_result(QStringLiteral("Reminders"), QStringLiteral("No reminder store wired."), true);
        NewReminder r;
        r.content = "Repeating reminder test (daily)";
        r.fire_at = orvane::now() + 60.0;
        r.source = "manual";
        r.repeat = "daily";
        const Reminder added = reminders->add(r);
        dev.dev_result(QStringLiteral("Repeating reminder set"),
                       QStringLiteral("Fires in ~1 minute. After it fires, check the Reminders list: it should be "
                                      "PENDING again for tomorrow at this time (id ") +
                           q(added.id.substr(0, 8)) + QStringLiteral("). Delete it there when done."));
    });
}

NewTimer desktop_timer(const char* preset, const char* mode, const char* label, long long length) {
    NewTimer t;
    t.preset = preset;
    t.mode = mode;
    t.label = label;
    t.length_sec = length;
    t.device = "desktop";
    return t;
}

void test_clock(DevTools& dev) {
    guarded(dev, "Clock", [&] {
        dashboard::Dashboard& w = dev.window();
        TimerStore* timers = w.stores().timer_store;
        if (!timers) return dev.dev_result(QStringLiteral("Clock"), q(kNoTimerStoreOnWindow), true);
        timers->start(desktop_timer("custom", "countdown", "Dev test", 5));
        w.on_timer_changed_locally();
        dev.dev_result(QStringLiteral("Clock"), QStringLiteral("Started a 5-second timer. Open the Clock tab to watch "
                                                               "it; it chimes + drops a capsule when done."));
    });
}

void three_timers(DevTools& dev) {
    guarded(dev, "Timers", [&] {
        dashboard::Dashboard& w = dev.window();
        TimerStore* timers = w.stores().timer_store;
        if (!timers) return dev.dev_result(QStringLiteral("Timers"), q(kNoTimerStoreOnWindow), true);
        timers->start(desktop_timer("custom", "countdown", "Tea", 180));
        timers->start(desktop_timer("custom", "countdown", "Deep work", 1500));
        timers->start(desktop_timer("custom", "countdown", "Stretch break", 600));
        timers->start(desktop_timer("flow", "countup", "Reading", 0));
        w.on_timer_changed_locally();
        const std::size_t running = timers->active_all().size();
        dev.dev_result(QStringLiteral("Timers"),
                       QString::number(running) +
                           QStringLiteral(" running. The header pill names the timer due to end first and counts the "
                                          "others; the Clock tab lists them all. Only the first one started reaches "
                                          "the phone (lane 0)."));
    });
}

void stop_all_timers(DevTools& dev) {
    guarded(dev, "Timers", [&] {
        dashboard::Dashboard& w = dev.window();
        TimerStore* timers = w.stores().timer_store;
        if (!timers) return dev.dev_result(QStringLiteral("Timers"), q(kNoTimerStoreOnWindow), true);
        int stopped = 0;
        for (const Timer& t : timers->active_all())
            if (timers->stop(t.id, "stopped")) ++stopped;
        int put_away = 0;
        try {
            put_away = clock_capsule::close_all();
        } catch (...) {
            log_caught("dev stop all timers: capsules");
            put_away = 0;
        }
        w.on_timer_changed_locally();
        dev.dev_result(QStringLiteral("Timers"),
                       QStringLiteral("Stopped %1, and put away %2 popped out window(s).").arg(stopped).arg(put_away));
    });
}

void ring_alarm(DevTools& dev) {
    guarded(dev, "Alarms", [&] {
        dashboard::Dashboard& w = dev.window();
        const json alarm = dev_alarm_record();
        // The Clock tab's engine decides the snooze length of a real ring;
        // without that tab a ring gets the plain 9 minutes.
        int snooze = 9;
        if (w.findChild<clock_panel::ClockPanel*>() && w.clock_engine())
            snooze = w.clock_engine()->snooze_minutes(alarm);
        alarm_card::AlarmCard* card = alarm_card::show_alarm(w.ui(), alarm, snooze, w.config());
        if (!card) return dev.dev_result(QStringLiteral("Alarms"), QStringLiteral("Could not build the card."), true);
        dev.dev_result(QStringLiteral("Alarms"),
                       QStringLiteral("That is the card a real alarm shows: Snooze and Dismiss at the top, S and D on "
                                      "the keyboard, Escape to dismiss. The tone repeats for a minute unless you "
                                      "answer it."));
    });
}

// Holds the splash of the latest press (_dev_splash_preview) for as long as
// the controller lives.
class SplashPreview : public QObject {
    Q_OBJECT
public:
    std::unique_ptr<splash::ZuveveSplash> splash;
};

void show_splash(DevTools& dev) {
    guarded(dev, "Splash", [&] {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) return dev.dev_result(QStringLiteral("Splash"), QStringLiteral("No running QApplication."), true);
        SplashPreview& held =
            kept_probe<SplashPreview>(dev, "devSplashPreview", [](DevTools&) { return new SplashPreview(); });
        // The setting that turns the splash off at start is not asked: this
        // is the preview of it.
        if (held.splash) {
            // The earlier one may still be in its own event pump: it goes
            // once that has unwound.
            held.splash->close_splash();
            held.splash.release()->deleteLater();
        }
        held.splash = splash::ZuveveSplash::create_and_show(app);
        dev.dev_result(QStringLiteral("Splash"),
                       QStringLiteral("Showing the launch splash. Click it, press Esc, or wait "
                                      "about 8 seconds and it closes itself."));
    });
}

}  // namespace

// ------------------------------------------------------------ public helpers

ParseReport long_paragraph_report(const std::string& input, const ParseOutcome& o) {
    const bool have_record = o.parsed.is_object() && !o.parsed.empty();
    if (!have_record) {
        QString text = QStringLiteral("The parse returned nothing at all.\n\nInput: ") + QString::number(chars(input)) +
                       QStringLiteral(" characters.\n");
        if (!o.error.empty()) text += QStringLiteral("Exception: ") + q(o.error);
        return {text, true};
    }
    const std::vector<std::string> titles = titles_of(o.parsed);
    const std::vector<std::string> local = titles_of(o.fallback);
    const bool fell_back =
        !local.empty() && local == titles && text_of(o.parsed, "main_goal") == text_of(o.fallback, "main_goal");
    const std::string goal = trim(text_of(o.parsed, "main_goal"));
    const qsizetype words = q(input).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();

    QStringList lines;
    lines << (fell_back ? QStringLiteral("Result: fell back to the local split (no model answer)")
                        : QStringLiteral("Result: parsed by the model"));
    lines << QString();
    lines
        << QStringLiteral("Input: %1 characters, %2 words, 6 distinct things asked for.").arg(chars(input)).arg(words);
    lines << QStringLiteral("Tasks returned: %1").arg(count_of(o.parsed, "tasks"));
    lines << QStringLiteral("Mission: %1 characters").arg(chars(goal));
    lines << QStringLiteral("Distraction rules: %1").arg(count_of(o.parsed, "distraction_rules"));
    lines << QStringLiteral("Original text kept on the mission: %1 characters")
                 .arg(chars(text_of(o.parsed, "source_text")));
    lines << QString() << QStringLiteral("MISSION") << (goal.empty() ? QStringLiteral("(empty)") : q(goal));
    lines << QString() << QStringLiteral("TASKS");
    if (titles.empty()) lines << QStringLiteral("  (none)");
    for (std::size_t i = 0; i < titles.size(); ++i) lines << QStringLiteral("  %1. ").arg(i + 1) + q(titles[i]);
    if (!o.error.empty()) lines << QString() << QStringLiteral("Exception during the call: ") + q(o.error);
    if (fell_back)
        lines << QString()
              << QStringLiteral(
                     "A fall back here means the model call did not produce readable JSON (no key, no "
                     "network, or a reply that could not be salvaged). The task list above is the local "
                     "sentence split, which should still carry every sentence rather than one line.");
    return {lines.join(QLatin1Char('\n')), fell_back || count_of(o.parsed, "tasks") <= 1};
}

QString resume_fork_goal(const std::optional<DailyMission>& yesterday) {
    if (yesterday && yesterday->status != "completed" && yesterday->status != "done") {
        const std::string goal = trim(yesterday->main_goal);
        if (!goal.empty()) return q(goal);
    }
    return q(DEV_SAMPLE_FORK_GOAL);
}

json readback_miss_change() {
    return json{{"action", "remove_blocked_website"}, {"value", "nothing-here.example.com"}, {change_keys::REMOVED, 0}};
}

json dev_alarm_record() {
    return json{{"id", "dev-alarm"}, {"label", "Dev test alarm"}, {"hh", 7},       {"mm", 0},
                {"repeat", false},   {"enabled", true},           {"tone", "bell"}};
}

void register_task_clock_handlers(HandlerRegistry& r) {
    // tasks and the companion
    add_argless(r, "_dev_preview_break_subtasks", break_subtasks);
    add_argless(r, "_dev_preview_delete_all_tasks", delete_all_tasks);
    add_argless(r, "_dev_suggest_tasks", suggest_tasks);
    add_argless(r, "_dev_long_paragraph_mission", long_paragraph_mission);
    add_argless(r, "_dev_preview_resume_fork", resume_fork);
    add_argless(r, "_dev_preview_companion_activity", companion_activity);
    add_argless(r, "_dev_toggle_sidebar_fold", toggle_sidebar_fold);
    add_argless(r, "_dev_show_companion_rules", companion_rules_block);
    add_argless(r, "_dev_preview_readback_miss", readback_miss);
    add_argless(r, "_dev_add_test_note", add_test_note);
    add_argless(r, "_dev_toggle_companion", toggle_companion);
    // clocks, reminders and the splash
    add_argless(r, "_dev_add_repeating_reminder", repeating_reminder);
    add_argless(r, "_dev_test_clock", test_clock);
    add_argless(r, "_dev_three_timers", three_timers);
    add_argless(r, "_dev_stop_all_timers", stop_all_timers);
    add_argless(r, "_dev_ring_alarm", ring_alarm);
    add_argless(r, "_dev_show_splash", show_splash);
    // timers, sync cadence and phone push
    register_timer_push_handlers(r);
}

}  // namespace orvane::gui::dev_tools

#include "task_clock_handlers.moc"
