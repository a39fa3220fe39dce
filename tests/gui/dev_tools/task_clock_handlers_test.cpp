// The developer buttons of today's tasks, the companion's bookkeeping,
// clocks, reminders and the splash, pressed through the controller of a
// real main window over real stores on a temporary folder: what each hands
// to its owner, what it refuses and says, and what it leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <memory>
#include <mutex>
#include <set>

#include "ai/action_log.h"
#include "ai/mission_prompts.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/clock_settings.h"
#include "core/settings.h"
#include "data/clock_engine.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day_lists/day_lists_fixture.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/task_clock_handlers.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/window/splash/zuveve_splash.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace dev_task_clock_test {

using orvane::test::ShownResult;

// ------------------------------------------------------------ today's tasks

class DevTaskRows : public gui::day_lists::test_support::DayListsTest {
public:
    DevTools* dev = nullptr;
    // Within the fixture's answer, so its dialogs are still counted.
    test::DevResults results{answer_};

    void open() {
        build();
        dev = new DevTools(*window_);
    }
    DailyMission day_with(std::vector<Task> tasks, const std::string& goal = "Ship the report") {
        DailyMission d;
        d.date = day(0);
        d.main_goal = goal;
        d.tasks = std::move(tasks);
        return store().set_mission(d);
    }
};

TEST_F(DevTaskRows, BreakDownTakesTheFirstTaskNotCompletedAndRefusesWithoutOne) {
    day_with({task("Outline", "completed"), task("Draft", "skipped"), task("Review")});
    open();
    ASSERT_TRUE(dev->run_handler("_dev_preview_break_subtasks"));
    ASSERT_TRUE(engine_->wait_for_calls(1));
    EXPECT_EQ(engine_->calls().at(0).op, "split");
    EXPECT_EQ(engine_->calls().at(0).text, "Draft");

    // Every task done: the refusal is a toast and nothing is asked.
    window_.reset();
    day_with({task("Outline", "completed")});
    open();
    const std::size_t asked = engine_->calls().size();
    ASSERT_TRUE(dev->run_handler("_dev_preview_break_subtasks"));
    EXPECT_EQ(last_toast(), QStringLiteral("No pending task to break down \u2014 add one on the Today tab first."));
    EXPECT_EQ(ui_.toasts.back().first, "info");
    EXPECT_EQ(engine_->calls().size(), asked);
    EXPECT_TRUE(results.shown().empty());
}

TEST_F(DevTaskRows, SuggestRefusesWithoutAMissionAndWhileARequestIsOut) {
    open();
    ASSERT_TRUE(dev->run_handler("_dev_suggest_tasks"));
    EXPECT_EQ(results.last().title, QStringLiteral("Suggest tasks"));
    EXPECT_TRUE(results.last().message.startsWith(QStringLiteral("Today has no mission, so there is nothing")));
    EXPECT_TRUE(results.last().error);

    day_with({task("Draft")}, "  Ship the report  ");
    lists_->set_suggest_busy(true);
    ASSERT_TRUE(dev->run_handler("_dev_suggest_tasks"));
    EXPECT_EQ(results.last().message, QStringLiteral("A request is already out. One at a time."));
    EXPECT_FALSE(results.last().error);
    QTest::qWait(50);
    EXPECT_TRUE(engine_->calls().empty());

    // Free again: the Today page's own suggestion call goes out.
    lists_->set_suggest_busy(false);
    results.clear();
    ASSERT_TRUE(dev->run_handler("_dev_suggest_tasks"));
    ASSERT_TRUE(engine_->wait_for_calls(1));
    EXPECT_EQ(engine_->calls().at(0).text, "Ship the report");
    EXPECT_TRUE(results.shown().empty());
    wait_until([&] { return !lists_->suggest_busy(); });
}

TEST_F(DevTaskRows, DeleteAllOpensTheRealQuestionOnlyWhenTodayHasTasks) {
    open();
    ASSERT_TRUE(dev->run_handler("_dev_preview_delete_all_tasks"));
    EXPECT_EQ(last_toast(), QStringLiteral("No tasks on today's mission to delete. Add one on the Today tab first."));
    EXPECT_EQ(dialogs_, 0);

    day_with({task("Draft"), task("Review")});
    ASSERT_TRUE(dev->run_handler("_dev_preview_delete_all_tasks"));
    EXPECT_EQ(dialogs_, 1);  // answered Cancel: nothing changes
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Draft", "Review"}));
}

TEST_F(DevTaskRows, TheForkPreviewShowsYesterdaysGoalOnlyWhenItCanResume) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> yesterday;  // status, goal
        QString shown;
    } cases[] = {
        {"no day yesterday", std::nullopt, QString::fromLatin1(DEV_SAMPLE_FORK_GOAL)},
        {"completed", std::make_pair("completed", "Write the essay"), QString::fromLatin1(DEV_SAMPLE_FORK_GOAL)},
        {"done", std::make_pair("done", "Write the essay"), QString::fromLatin1(DEV_SAMPLE_FORK_GOAL)},
        {"no goal", std::make_pair("active", "   "), QString::fromLatin1(DEV_SAMPLE_FORK_GOAL)},
        {"unfinished", std::make_pair("active", "  Write the essay "), QStringLiteral("Write the essay")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DailyMission> y;
        if (c.yesterday) {
            y = DailyMission{};
            y->status = c.yesterday->first;
            y->main_goal = c.yesterday->second;
        }
        EXPECT_EQ(resume_fork_goal(y), c.shown);
    }

    // Pressed: the real dialog on yesterday's goal, the answer toasted.
    DailyMission y;
    y.date = day(-1);
    y.main_goal = "Write the essay";
    store().set_mission(y);
    open();
    QString shown_goal;
    answer_ = [&](QDialog& dialog) {
        auto* d = qobject_cast<gui::start_mission_choice::StartMissionChoice*>(&dialog);
        if (!d) return int(QDialog::Rejected);
        shown_goal = d->goal_label()->text();
        d->resume_button()->click();
        return d->result();
    };
    ASSERT_TRUE(dev->run_handler("_dev_preview_resume_fork"));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_TRUE(shown_goal.contains(QStringLiteral("Write the essay"))) << shown_goal.toStdString();
    EXPECT_EQ(last_toast(), QStringLiteral("Fork choice: resume"));
    EXPECT_EQ(store().today_mission().has_value(), false);

    // Closed without a choice: said as closed.
    answer_ = {};
    ASSERT_TRUE(dev->run_handler("_dev_preview_resume_fork"));
    EXPECT_EQ(last_toast(), QStringLiteral("Fork choice: closed"));
}

TEST_F(DevTaskRows, TheSidebarFoldPressedTwiceLeavesItAsItWas) {
    open();
    gui::sidebar::SidebarShell* shell = window_->tabs();
    ASSERT_NE(shell, nullptr);
    const bool first = settings::sidebar_folded.get(config_);
    const bool folded = shell->nav_is_folded();
    ASSERT_TRUE(dev->run_handler("_dev_toggle_sidebar_fold"));
    EXPECT_EQ(shell->nav_is_folded(), !folded);
    EXPECT_EQ(settings::sidebar_folded.get(config_), !folded);
    ASSERT_TRUE(dev->run_handler("_dev_toggle_sidebar_fold"));
    EXPECT_EQ(shell->nav_is_folded(), folded);
    EXPECT_EQ(settings::sidebar_folded.get(config_), first);
}

// ------------------------------------------------------------ the long paragraph

// Records the thread each parse ran on.
class ThreadNotingEngine : public test::ScriptedEngine {
public:
    json parse_daily_mission(const std::string& text, const json& profile, const std::optional<json>& energy) override {
        {
            std::lock_guard l(mu);
            threads.insert(QThread::currentThread()->objectName().toStdString());
            on_gui = on_gui || QThread::currentThread() == QCoreApplication::instance()->thread();
        }
        return test::ScriptedEngine::parse_daily_mission(text, profile, energy);
    }
    std::mutex mu;
    std::set<std::string> threads;
    bool on_gui = false;
};

struct DevParse : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::FakeUiPorts ui;
    test::DevResults results{ui};
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    std::shared_ptr<ThreadNotingEngine> engine = std::make_shared<ThreadNotingEngine>();
    // The engine the parse is handed at each press (null: none).
    std::shared_ptr<ai::MissionEngine> given = engine;
    DevTools* dev = new DevTools(*window, [this] { return given; });

    ShownResult press() {
        results.clear();
        EXPECT_TRUE(dev->run_handler("_dev_long_paragraph_mission"));
        EXPECT_TRUE(dev->wait_for_workers(5000));
        for (int i = 0; i < 50 && results.shown().empty(); ++i) QTest::qWait(10);
        EXPECT_EQ(results.shown().size(), 1u);
        return results.shown().empty() ? ShownResult{} : results.last();
    }
};

json healthy_parse() {
    json tasks = json::array();
    for (const char* t : {"Finish the pricing page copy", "Reply to the three support e-mails", "Fix the sync fault",
                          "Record the demo video", "Write the weekly update", "Schedule the update"})
        tasks.push_back(json{{"title", std::string("  ") + t + " "}});
    return json{{"main_goal", " Ship the pricing page and clear support "},
                {"tasks", tasks},
                {"distraction_rules", json::array({json{{"pattern", "video"}}})},
                {"source_text", DEV_LONG_INTENT}};
}

TEST_F(DevParse, AHealthyAnswerIsReportedAsParsedWithATaskForEachThing) {
    engine->answer("parse", healthy_parse());
    const ShownResult r = press();
    EXPECT_EQ(r.title, QStringLiteral("Long paragraph mission parse"));
    EXPECT_FALSE(r.error);
    const QStringList lines = r.message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[0], QStringLiteral("Result: parsed by the model"));
    const qsizetype words = QString::fromLatin1(DEV_LONG_INTENT).split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    EXPECT_EQ(lines[2], QStringLiteral("Input: %1 characters, %2 words, 6 distinct things asked for.")
                            .arg(qstrlen(DEV_LONG_INTENT))
                            .arg(words));
    EXPECT_EQ(lines[3], QStringLiteral("Tasks returned: 6"));
    EXPECT_EQ(lines[4], QStringLiteral("Mission: 39 characters"));
    EXPECT_EQ(lines[5], QStringLiteral("Distraction rules: 1"));
    EXPECT_EQ(lines[6],
              QStringLiteral("Original text kept on the mission: %1 characters").arg(qstrlen(DEV_LONG_INTENT)));
    EXPECT_EQ(lines[8], QStringLiteral("MISSION"));
    EXPECT_EQ(lines[9], QStringLiteral("Ship the pricing page and clear support"));
    EXPECT_EQ(lines[11], QStringLiteral("TASKS"));
    EXPECT_EQ(lines[12], QStringLiteral("  1. Finish the pricing page copy"));
    EXPECT_EQ(lines[17], QStringLiteral("  6. Schedule the update"));
    // The parse ran on its named worker, never on the GUI thread.
    EXPECT_EQ(engine->threads, (std::set<std::string>{"dev-long-mission-parse"}));
    EXPECT_FALSE(engine->on_gui);
    // The local split and then the parse, each over the sample as it is.
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "fallback");
    EXPECT_EQ(calls[1].op, "parse");
    for (const auto& c : calls) EXPECT_EQ(c.text, DEV_LONG_INTENT);
    EXPECT_TRUE(calls[1].profile.is_null());
    EXPECT_FALSE(calls[1].energy.has_value());
}

TEST_F(DevParse, NoModelAnswerIsTheLocalSplitMarkedAsAnError) {
    // With no key or network the engine answers its own local split.
    const json local = ai::fallback_mission(DEV_LONG_INTENT);
    engine->answer("parse", local);
    const ShownResult r = press();
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Result: fell back to the local split (no model answer)\n")));
    EXPECT_TRUE(r.message.contains(QStringLiteral("Tasks returned: %1\n").arg(local["tasks"].size())));
    EXPECT_GE(local["tasks"].size(), 5u);  // one per sentence, not one line
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("which should still carry every sentence rather than one line.")));
}

TEST_F(DevParse, NothingBackOrNoEngineIsSaidAsAnError) {
    struct Case {
        const char* name;
        std::function<void(test::ScriptedEngine&)> script;
        QString expected;
    } cases[] = {
        {"empty", [](test::ScriptedEngine& e) { e.empty("parse"); },
         QStringLiteral("The parse returned nothing at all.\n\nInput: %1 characters.\n").arg(qstrlen(DEV_LONG_INTENT))},
        {"raised", [](test::ScriptedEngine& e) { e.fail("parse", "model overloaded"); },
         QStringLiteral("The parse returned nothing at all.\n\nInput: %1 characters.\nException: model overloaded")
             .arg(qstrlen(DEV_LONG_INTENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(*engine);
        const ShownResult r = press();
        EXPECT_EQ(r.message, c.expected);
        EXPECT_TRUE(r.error);
    }

    // No engine handed over, and none on a window whose engine is only the
    // fixed sentences: the parse is refused at once.
    given = nullptr;
    gui::dashboard::Dashboard plain(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{},
                                    orvane::test::placeholder_pages());
    for (DevTools* d : {dev, new DevTools(plain)}) {
        results.clear();
        ASSERT_TRUE(d->run_handler("_dev_long_paragraph_mission"));
        EXPECT_EQ(d->live_workers(), 0);
        ASSERT_EQ(results.shown().size(), 1u);
        EXPECT_EQ(results.last().message, QStringLiteral("AI engine not available."));
        EXPECT_TRUE(results.last().error);
    }
}

TEST(DevParseReport, OneTaskBackIsAnErrorEvenWhenTheModelAnswered) {
    ParseOutcome o;
    o.fallback = ai::fallback_mission(DEV_LONG_INTENT);
    o.parsed = json{{"main_goal", "Everything"}, {"tasks", json::array({json{{"title", "Do it all"}}})}};
    const ParseReport r = long_paragraph_report(DEV_LONG_INTENT, o);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Result: parsed by the model")));
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(r.message.contains(QStringLiteral("A fall back here")));
}

// ------------------------------------------------------------ the companion and notes

struct DevContentRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ai::AIActionLog actions{dir.file("ai_actions.json")};
    NotesStore notes{dir.file("notes.json")};
    ReminderStore reminders{dir.file("reminders.json")};
    TimerStore timers{dir.file("timers.json")};
    test::BareFrame parts;
    // The window's ports: the toasts the rows ask of it.
    test::FakeUiPorts ui;
    int& activity_opened = parts.activity_opens;
    int& timer_changes = parts.bare_sync.timer_changes;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    DevTools* dev = nullptr;
    test::DevResults results{ui};

    void open(bool with_stores = true) {
        gui::dashboard::WindowStores s;
        if (with_stores) {
            s.ai_actions_log = &actions;
            s.notes_store = &notes;
            s.reminder_store = &reminders;
            s.timer_store = &timers;
        }
        window = std::make_unique<gui::dashboard::Dashboard>(ui, parts, &config, false, s,
                                                             orvane::test::placeholder_pages());
        dev = new DevTools(*window);
    }
    ~DevContentRows() override {
        gui::alarm_card::close_all();
        window.reset();
    }
};

TEST_F(DevContentRows, TheActivityPreviewLogsThreeDevEntriesThenOpensTheLog) {
    open();
    ASSERT_TRUE(dev->run_handler("_dev_preview_companion_activity"));
    const std::vector<json> recent = actions.recent(10);  // newest first
    ASSERT_EQ(recent.size(), 3u);
    const std::pair<const char*, const char*> expected[] = {
        {"apply_focus_profile", "Applied focus profile: Deep Work"},
        {"set_reminder", "Set reminder: stretch your legs"},
        {"set_setting", "Set checkin frequency: rare"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recent[i]["action"], expected[i].first);
        EXPECT_EQ(recent[i]["summary"], expected[i].second);
        EXPECT_EQ(recent[i]["source"], "dev");
        EXPECT_TRUE(recent[i]["undo"].empty());
    }
    EXPECT_EQ(activity_opened, 1);
}

TEST_F(DevContentRows, TheReadBackMissIsAnErrorToastAndChangesNothing) {
    open();
    settings::websites_blocked.set(config, json::array({"news.example.org"}));
    const QByteArray before = test::read_bytes(dir.file("config.json"));
    ASSERT_TRUE(dev->run_handler("_dev_preview_readback_miss"));
    ASSERT_EQ(ui.toasts.size(), 1u);
    EXPECT_EQ(ui.toasts[0].first, "error");
    const QString toast = QString::fromStdString(ui.toasts[0].second);
    EXPECT_EQ(toast, QStringLiteral("Unblocking the website nothing-here.example.com didn't go through. It wasn't on "
                                    "your blocked websites, so nothing changed there."));
    EXPECT_LE(toast.size(), 220);
    EXPECT_EQ(test::read_bytes(dir.file("config.json")), before);
    EXPECT_TRUE(results.shown().empty());
}

TEST_F(DevContentRows, TheRulesBlockIsTheOneTheCompanionIsSent) {
    open();
    settings::websites_blocked.set(config, json::array({"news.example.org"}));
    ASSERT_TRUE(dev->run_handler("_dev_show_companion_rules"));
    EXPECT_EQ(results.last().title, QStringLiteral("What the companion sees of your rules"));
    EXPECT_TRUE(results.last().message.contains(QStringLiteral("news.example.org")));
    EXPECT_FALSE(results.last().error);
}

TEST_F(DevContentRows, TheTestNoteGoesIntoTheNotesStore) {
    open();
    ASSERT_TRUE(dev->run_handler("_dev_add_test_note"));
    const auto note = notes.find_by_title("Test note");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->body_md,
              "# Test note\n\nCreated by the dev button.\n\n- [ ] markdown checkbox\n- **bold** and `code`\n");
    EXPECT_EQ(results.last().title, QStringLiteral("Notes"));
    EXPECT_EQ(results.last().message, QStringLiteral("Test note created. Open the Notes tab to see it."));
    EXPECT_FALSE(results.last().error);
}

TEST_F(DevContentRows, AMissingStoreIsSaidUnderTheRowsTitleAndNothingElseHappens) {
    open(false);
    struct Case {
        const char* handler;
        QString title;
        QString message;
    } cases[] = {
        {"_dev_add_test_note", QStringLiteral("Notes"), QStringLiteral("No notes store wired.")},
        {"_dev_add_repeating_reminder", QStringLiteral("Reminders"), QStringLiteral("No reminder store wired.")},
        {"_dev_test_clock", QStringLiteral("Clock"), QStringLiteral("No timer store on this window.")},
        {"_dev_three_timers", QStringLiteral("Timers"), QStringLiteral("No timer store on this window.")},
        {"_dev_stop_all_timers", QStringLiteral("Timers"), QStringLiteral("No timer store on this window.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        results.clear();
        ASSERT_TRUE(dev->run_handler(c.handler));
        ASSERT_EQ(results.shown().size(), 1u);
        EXPECT_EQ(results.last().title, c.title);
        EXPECT_EQ(results.last().message, c.message);
        EXPECT_TRUE(results.last().error);
    }
    EXPECT_EQ(timer_changes, 0);
    EXPECT_TRUE(notes.all().empty());
    EXPECT_TRUE(reminders.all().empty());
    EXPECT_TRUE(timers.all().empty());
    // The activity preview without a log still opens the log window.
    ASSERT_TRUE(dev->run_handler("_dev_preview_companion_activity"));
    EXPECT_EQ(activity_opened, 1);
}

TEST_F(DevContentRows, SummonUsesTheWindowsCompanionToggle) {
    open();
    // Without the anywhere tools or a floating companion there is nothing
    // to summon, it says so, and nothing is made for it.
    ASSERT_TRUE(dev->run_handler("_dev_toggle_companion"));
    EXPECT_EQ(window->findChild<gui::anywhere_flows::WindowMembers*>(), nullptr);
    ASSERT_EQ(results.shown().size(), 1u);
    EXPECT_EQ(results.last().message, QStringLiteral("No floating companion in this window."));
    EXPECT_TRUE(results.last().error);
    results.clear();

    int toggles = 0;
    auto* members = gui::anywhere_flows::WindowMembers::of(window.get());
    members->_toggle_companion = [&] { ++toggles; };
    ASSERT_TRUE(dev->run_handler("_dev_toggle_companion"));
    ASSERT_TRUE(dev->run_handler("_dev_toggle_companion"));
    EXPECT_EQ(toggles, 2);
    EXPECT_TRUE(results.shown().empty());
}

// ------------------------------------------------------------ clocks

TEST_F(DevContentRows, TheRepeatingReminderFiresInAMinuteAndComesBackDaily) {
    open();
    const double before = orvane::now();
    ASSERT_TRUE(dev->run_handler("_dev_add_repeating_reminder"));
    const std::vector<Reminder> all = reminders.all();
    ASSERT_EQ(all.size(), 1u);
    const Reminder& r = all[0];
    EXPECT_EQ(r.content, "Repeating reminder test (daily)");
    EXPECT_EQ(r.repeat, "daily");
    EXPECT_EQ(r.source, "manual");
    EXPECT_NEAR(r.fire_at, before + 60.0, 5.0);
    EXPECT_EQ(results.last().title, QStringLiteral("Repeating reminder set"));
    EXPECT_TRUE(results.last().message.contains(QStringLiteral("(id ") + QString::fromStdString(r.id.substr(0, 8)) +
                                                QStringLiteral(")")));
}

TEST_F(DevContentRows, ThreeTimersAndAStopwatchBesideARunningOneMakeFive) {
    open();
    NewTimer mine;
    mine.label = "Already running";
    mine.length_sec = 900;
    timers.start(mine);
    ASSERT_TRUE(dev->run_handler("_dev_three_timers"));
    EXPECT_TRUE(results.last().message.startsWith(QStringLiteral("5 running. The header pill names")));
    EXPECT_EQ(timer_changes, 1);

    std::map<std::string, Timer> by_label;
    for (const Timer& t : timers.active_all()) by_label[t.label] = t;
    ASSERT_EQ(by_label.size(), 5u);
    const Timer& reading = by_label.at("Reading");
    EXPECT_EQ(reading.mode, "countup");
    EXPECT_EQ(reading.preset, "flow");
    EXPECT_EQ(reading.length_sec, 0);
    EXPECT_EQ(by_label.at("Tea").length_sec, 180);
    EXPECT_EQ(by_label.at("Deep work").length_sec, 1500);
    EXPECT_EQ(by_label.at("Stretch break").length_sec, 600);
    for (const char* label : {"Tea", "Deep work", "Stretch break", "Reading"}) {
        EXPECT_EQ(by_label.at(label).device, "desktop");
        EXPECT_NE(by_label.at(label).lane, SHARED_LANE) << label;  // lane 0 was taken
    }
    EXPECT_EQ(by_label.at("Tea").lane, 1);

    ASSERT_TRUE(dev->run_handler("_dev_stop_all_timers"));
    EXPECT_EQ(results.last().message, QStringLiteral("Stopped 5, and put away 0 popped out window(s)."));
    EXPECT_TRUE(timers.active_all().empty());
    for (const Timer& t : timers.all()) EXPECT_EQ(t.outcome, "stopped");

    ASSERT_TRUE(dev->run_handler("_dev_stop_all_timers"));
    EXPECT_EQ(results.last().message, QStringLiteral("Stopped 0, and put away 0 popped out window(s)."));
    EXPECT_EQ(timer_changes, 3);
}

TEST_F(DevContentRows, TheFiveSecondTimerIsACustomDesktopCountdown) {
    open();
    ASSERT_TRUE(dev->run_handler("_dev_test_clock"));
    const auto t = timers.active();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->label, "Dev test");
    EXPECT_EQ(t->preset, "custom");
    EXPECT_EQ(t->mode, "countdown");
    EXPECT_EQ(t->length_sec, 5);
    EXPECT_EQ(t->device, "desktop");
    EXPECT_EQ(timer_changes, 1);
    EXPECT_EQ(results.last().title, QStringLiteral("Clock"));
}

TEST_F(DevContentRows, TheAlarmCardSnoozesByTheClockTabElseNineMinutes) {
    settings::alarm_snooze_minutes.set(config, 5);
    open();
    ClockEngine engine(&config);
    window->set_clock_engine(&engine);
    struct Case {
        const char* name;
        bool clock_tab;
        QString snooze;
    } cases[] = {
        {"no Clock tab", false, QStringLiteral("Snooze 9 min")},
        {"with the Clock tab", true, QStringLiteral("Snooze 5 min")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clock_tab) new gui::clock_panel::ClockPanel(window->ui(), &config, &engine, nullptr, &timers, {}, window.get());
        ASSERT_TRUE(dev->run_handler("_dev_ring_alarm"));
        const auto cards = gui::alarm_card::live_cards();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0]->snooze_button()->text(), c.snooze);
        EXPECT_EQ(cards[0]->tone(), "bell");
        EXPECT_EQ(results.last().title, QStringLiteral("Alarms"));
        EXPECT_FALSE(results.last().error);
        // Answering only closes it: the engine holds no such alarm.
        cards[0]->dismiss();
        QTest::qWait(20);
        EXPECT_TRUE(gui::alarm_card::live_cards().isEmpty());
    }
    EXPECT_TRUE(engine.alarms().empty());
}

TEST_F(DevContentRows, TheSplashShowsEvenWhenItIsOffForStarts) {
    config.set({"settings", gui::startup_appearance::SPLASH_SETTING_KEY}, false);
    open();
    ASSERT_TRUE(dev->run_handler("_dev_show_splash"));
    gui::splash::ZuveveSplash* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<gui::splash::ZuveveSplash*>(w); s && s->isVisible()) shown = s;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->dismissed());
    EXPECT_EQ(results.last().title, QStringLiteral("Splash"));
    EXPECT_FALSE(results.last().error);
    shown->dismiss();
}

}  // namespace dev_task_clock_test
