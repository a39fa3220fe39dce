// The Calendar buttons of the developer section over real stores in a
// temporary folder, on Berlin's clock held on Wednesday, December 16 2026
// at 10:00: the two sample buttons write once and keep what is there, the
// firing check asks the real due rules, and the planned-block buttons go
// through the time-block rules with a pretend monitor.  Then the scroll and
// wheel buttons: the nine-task form, the wheel guard over the playground,
// and the smooth-scrolling switch under Reduce motion.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/store_files.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/planning_time.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/time_blocks.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/toolkit/controls/smooth_scroll.h"
#include "gui/toolkit/controls/wheel_guard.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/calendar_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/developer/dev_tools/scroll_probes.h"
#include "gui/theme/motion.h"
#include "gui/day/today/planned_blocks.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;
using orvane::gui::dashboard::Dashboard;

namespace {

using orvane::test::ShownResult;

const QDate kToday(2026, 12, 16);  // a Wednesday

std::string day(int from_today) { return kToday.addDays(from_today).toString(Qt::ISODate).toStdString(); }

struct CalendarRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::BerlinTime berlin;
    ManualClock clock{test::local_epoch(2026, 12, 16, 10, 0)};
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    GoalStore goals{dir.file("data/goals.json")};
    RhythmStore rhythm{dir.file("data/rhythm.json")};
    ReminderStore reminders{dir.file("data/reminders.json")};
    ClockEngine engine{&config};
    std::unique_ptr<Dashboard> window;
    DevTools* dev = nullptr;
    test::FakeUiPorts ports;
    test::DevResults results{ports};

    CalendarRows() {
        gui::dashboard::WindowStores st;
        st.mission_store = &missions;
        st.goal_store = &goals;
        st.rhythm_store = &rhythm;
        st.reminder_store = &reminders;
        window = std::make_unique<Dashboard>(ports, orvane::test::bare_frame(), &config, false, st, orvane::test::placeholder_pages());
        window->set_clock_engine(&engine);
        dev = new DevTools(*window);
    }
    ~CalendarRows() override { window.reset(); }

    const ShownResult& press(const char* handler) {
        results.clear();
        EXPECT_TRUE(dev->run_handler(handler)) << handler;
        EXPECT_FALSE(results.shown().empty()) << handler;
        static const ShownResult none;
        return results.shown().empty() ? none : results.last();
    }
    json schedules() const { return config.get({"schedules"}, json::array()); }
    int deep_work_schedules() const {
        int n = 0;
        for (const json& s : schedules())
            if (s.is_object() && s.value("name", json()) == json("Deep work")) ++n;
        return n;
    }
    void set_clock(int h, int m, int s = 0) { clock.set(test::local_epoch(2026, 12, 16, h, m, s)); }

    // Today's blocks started by a pretend monitor that arms `arms` blocks;
    // `hold` says what holds them back.
    std::shared_ptr<gui::today::PlannedBlocks> blocks;
    void day_side(int arms, gui::today::BlocksHold hold = {}) {
        gui::today::PlannedBlocks::Parts parts;
        parts.config = &config;
        parts.has_monitor = [] { return true; };
        parts.arm = [arms](const json&, bool) { return arms; };
        parts.hold = [hold] { return hold; };
        blocks = std::make_shared<gui::today::PlannedBlocks>(parts);
        gui::today::keep_planned_blocks(*window, blocks);
    }
};

// ---------------------------------------------------------------- the fortnight

TEST_F(CalendarRows, TheFortnightWritesWhereNothingIsAndNothingTheSecondTime) {
    // Already there: a day two days back, minutes counted three days back
    // with no record, a goal by another case, and a real rhythm report.
    DailyMission mine;
    mine.date = day(-2);
    mine.main_goal = "My own Monday";
    missions.add_day_gone_by(mine, 0);
    clock.set(test::local_epoch(2026, 12, 13, 12, 0));
    missions.add_minutes("focused", 30);
    set_clock(10, 0);
    goals.add("fifty PAYING users");
    RhythmReport real = RhythmReport::fresh();
    real.has_enough_data = true;
    real.best_weekday = "Monday";
    rhythm.replace(real);

    const ShownResult& first = press("_dev_calendar_sample_fortnight");
    EXPECT_EQ(first.title, "Sample fortnight");
    EXPECT_EQ(first.message,
              "Wrote 4 days back, 4 days ahead and 2 goals, a Deep work schedule. Anything already there was left "
              "alone.");
    EXPECT_FALSE(first.error);

    EXPECT_EQ(missions.mission_for(day(-2))->main_goal, "My own Monday");
    EXPECT_EQ(missions.get_stats(day(-3)).focused_minutes, 30.0);
    EXPECT_EQ(missions.get_stats(day(-1)).focused_minutes, 186.0);
    const DailyMission yesterday = *missions.mission_for(day(-1));
    EXPECT_TRUE(yesterday.no_goal_day);
    EXPECT_FALSE(is_planned_ahead(yesterday));
    ASSERT_EQ(yesterday.tasks.size(), 3u);
    EXPECT_EQ(yesterday.tasks[0].status, "completed");
    EXPECT_EQ(yesterday.tasks[2].status, "skipped");

    EXPECT_EQ(missions.mission_for(day(2))->main_goal, "Record the launch video's back half");
    const DailyMission day3 = *missions.mission_for(day(3));
    EXPECT_TRUE(day3.no_goal_day);
    EXPECT_EQ(day3.tasks.size(), 1u);

    std::map<std::string, Goal> by_title;
    for (const Goal& g : goals.goals()) by_title[g.title] = g;
    EXPECT_EQ(by_title.at("Launch the public beta").horizon, "month");
    EXPECT_EQ(by_title.at("Finish the explainer video").horizon, "week");
    EXPECT_EQ(by_title.count("Fifty paying users"), 0u);
    // The step went on its day as a task linked to a goal.
    const DailyMission step_day = *missions.mission_for(day(4));
    ASSERT_EQ(step_day.tasks.size(), 1u);
    EXPECT_EQ(step_day.tasks[0].title, "Write the onboarding email");
    EXPECT_FALSE(step_day.tasks[0].goal_id.empty());

    EXPECT_EQ(deep_work_schedules(), 1);
    EXPECT_EQ(rhythm.latest()->best_weekday, "Monday");

    const auto days_before = missions.all_missions().size();
    const auto goals_before = goals.goals().size();
    const ShownResult& second = press("_dev_calendar_sample_fortnight");
    EXPECT_EQ(second.message, "Wrote 0 days back, 0 days ahead and 0 goals. Anything already there was left alone.");
    EXPECT_EQ(missions.all_missions().size(), days_before);
    EXPECT_EQ(goals.goals().size(), goals_before);
    EXPECT_EQ(deep_work_schedules(), 1);
}

TEST_F(CalendarRows, TheRhythmReportIsWrittenOnlyWhereNoneHasEnoughData) {
    struct Case {
        const char* name;
        std::optional<bool> enough;  // none: no report at all
        bool written;
    } cases[] = {{"no report", std::nullopt, true}, {"too little data", false, true}, {"a real one", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RhythmStore store(dir.file(std::string("data/rhythm-") + c.name + ".json"));
        if (c.enough) {
            RhythmReport r = RhythmReport::fresh();
            r.has_enough_data = *c.enough;
            r.best_weekday = "Monday";
            store.replace(r);
        }
        CalendarTargets to;
        to.missions = &missions;
        to.rhythm = &store;
        EXPECT_EQ(write_sample_fortnight(to).rhythm, c.written);
        EXPECT_EQ(store.latest()->best_weekday, c.written ? "Tuesday" : "Monday");
        EXPECT_TRUE(store.latest()->has_enough_data);
    }
}

TEST_F(CalendarRows, SamplesIntoRealDataAskFirstAndANoWritesNothing) {
    const std::string real_dir = app_data_root() + "/calendar-rows";
    ConfigManager real_config(real_dir + "/config.json", default_config());
    gui::dashboard::WindowStores st;
    st.mission_store = &missions;
    st.reminder_store = &reminders;
    Dashboard real_window(ports, orvane::test::bare_frame(), &real_config, false, st, orvane::test::placeholder_pages());
    DevTools* real_dev = new DevTools(real_window);
    ScopedSampleAnswers answers(*real_dev, false);
    for (const char* handler : {"_dev_calendar_sample_fortnight", "_dev_calendar_sample_timed"}) {
        SCOPED_TRACE(handler);
        answers.clear();
        results.clear();
        EXPECT_TRUE(real_dev->run_handler(handler));
        ASSERT_EQ(answers.asked().size(), 1u);
        EXPECT_TRUE(answers.last().question.synced);
        EXPECT_TRUE(results.shown().empty());
    }
    EXPECT_TRUE(missions.all_missions().empty());
    EXPECT_TRUE(reminders.all().empty());
    EXPECT_TRUE(planned_days(real_config).empty());
}

// ---------------------------------------------------------------- the timed week

TEST_F(CalendarRows, TheTimedWeekWritesOnceWithSilentAlarms) {
    const ShownResult& first = press("_dev_calendar_sample_timed");
    EXPECT_EQ(first.title, "Sample week");
    EXPECT_EQ(first.message,
              "Wrote 5 reminders, 2 alarms (silent) and time blocks for 2 days. They are real, so they go off at "
              "their times. Remove any of them from its day. Anything already there was left alone.");
    ASSERT_EQ(engine.alarms().size(), 2u);
    for (const json& a : engine.alarms()) EXPECT_EQ(a.value("tone", std::string()), "silent");
    EXPECT_EQ(planned_for(config, day(0)).size(), 3u);
    EXPECT_EQ(planned_for(config, day(2)).size(), 3u);
    EXPECT_TRUE(planned_for(config, day(1)).empty());

    const ShownResult& second = press("_dev_calendar_sample_timed");
    EXPECT_TRUE(second.message.startsWith("Wrote 0 reminders, 0 alarms (silent) and time blocks for 0 days."));
    EXPECT_EQ(reminders.all().size(), 5u);
    EXPECT_EQ(engine.alarms().size(), 2u);
}

TEST_F(CalendarRows, TheWeekdayWalkMadeOnAFridayStartsOnMonday) {
    clock.set(test::local_epoch(2026, 12, 18, 10, 0));  // Friday: tomorrow is Saturday
    CalendarTargets to;
    to.reminders = &reminders;
    EXPECT_EQ(write_sample_timed(to).reminders, 5);
    for (const Reminder& r : reminders.all()) {
        if (r.content != "Take a short walk") continue;
        EXPECT_EQ(r.repeat, "days:mon,tue,wed,thu,fri");
        EXPECT_EQ(test::local_text(r.fire_at), "2026-12-21 15:00:00");
    }
}

TEST_F(CalendarRows, WithoutAClockTheAlarmsAreSaidToBeMissing) {
    window->set_clock_engine(nullptr);
    const ShownResult& r = press("_dev_calendar_sample_timed");
    EXPECT_TRUE(r.message.contains("Wrote 5 reminders, 0 alarms (silent)"));
    EXPECT_TRUE(r.message.contains(" No alarms: the Clock tab is not built."));
}

// ---------------------------------------------------------------- when things go off

TEST_F(CalendarRows, TheFiringCheckAsksTheRealRules) {
    EXPECT_EQ(press("_dev_calendar_firing_check").message,
              "Nothing is waiting: no reminder still to come and no alarm set for a date.");

    press("_dev_calendar_sample_timed");
    // An alarm at the current minute is still checked.
    ASSERT_TRUE(add_alarm_on(&engine, day(0), "Right now", 10, 0));
    const ShownResult& good = press("_dev_calendar_firing_check");
    EXPECT_FALSE(good.error);
    QStringList lines = good.message.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Every one goes off at its time on its day, and not a minute before.");
    EXPECT_EQ(lines.size(), 2 + 5 + 3);
    EXPECT_TRUE(lines.contains("Yes  alarm, Today, Wednesday, December 16 at 10:00: Right now"));
    EXPECT_TRUE(
        lines.contains("Yes  reminder, Tomorrow, Thursday, December 17 at 10:30: Call the accountant about "
                       "the LLC filing"));

    // A snoozed reminder is left out; a dated alarm that repeats fails.
    reminders.snooze(reminders.all().front().id, 30);
    // (As another device or an older copy may have left one.)
    engine.restore_alarm(json{{"id", "0badda7e"},
                              {"label", "Every day from Friday"},
                              {"hh", 8},
                              {"mm", 0},
                              {"repeat", true},
                              {"enabled", true},
                              {"last_fired", ""},
                              {"tone", "bell"},
                              {"snooze_minutes", 9},
                              {"on", day(2)}});
    const ShownResult& bad = press("_dev_calendar_firing_check");
    EXPECT_TRUE(bad.error);
    lines = bad.message.split('\n');
    EXPECT_EQ(lines[0], "1 would not go off on time.");
    EXPECT_EQ(lines.size(), 2 + 4 + 4);
    EXPECT_TRUE(lines.contains("NO  alarm, Friday, December 18 at 8:00: Every day from Friday"));
}

// ---------------------------------------------------------------- planned blocks

TEST_F(CalendarRows, InAMinuteTakesTheFirstWholeMinuteAtLeastAMinuteAway) {
    struct Case {
        int h, m, s;
        const char* set;  // empty: the midnight refusal
    } cases[] = {{10, 15, 0, "10:16"}, {10, 15, 1, "10:17"}, {23, 58, 0, "23:59"}, {23, 58, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
        clear_start_at(config, day(0));
        set_clock(c.h, c.m, c.s);
        const ShownResult& r = press("_dev_blocks_start_in_a_minute");
        EXPECT_EQ(r.title, "Start by themselves");
        if (!*c.set) {
            EXPECT_TRUE(r.error);
            EXPECT_EQ(r.message, "It is too close to midnight to try this today. Try again after midnight.");
            EXPECT_EQ(start_at(config, day(0)), "");
            continue;
        }
        EXPECT_FALSE(r.error);
        EXPECT_EQ(start_at(config, day(0)), c.set);
        const QString clock_words = QString::fromLatin1(c.set);
        EXPECT_TRUE(r.message.startsWith("Today's 3 planned blocks start by themselves at " + clock_words))
            << r.message.toStdString();
    }
}

TEST_F(CalendarRows, InAMinutePutsTheSamplePlanOnlyOnAnEmptyDayAndSaysWhatHolds) {
    day_side(3);
    const ShownResult& first = press("_dev_blocks_start_in_a_minute");
    EXPECT_EQ(first.message,
              "Today's 3 planned blocks start by themselves at 10:01, about 60 seconds from now. I put the sample "
              "plan on today first, since nothing was planned. Nothing is in the way, so at that time the notice "
              "shows with Not now and Stop.");

    set_planned(config, day(0), json::array({json{{"label", "Mine"}, {"minutes", 20}}}));
    gui::today::BlocksHold paused;
    paused.paused = true;
    day_side(1, paused);
    set_clock(10, 5, 30);
    const ShownResult& second = press("_dev_blocks_start_in_a_minute");
    EXPECT_EQ(second.message,
              "Today's 1 planned blocks start by themselves at 10:07, about 90 seconds from now. Right now they "
              "would wait: monitoring is paused. Once that clears, within ten minutes of the time they start, and "
              "after that I ask first.");
    EXPECT_EQ(planned_for(config, day(0))[0].value("label", std::string()), "Mine");
}

TEST_F(CalendarRows, TheTodayReportSaysWhatTheStartRuleWouldDo) {
    day_side(3);
    EXPECT_EQ(press("_dev_blocks_today_report").message,
              "Today, 2026-12-16. It is 10:00.\n\n"
              "Waiting to start: nothing planned for today.\n"
              "Start time: none, so nothing starts by itself today\n"
              "Running now: nothing.\n"
              "In the way right now: nothing\n"
              "What the tick would do this minute: nothing, no start time today.");

    set_clock(10, 15, 0);
    press("_dev_blocks_start_in_a_minute");  // 10:16, the sample plan
    set_planned(config, day(3), blocks_sample());
    set_start_at(config, day(3), json(8), json(30));
    EXPECT_EQ(press("_dev_blocks_today_report").message,
              "Today, 2026-12-16. It is 10:15.\n\n"
              "Waiting to start: 3 blocks, 1 h 30 min: Deep work on the launch video (50 min), then Break (10 min), "
              "then Answer email (30 min)\n"
              "Start time: 10:16, set on this day only\n"
              "Running now: nothing.\n"
              "In the way right now: nothing\n"
              "What the tick would do this minute: nothing yet, due in 1 min.\n\n"
              "Days ahead that start by themselves: 2026-12-19 at 8:30");

    struct Case {
        int h, m;
        bool paused;
        const char* said;
    } cases[] = {
        {10, 18, false, "start them (2 min after the time)"},
        {10, 40, false, "ask first (24 min after the time, more than 10)"},
        {10, 18, true, "wait, since monitoring is paused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        gui::today::BlocksHold hold;
        hold.paused = c.paused;
        day_side(3, hold);
        set_clock(c.h, c.m);
        const QString last = press("_dev_blocks_today_report").message.split('\n').value(6);
        EXPECT_EQ(last, QStringLiteral("What the tick would do this minute: %1.").arg(c.said));
    }
}

TEST_F(CalendarRows, StartingTodaysBlocksGoesThroughTheDaySide) {
    EXPECT_EQ(press("_dev_start_planned_blocks").message,
              "Nothing is planned for today. Put blocks on today's day on the Calendar first.");

    set_planned(config, day(0), blocks_sample());
    const ShownResult& none = press("_dev_start_planned_blocks");  // no day side
    EXPECT_TRUE(none.error);
    EXPECT_EQ(none.message, "They did not start: I run blocks only while the monitor is running.");
    EXPECT_EQ(planned_for(config, day(0)).size(), 3u);

    day_side(3);
    const ShownResult& started = press("_dev_start_planned_blocks");
    EXPECT_FALSE(started.error);
    EXPECT_EQ(started.message, "Started 3 blocks and took them off today's day.");
    EXPECT_TRUE(planned_for(config, day(0)).empty());
}

TEST_F(CalendarRows, ThePreviewUsesTodaysPlanOrTheSample) {
    test::FakeUiPorts ui;
    const auto [sample_notice, sample_ask] = preview_blocks_capsules(ui, &config);
    EXPECT_TRUE(sample_notice.contains("Deep work on the launch video")) << sample_notice.toStdString();
    EXPECT_TRUE(sample_ask.contains("9:00")) << sample_ask.toStdString();
    EXPECT_TRUE(planned_days(config).empty());  // the preview writes nothing
    // Both shown as capsules whose buttons only close them.
    ASSERT_EQ(ui.capsules.size(), 2u);
    const struct {
        QString text, action, secondary;
    } shown[] = {{sample_notice, QStringLiteral("Not now"), QStringLiteral("Stop")},
                 {sample_ask, QStringLiteral("Start now"), QStringLiteral("Not now")}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& [text, options] = ui.capsules[i];
        EXPECT_EQ(text, shown[i].text);
        EXPECT_EQ(options.action_label, shown[i].action);
        EXPECT_EQ(options.secondary_label, shown[i].secondary);
        EXPECT_EQ(options.duration_ms, kPreviewCapsuleMs);
        EXPECT_FALSE(options.on_action);
        EXPECT_FALSE(options.on_secondary);
    }

    set_planned(config, day(0), json::array({json{{"label", "Mine"}, {"minutes", 20}}}));
    set_start_at(config, day(0), json(11), json(45));
    const auto [notice, ask] = preview_blocks_capsules(ui, &config);
    EXPECT_TRUE(notice.contains("Mine")) << notice.toStdString();
    EXPECT_TRUE(ask.contains("11:45")) << ask.toStdString();
    EXPECT_EQ(ui.capsules.size(), 4u);
}

// ---------------------------------------------------------------- tomorrow and the page

TEST_F(CalendarRows, TomorrowMorningPlansTomorrowOnceAndSaysWhenThePageCannotOpen) {
    EXPECT_TRUE(dev->run_handler("_dev_pretend_tomorrow_morning"));
    const DailyMission planned = *missions.mission_for(day(1));
    EXPECT_EQ(planned.main_goal, "Write the calendar changelog and send it to the beta testers");
    EXPECT_EQ(planned.tasks.size(), 3u);
    ASSERT_FALSE(results.shown().empty());
    EXPECT_EQ(results.last().message, "Could not open it: the day page is not built");
    EXPECT_TRUE(results.last().error);

    add_plan_task(missions, day(1), "One of mine");
    EXPECT_TRUE(dev->run_handler("_dev_pretend_tomorrow_morning"));
    EXPECT_EQ(missions.mission_for(day(1))->tasks.size(), 4u);
}

TEST_F(CalendarRows, TheWeekReportReadsThePage) {
    EXPECT_EQ(press("_dev_calendar_report").message, "The Calendar is not built.");

    press("_dev_calendar_sample_fortnight");
    press("_dev_calendar_sample_timed");
    gui::calendar_view::CalendarOptions o;
    o.mission_store = &missions;
    o.goal_store = &goals;
    o.config = &config;
    o.rhythm_store = &rhythm;
    o.reminder_store = &reminders;
    o.clock_engine = [this] { return &engine; };
    auto* page = new gui::calendar_view::CalendarPage(o, window.get());
    page->go_today();

    const QString week = press("_dev_calendar_report").message;
    EXPECT_TRUE(
        week.startsWith("Every week (said once, not on each day)\n"
                        "  [schedule] Deep work, weekdays 9:00 to 12:00\n"
                        "  [reminder] Take a short walk, weekdays 15:00\n"
                        "  Usually your best focus: 9:00 to 11:00\n\n"))
        << week.toStdString();
    EXPECT_TRUE(
        week.contains("Friday, December 18  (planned ahead)\n"
                      "  Mission: Record the launch video's back half\n"
                      "  planned: Write the voiceover\n"
                      "  planned: Capture the catch scene\n"))
        << week.toStdString();
    EXPECT_TRUE(week.contains("Yesterday, Tuesday, December 15\n  done: Reply to the support inbox\n"));
    EXPECT_TRUE(week.contains("  3 h 6 min focused"));
    EXPECT_TRUE(
        week.contains("  Time blocks (planned): Write the voiceover (1 h 30 min), then Lunch (45 min), then "
                      "Capture the catch scene (1 h)"));
    EXPECT_EQ(week.count(QRegularExpression("^\\S", QRegularExpression::MultilineOption)), 1 + 7);

    // In the month view only the selected day's week is told.
    page->set_mode("month");
    page->select(kToday.addDays(8));
    const QString month = press("_dev_calendar_report").message;
    EXPECT_TRUE(month.contains("Thursday, December 24  (planned ahead)\n  Mission: Launch day prep"));
    EXPECT_FALSE(month.contains("December 16"));
    EXPECT_EQ(month.count(QRegularExpression("^\\S", QRegularExpression::MultilineOption)), 1 + 7);
}

// ---------------------------------------------------------------- scroll and wheel

struct ScrollRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    // The window's ports: the dialogs the rows run and the toasts they say.
    test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> window;
    DevTools* dev = nullptr;
    ScrollRows() {
        gui::dashboard::WindowStores st;
        st.mission_store = &missions;
        window = std::make_unique<Dashboard>(ui, orvane::test::bare_frame(), &config, false, st,
                                             orvane::test::placeholder_pages());
        dev = new DevTools(*window);
    }
    ~ScrollRows() override { window.reset(); }

    // Runs `check` on the dialog the press runs through the ports, shown as
    // it would be, then closes it.
    template <class T>
    void with_modal(const char* handler, std::function<void(T&)> check) {
        bool seen = false;
        ui.dialog_with = [&](QDialog& dialog) {
            auto* d = qobject_cast<T*>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            seen = true;
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            check(*d);
            d->done(0);
            return d->result();
        };
        EXPECT_TRUE(dev->run_handler(handler));
        EXPECT_TRUE(seen);
        EXPECT_EQ(ui.dialogs.size(), 1u);
        ui.dialog_with = {};
    }
};

void wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

TEST_F(ScrollRows, TheNineTaskFormShowsEveryRowAndItsConfirmWritesNothing) {
    with_modal<gui::daily_mission::DailyMissionPrompt>(
        "_dev_mission_prompt_many_tasks", [](gui::daily_mission::DailyMissionPrompt& p) {
            QTest::qWait(100);  // laid out as shown
            EXPECT_EQ(p.windowTitle(), "Today's Mission (developer sample)");
            gui::daily_mission::MissionForm* form = p.form();
            EXPECT_EQ(form->current_step(), 1);
            // Every row lies whole inside its list, which has nothing to scroll.
            for (QListWidget* list : {form->task_list(), form->rules_list()}) {
                SCOPED_TRACE(list == form->task_list() ? "tasks" : "rules");
                for (int i = 0; i < list->count(); ++i) {
                    const QRect row = list->visualItemRect(list->item(i));
                    EXPECT_GE(row.top(), 0) << i;
                    EXPECT_LE(row.bottom(), list->viewport()->height()) << i;
                    EXPECT_GE(row.height(), list->sizeHintForRow(i)) << i;
                }
                EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
            }
            EXPECT_EQ(form->task_list()->count(), 9);
            EXPECT_EQ(form->rules_list()->count(), 3);
            form->confirm();
            QCoreApplication::processEvents();
        });
    EXPECT_FALSE(missions.today_mission().has_value());
}

TEST_F(ScrollRows, ThePlaygroundRowRunsItThroughThePortsAndLetsItGo) {
    QPointer<QDialog> shown;
    with_modal<QDialog>("_dev_wheel_guard_playground", [&](QDialog& d) {
        shown = &d;
        EXPECT_NE(d.findChild<QScrollArea*>("wheelPlaygroundScroll"), nullptr);
    });
    EXPECT_TRUE(shown.isNull()) << "closed, the playground is deleted";
}

TEST_F(ScrollRows, TheWheelOverThePlaygroundsControlsScrollsThePageInstead) {
    gui::controls::wheel_guard::install(qApp);
    std::unique_ptr<QDialog> page(make_wheel_playground(window.get()));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* scroll = page->findChild<QScrollArea*>("wheelPlaygroundScroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    auto* combo = page->findChild<QComboBox*>();
    auto* number = page->findChild<QSpinBox*>();
    auto* time = page->findChild<QTimeEdit*>();
    auto* date = page->findChild<QDateEdit*>();
    auto* slider = page->findChild<QSlider*>();
    const auto values = [&] {
        return std::make_tuple(combo->currentIndex(), number->value(), time->time(), date->date(), slider->value());
    };
    const auto before = values();
    EXPECT_EQ(before, std::make_tuple(0, 30, QTime(9, 0), local_now().date(), 5));
    for (QWidget* control : std::initializer_list<QWidget*>{combo, number, time, date, slider}) {
        SCOPED_TRACE(control->metaObject()->className());
        bar->setValue(0);
        scroll->ensureWidgetVisible(control);
        const int at = bar->value();
        wheel(control, -120);
        QCoreApplication::processEvents();
        EXPECT_EQ(values(), before);
        EXPECT_GT(bar->value(), at);
    }

    // An open dropdown's list is not guarded: it scrolls.  (Longer than the
    // playground's, so there is somewhere to scroll to.)
    for (int i = 0; i < 100; ++i) combo->addItem(QStringLiteral("More %1").arg(i));
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_FALSE(gui::controls::wheel_guard::is_guarded(list->viewport()));
    const int list_at = list->verticalScrollBar()->value();
    wheel(list->viewport(), -120);
    QCoreApplication::processEvents();
    EXPECT_GT(list->verticalScrollBar()->value(), list_at);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->hidePopup();
    gui::controls::wheel_guard::uninstall(qApp);
}

TEST_F(ScrollRows, TheSmoothScrollSwitchSaysWhatHoldsIt) {
    namespace smooth = gui::controls::smooth_scroll;
    const bool was_reduced = gui::theme::motion::reduce_motion_enabled();
    struct Case {
        bool start_on;
        bool reduced;
        const char* said;
        bool active_after;
    } cases[] = {
        {true, false, kSmoothOff, false},
        {false, false, kSmoothOn, true},
        {false, true, kSmoothHeld, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        smooth::set_enabled(c.start_on);
        gui::theme::motion::set_reduce_motion(c.reduced);
        EXPECT_TRUE(dev->run_handler("_dev_toggle_smooth_scroll"));
        EXPECT_EQ(smooth::is_enabled(), !c.start_on);
        EXPECT_EQ(smooth::active(), c.active_after);
        ASSERT_FALSE(ui.toasts.empty());
        EXPECT_EQ(ui.toasts.back(), std::make_pair(std::string("info"), std::string(c.said)));
    }
    EXPECT_EQ(ui.toasts.size(), std::size(cases));
    gui::theme::motion::set_reduce_motion(was_reduced);
    smooth::set_enabled(true);
}

}  // namespace
