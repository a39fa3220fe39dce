// Calendar day summaries on Berlin's clock with a fixed today and now
// (Friday 27 March 2026, 10:00, two days before the clocks go forward):
// the words for times and days, chips and timed items from schedules and
// rule windows, reminders and alarms on the days around today, past days
// read from the task log (read once per call), goals and steps, rhythm
// lines and the states of time blocks.  The task log, the goals and the
// rhythm report come from in-memory fakes of their readers.
#include <gtest/gtest.h>

#include <QLocale>
#include <map>

#include "core/app_names.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/day_plans.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"
#include "data/planning_time.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "fakes/test_util.h"
#include "planning/calendar_days.h"

namespace orvane::planning {
namespace {

using test::local_epoch;

class FakeTaskLog : public TaskLogReader {
public:
    std::vector<json> entries() const override {
        ++reads;
        return rows;
    }
    std::vector<json> rows;
    mutable int reads = 0;
};

class FakeGoals : public GoalReader {
public:
    std::vector<json> all() const override { return goals; }
    std::vector<json> goals;
};

json goal(const std::string& id, const std::string& title, const std::string& target = {},
          const std::string& parent = {}, const std::string& status = "active") {
    json g{{"id", id}, {"title", title}, {"status", status}, {"target_date", target}};
    g["parent_id"] = parent.empty() ? json() : json(parent);
    return g;
}

Task task(const std::string& id, const std::string& title, const std::string& status = "pending",
          const std::string& goal_id = {}) {
    Task t;
    t.id = id;
    t.title = title;
    t.status = status;
    t.goal_id = goal_id;
    return t;
}

// (kind, id, start, state, repeat) of each item: what a test compares.
using Row = std::tuple<std::string, std::string, int, std::string, std::string>;
std::vector<Row> rows_of(const std::vector<DayItem>& items) {
    std::vector<Row> out;
    for (const DayItem& i : items) out.emplace_back(i.kind, i.id, i.start, i.state, i.repeat);
    return out;
}

std::vector<std::string> texts(const std::vector<DayChip>& chips) {
    std::vector<std::string> out;
    for (const DayChip& c : chips) out.push_back(c.text);
    return out;
}

class CalendarDays : public ::testing::Test {
protected:
    CalendarDays() : scoped_(clk_) { clk_.set(local_epoch(2026, 3, 27, 10, 0)); }

    DaySources sources() {
        DaySources s;
        s.today = today;
        s.now = QDateTime(QDate(2026, 3, 27), QTime(10, 0));
        s.mission_store = &missions;
        s.task_log = &log;
        s.goal_store = &goals;
        s.config = &config;
        s.reminder_store = &reminders;
        s.alarms = &alarms;
        return s;
    }
    DaySummary day(const std::string& d) { return summarize_day(d, sources()); }
    // Reminders exactly as given (restore keeps every field).
    void put_reminders(std::vector<json> records) { ASSERT_EQ(reminders.restore(records), records.size()); }

    test::BerlinTime berlin_;
    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    MissionStore missions{dir_.file("data/missions.json")};
    ReminderStore reminders{dir_.file("data/reminders.json")};
    ConfigManager config{dir_.file("config.json"), json::object()};
    FakeTaskLog log;
    FakeGoals goals;
    json alarms = json::array();
    const std::string today = "2026-03-27", yesterday = "2026-03-26", saturday = "2026-03-28",
                      sunday = "2026-03-29", monday = "2026-03-30";
};

TEST(CalendarWords, TimesDaysAndLengths) {
    struct ClockCase {
        json raw;
        std::string text;
        int minute;
    } clocks[] = {
        {"09:00", "9:00", 540},   {" 9:30 ", "9:30", 570}, {"24:00", "24:00", 1440}, {"00:05", "0:05", 5},
        {"25:00", "", -1},        {"9:00:00", "", -1},     {"abc", "", -1},          {"9:60", "", -1},
        {"9", "", -1},            {":30", "", -1},         {900, "", -1},            {json(), "", -1},
    };
    for (const auto& c : clocks) {
        EXPECT_EQ(clock(c.raw), c.text) << c.raw.dump();
        EXPECT_EQ(clock_minute(c.raw), c.minute) << c.raw.dump();
    }

    struct DaysCase {
        json days;
        const char* text;
    } days[] = {
        {{0, 1, 2, 3, 4}, "weekdays"},
        {{"sat", "Sunday"}, "weekends"},
        {{"monday", "thursday"}, "Mondays and Thursdays"},
        {{7}, "Mondays"},
        {{-1}, "Sundays"},
        {{0, 2, 4}, "Mondays, Wednesdays and Fridays"},
        {{0, 1, 2, 3, 4, 5, 6}, "every day"},
        {{"", "xyz", true}, ""},
        {json::array(), ""},
        {"monday", ""},
    };
    for (const auto& c : days) EXPECT_EQ(days_text(c.days), c.text) << c.days.dump();
    EXPECT_EQ(reminder_repeat_text("daily"), "every day");
    EXPECT_EQ(reminder_repeat_text("days:mon,tue,wed,thu,fri"), "weekdays");
    EXPECT_EQ(reminder_repeat_text(""), "");
    EXPECT_EQ(reminder_repeat_text("weekly"), "");

    EXPECT_EQ(minutes_text(125), "2 h 5 min focused");
    EXPECT_EQ(minutes_text(120), "2 h focused");
    EXPECT_EQ(minutes_text(40), "40 min focused");
    EXPECT_EQ(minutes_text(0), "");
    EXPECT_EQ(minutes_clock(545), "9:05");
    EXPECT_EQ(minutes_clock(-1), "");

    DayItem item;
    EXPECT_EQ(item.time_text(), "");
    item.start = 540;
    EXPECT_EQ(item.time_text(), "9:00");
    item.end = 540;
    EXPECT_EQ(item.time_text(), "9:00");
    item.end = 1020;
    EXPECT_EQ(item.time_text(), "9:00 to 17:00");
}

TEST(CalendarWords, HeadingsWeeksAndMonths) {
    const std::string today = "2026-03-27";
    EXPECT_EQ(day_heading(today, today), "Today");
    EXPECT_EQ(day_heading(today, today, true), "Today, Friday, March 27");
    EXPECT_EQ(day_heading("2026-03-28", today), "Tomorrow");
    EXPECT_EQ(day_heading("2026-03-26", today), "Yesterday");
    EXPECT_EQ(day_heading("2026-03-29", today), "Sunday, March 29");
    EXPECT_EQ(day_heading("2026-09-23", today, true), "Wednesday, September 23");

    struct Shift {
        int y, m, delta, want_y, want_m;
    } shifts[] = {{2026, 1, -1, 2025, 12}, {2026, 12, 1, 2027, 1}, {2026, 3, -27, 2023, 12}, {2026, 3, 0, 2026, 3}};
    for (const auto& s : shifts)
        EXPECT_EQ(shift_month(s.y, s.m, s.delta), std::make_pair(s.want_y, s.want_m)) << s.y << "-" << s.m << s.delta;

    // June 2026 begins on a Monday: its grid starts on the 1st.
    const auto june = month_grid(2026, 6);
    ASSERT_EQ(june.size(), 6u);
    EXPECT_EQ(june[0][0], "2026-06-01");
    EXPECT_EQ(june[5][6], "2026-07-12");
    // March 2026 begins on a Sunday: the grid starts the Monday before.
    EXPECT_EQ(month_grid(2026, 3)[0][0], "2026-02-23");
    const auto week = week_of("2026-03-29");
    EXPECT_EQ(week.front(), "2026-03-23");
    EXPECT_EQ(week.back(), "2026-03-29");
}

TEST_F(CalendarDays, EnglishWordsUnderAGermanLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().dayName(1).toStdString(), "Montag");
    config.set({"schedules"}, json::array({{{"name", "Gym"}, {"days", {"monday", "thursday"}},
                                            {"start_time", "18:00"}, {"end_time", "19:30"}}}));
    alarms = json::array({{{"id", "a1"}, {"label", ""}, {"hh", 19}, {"mm", 5}, {"repeat", true}, {"enabled", true}}});
    RhythmReport report;
    report.has_enough_data = true;
    report.peak_focus_hours = {9, 10};
    report.best_weekday = "Monday";
    DaySources src = sources();
    src.rhythm_report = &report;
    const DaySummary s = summarize_day(monday, src);

    EXPECT_EQ(day_heading(monday, today, true), "Monday, March 30");
    EXPECT_EQ(day_heading(today, today, true), "Today, Friday, March 27");
    EXPECT_EQ(texts(s.chips), (std::vector<std::string>{"Gym 18:00 to 19:30"}));
    EXPECT_EQ(s.rhythm, (std::vector<std::string>{"Usually your best focus: 9:00 to 11:00",
                                                  "Mondays are usually your best day"}));
    ASSERT_EQ(s.timed.size(), 2u);
    EXPECT_EQ(s.timed[0].repeat, "Mondays and Thursdays");
    EXPECT_EQ(s.timed[0].time_text(), "18:00 to 19:30");
    EXPECT_EQ(s.timed[1].text, "Alarm");
    EXPECT_EQ(s.timed[1].repeat, "every day");
    EXPECT_EQ(s.timed[1].time_text(), "19:05");
    EXPECT_EQ(minutes_text(95), "1 h 35 min focused");
    QLocale::setDefault(before);
}

TEST_F(CalendarDays, Schedules) {
    config.set({"schedules"},
               json::array({
                   {{"name", "Deep   work"}, {"days", {"monday", " Friday "}}, {"start_time", "09:00"},
                    {"end_time", "12:00"}},
                   {{"name", "Off"}, {"enabled", false}, {"days", {"friday"}}},
                   {{"name", "Nowhere"}, {"days", json::array()}},
                   {{"id", "s9"}, {"name", ""}, {"days", {"friday"}}, {"start_time", "bad"}},
                   "not a schedule",
               }));
    const DaySummary s = day(today);
    EXPECT_EQ(texts(s.chips), (std::vector<std::string>{"Deep work 9:00 to 12:00", "Schedule"}));
    EXPECT_EQ(rows_of(s.timed), (std::vector<Row>{{"schedule", "schedule-0", 540, "coming", "Mondays and Fridays"},
                                                  {"schedule", "s9", -1, "coming", "Fridays"}}));
    EXPECT_TRUE(day(saturday).chips.empty());
    const auto weekly = weekly_items(rule_config(config), &reminders, alarms);
    EXPECT_EQ(rows_of(weekly), rows_of(s.timed));  // "Nowhere" is in no week
}

TEST_F(CalendarDays, RuleWindows) {
    const json weekdays = {"monday", "tuesday", "wednesday", "thursday", "friday"};
    config.set({"apps"}, json{{"blocked", {"Steam.exe", "discord", " "}},
                              {"block_windows",
                               {{"Steam.exe", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", weekdays}}}}},
                              {"moderated", {"slack"}},
                              {"moderate_windows", "not a mapping"}});
    config.set({"websites"}, json{{"blocked", {"news.example"}},
                                  {"block_windows",
                                   {{"news.example", {{"enabled", true}, {"on", monday}, {"start", "08:00"}, {"end", "10:00"}}}}}});
    config.set({"categories"}, json{{"blocked", {"video_games", "board_games"}},
                                    {"block_windows",
                                     {{"video_games", {{"enabled", true}, {"on", "soon"}}},
                                      {"board_games", {{"enabled", true}, {"days", {"monday", "funday"}}}}}}});
    const std::string steam = app_names::shown_name("Steam.exe") + " blocked";

    struct Case {
        std::string day;
        std::vector<std::string> chips;
        std::vector<bool> once;
    } cases[] = {
        {today, {steam + " 9:00 to 17:00"}, {false}},
        {monday, {steam + " 9:00 to 17:00", "news.example blocked 8:00 to 10:00", "Board games blocked"}, {false, true, false}},
        {saturday, {}, {}},
        {yesterday, {steam + " 9:00 to 17:00"}, {false}},  // a day gone by keeps its chips
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const DaySummary s = day(c.day);
        EXPECT_EQ(texts(s.chips), c.chips);
        std::vector<bool> once;
        for (const DayChip& chip : s.chips) once.push_back(chip.once);
        EXPECT_EQ(once, c.once);
        EXPECT_EQ(s.once_chips().size(), static_cast<std::size_t>(std::count(once.begin(), once.end(), true)));
    }
    // Items: none for a day gone by; a pinned window repeats in no words.
    EXPECT_TRUE(day(yesterday).timed.empty());
    EXPECT_EQ(rows_of(day(monday).timed), (std::vector<Row>{{"rule", "websites:news.example", 480, "coming", ""},
                                                           {"rule", "apps:Steam.exe", 540, "coming", "weekdays"},
                                                           {"rule", "categories:board_games", -1, "coming", "Mondays"}}));
    EXPECT_EQ(day(monday).one_offs().size(), 1u);
    EXPECT_EQ(rows_of(weekly_items(rule_config(config), nullptr, alarms)),
              (std::vector<Row>{{"rule", "apps:Steam.exe", 540, "coming", "weekdays"},
                                {"rule", "categories:board_games", -1, "coming", "Mondays"}}));
    EXPECT_FALSE(window_runs_on(json{{"start", "09:00"}}, today));  // not switched on
    EXPECT_TRUE(window_runs_on(json{{"enabled", true}}, today));    // every day
}

TEST_F(CalendarDays, RemindersAroundToday) {
    const std::string weekdays = "days:mon,tue,wed,thu,fri";
    put_reminders({
        // Fired yesterday at 9:05, though it was set for two days earlier.
        {{"id", "fired"}, {"content", "Pills"}, {"fire_at", local_epoch(2026, 3, 24, 8, 0)}, {"status", "fired"},
         {"fired_at", local_epoch(2026, 3, 26, 9, 5)}},
        // Daily, set three days ago at 8:00, went by while the program was closed.
        {{"id", "daily"}, {"content", " Water \n plants"}, {"fire_at", local_epoch(2026, 3, 24, 8, 0)},
         {"repeat", "daily"}, {"status", "pending"}},
        // Daily, 11:00 each day from today on.
        {{"id", "later"}, {"content", "Walk"}, {"fire_at", local_epoch(2026, 3, 27, 11, 0)}, {"repeat", "daily"},
         {"status", "pending"}},
        // Put away before its day, tomorrow.
        {{"id", "dismissed"}, {"content", "Party"}, {"fire_at", local_epoch(2026, 3, 28, 18, 0)},
         {"status", "dismissed"}},
        // Weekdays from Monday, across the change of the clocks.
        {{"id", "standup"}, {"content", "Stand-up"}, {"fire_at", local_epoch(2026, 3, 30, 9, 0)}, {"repeat", weekdays},
         {"status", "pending"}},
        // Snoozed to 10:30 today.
        {{"id", "snoozed"}, {"content", "Call back"}, {"fire_at", local_epoch(2026, 3, 27, 9, 30)},
         {"status", "snoozed"}, {"snoozed_until", local_epoch(2026, 3, 27, 10, 30)}},
        {{"id", "blank"}, {"content", "   "}, {"fire_at", local_epoch(2026, 3, 27, 12, 0)}, {"status", "pending"}},
    });
    std::map<std::string, std::vector<Row>> want = {
        {"2026-03-24", {{"reminder", "daily", 480, "waiting", "every day"}}},
        {"2026-03-25", {}},
        {yesterday, {{"reminder", "fired", 545, "went_off", ""}}},
        {today,
         {{"reminder", "daily", 480, "waiting", "every day"},
          {"reminder", "snoozed", 630, "snoozed", ""},
          {"reminder", "later", 660, "coming", "every day"}}},
        {saturday, {{"reminder", "daily", 480, "coming", "every day"}, {"reminder", "later", 660, "coming", "every day"}}},
        {sunday, {{"reminder", "daily", 480, "coming", "every day"}, {"reminder", "later", 660, "coming", "every day"}}},
        {monday,
         {{"reminder", "daily", 480, "coming", "every day"},
          {"reminder", "standup", 540, "coming", "weekdays"},
          {"reminder", "later", 660, "coming", "every day"}}},
    };
    std::vector<std::string> days;
    for (const auto& [d, rows] : want) days.push_back(d);
    const auto summaries = summarize_days(days, sources());
    for (const DaySummary& s : summaries) EXPECT_EQ(rows_of(s.timed), want[s.date]) << s.date;
    EXPECT_EQ(summaries[2].timed[0].text, "Pills");
    EXPECT_EQ(summaries[3].timed[0].text, "Water plants");
    // The weekly list: each repeating reminder once, at its time of day.
    EXPECT_EQ(rows_of(weekly_items(json::object(), &reminders, alarms)),
              (std::vector<Row>{{"reminder", "daily", 480, "coming", "every day"},
                                {"reminder", "standup", 540, "coming", "weekdays"},
                                {"reminder", "later", 660, "coming", "every day"}}));
    EXPECT_TRUE(reminder_items(nullptr, today, *sources().now).empty());
}

TEST_F(CalendarDays, AlarmsAndTheOrderAtOneTime) {
    alarms = json::array({
        {{"id", "rang"}, {"label", "  Early  bird "}, {"hh", 6}, {"mm", 30}, {"repeat", false}, {"enabled", false},
         {"last_fired", "2026-03-26 06:30"}, {"on", yesterday}},
        {{"id", "missed"}, {"label", ""}, {"hh", 7}, {"mm", 0}, {"repeat", false}, {"enabled", true},
         {"last_fired", ""}, {"on", today}},
        {{"id", "daily"}, {"label", "Wake"}, {"hh", 8}, {"mm", 0}, {"repeat", true}, {"enabled", true},
         {"last_fired", ""}},
        "not an alarm",
    });
    EXPECT_EQ(rows_of(day(yesterday).timed), (std::vector<Row>{{"alarm", "rang", 390, "went_off", ""}}));
    EXPECT_EQ(day(yesterday).timed[0].text, "Early bird");
    EXPECT_EQ(rows_of(day(today).timed), (std::vector<Row>{{"alarm", "missed", 420, "missed", ""},
                                                          {"alarm", "daily", 480, "passed", "every day"}}));
    EXPECT_EQ(day(today).timed[0].text, "Alarm");
    EXPECT_EQ(rows_of(day(saturday).timed), (std::vector<Row>{{"alarm", "daily", 480, "coming", "every day"}}));

    auto item = [](const char* kind, const char* text, int start) {
        DayItem i;
        i.kind = kind;
        i.text = text;
        i.start = start;
        return i;
    };
    const auto sorted = sort_timed({item("rule", "a", 540), item("other", "a", 540), item("schedule", "a", 540),
                                    item("reminder", "b", 540), item("reminder", "A", 540), item("alarm", "z", 540),
                                    item("alarm", "late", -1), item("rule", "early", 60)});
    std::vector<std::pair<std::string, std::string>> order;
    for (const DayItem& i : sorted) order.emplace_back(i.kind, i.text);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::string>>{{"rule", "early"},
                                                                       {"alarm", "z"},
                                                                       {"reminder", "A"},
                                                                       {"reminder", "b"},
                                                                       {"schedule", "a"},
                                                                       {"rule", "a"},
                                                                       {"other", "a"},
                                                                       {"alarm", "late"}}));
}

TEST_F(CalendarDays, TasksPastTodayAndAhead) {
    DailyMission past;
    past.date = yesterday;
    past.main_goal = "  Ship  ";
    past.tasks = {task("t1", "Write", "completed", "g-step"), task("t2", "Review"),
                  task("t4", "Added after the log", "completed")};
    missions.set_mission(past);
    log.rows = {
        {{"id", "t1"}, {"title", "Write"}, {"date", yesterday}, {"state", "done"}},
        {{"id", "t2"}, {"title", "Review"}, {"date", yesterday}, {"state", "open"}},
        {{"id", "t3"}, {"title", "Removed"}, {"date", yesterday}, {"state", "removed"}},
        {{"id", "t5"}, {"title", "Only in the log"}, {"date", yesterday}, {"state", "skipped"}},
        {{"id", "old"}, {"title", "Long ago"}, {"date", "2026-01-02"}, {"state", "done"}},
    };
    goals.goals = {goal("g-step", "Step", yesterday, "g-parent"), goal("g-parent", "Launch")};
    DailyMission now;
    now.date = today;
    now.tasks = {task("a", "Open one"), task("b", "Skipped one", "skipped"), task("c", "Done one", "Done"),
                 task("d", "   ")};
    missions.set_mission(now);
    DailyMission ahead;
    ahead.date = monday;
    ahead.created_at = local_epoch(2026, 3, 25, 20, 0);
    ahead.tasks = {task("e", "Later", "pending")};
    missions.set_mission(ahead);

    const auto summaries = summarize_days({yesterday, today, monday}, sources());
    EXPECT_EQ(log.reads, 1);
    auto states = [](const DaySummary& s) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const DayTask& t : s.tasks) out.emplace_back(t.id, t.state);
        return out;
    };
    using States = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(states(summaries[0]), (States{{"t1", "done"}, {"t2", "not_done"}, {"t5", "not_done"}, {"t4", "done"}}));
    EXPECT_EQ(states(summaries[1]), (States{{"a", "open"}, {"b", "not_done"}, {"c", "done"}}));
    EXPECT_EQ(states(summaries[2]), (States{{"e", "planned"}}));
    // The log's row takes its goal from the day's record, and the step goal
    // itself is not listed again among the day's goals.
    EXPECT_EQ(summaries[0].tasks[0].goal_id, "g-step");
    EXPECT_EQ(summaries[0].tasks[0].goal_title, "Launch");
    EXPECT_TRUE(summaries[0].goals.empty());
    EXPECT_EQ(summaries[0].mission, "Ship");
    EXPECT_EQ(summaries[0].done_count(), 2);
    EXPECT_TRUE(summaries[0].has_plan());
    EXPECT_TRUE(summaries[0].is_past);
    EXPECT_TRUE(summaries[1].is_today);
    EXPECT_TRUE(summaries[2].is_future);
    EXPECT_TRUE(summaries[2].planned_ahead);
    EXPECT_FALSE(summaries[1].planned_ahead);
    EXPECT_EQ(summaries[2].weekday(), 0);

    // Without a log a day gone by shows its record's tasks.
    DaySources no_log = sources();
    no_log.task_log = nullptr;
    EXPECT_EQ(states(summarize_day(yesterday, no_log)), (States{{"t1", "done"}, {"t2", "not_done"}, {"t4", "done"}}));

    // A whole month grid reads the log once.
    std::vector<std::string> grid;
    for (const auto& week : month_grid(2026, 3))
        for (const std::string& d : week) grid.push_back(d);
    log.reads = 0;
    EXPECT_EQ(summarize_days(grid, sources()).size(), 42u);
    EXPECT_EQ(log.reads, 1);
}

TEST_F(CalendarDays, GoalsDueAndStepsOnADay) {
    goals.goals = {goal("p", "Run a marathon"),
                   goal("s", "Run 10 km", monday, "p"),
                   goal("done", "Book the race", monday, "", "completed"),
                   goal("open", "buy shoes", monday + "T08:00:00", "p"),
                   goal("other", "Not this day", "2026-03-31")};
    DailyMission m;
    m.date = monday;
    m.tasks = {task("t", "Run 10 km", "pending", "s")};
    missions.set_mission(m);
    const DaySummary s = day(monday);
    ASSERT_EQ(s.tasks.size(), 1u);
    EXPECT_EQ(s.tasks[0].goal_title, "Run a marathon");
    ASSERT_EQ(s.goals.size(), 2u);
    EXPECT_EQ(s.goals[0], (DayGoal{"open", "buy shoes", false, "Run a marathon"}));
    EXPECT_EQ(s.goals[1], (DayGoal{"done", "Book the race", true, ""}));
    EXPECT_TRUE(goals_on(nullptr, monday).empty());
}

TEST_F(CalendarDays, RhythmLines) {
    RhythmReport report;
    report.has_enough_data = true;
    report.peak_focus_hours = {23};
    report.best_weekday = "Friday";
    DaySources src = sources();
    src.rhythm_report = &report;
    const auto s = summarize_days({yesterday, today, saturday}, src);
    EXPECT_TRUE(s[0].rhythm.empty());
    EXPECT_EQ(s[0].best_day, "");
    EXPECT_EQ(s[1].rhythm, (std::vector<std::string>{"Usually your best focus: 23:00 to 24:00",
                                                     "Fridays are usually your best day"}));
    EXPECT_EQ(s[1].best_day, "Fridays are usually your best day");
    EXPECT_EQ(s[2].rhythm, (std::vector<std::string>{"Usually your best focus: 23:00 to 24:00"}));

    report.has_enough_data = false;
    const DaySummary thin = summarize_day(today, src);
    EXPECT_TRUE(thin.rhythm.empty());
    EXPECT_EQ(thin.best_day, "");
    EXPECT_EQ(focus_line(nullptr), "");
}

TEST_F(CalendarDays, NowOnAnotherDateCountsOnToday) {
    put_reminders({{{"id", "r"}, {"content", "Nine"}, {"fire_at", local_epoch(2026, 3, 27, 9, 0)}, {"status", "pending"}}});
    struct Case {
        QDateTime now;
        const char* state;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 20), QTime(8, 0)), "coming"},
        {QDateTime(QDate(2026, 4, 3), QTime(9, 30)), "waiting"},
    };
    for (const auto& c : cases) {
        DaySources src = sources();
        src.now = c.now;
        const DaySummary s = summarize_day(today, src);
        ASSERT_EQ(s.timed.size(), 1u);
        EXPECT_EQ(s.timed[0].state, c.state) << c.now.toString().toStdString();
    }
}

TEST_F(CalendarDays, TimeBlockStates) {
    const json planned_blocks = json::array({{{"label", "Write"}, {"minutes", 50.0}}});
    const json running_blocks = json::array({{{"label", "Running"}, {"minutes", 25.0}}});
    config.set({"state", "tb_planned"}, json{{yesterday, planned_blocks}, {today, planned_blocks}, {monday, planned_blocks}});
    config.set({"state", "tb_start_at"}, json{{monday, "07:30"}});
    config.set({"state", "tb_active"}, true);
    config.set({"state", "tb_date"}, today);
    config.set({"state", "tb_blocks"}, running_blocks);

    struct Case {
        std::string day;
        json blocks;
        const char* state;
        const char* start;
    } cases[] = {
        {yesterday, planned_blocks, "not_started", ""},
        {today, running_blocks, "running", ""},
        {monday, planned_blocks, "planned", "07:30"},
        {saturday, json::array(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const DaySummary s = day(c.day);
        EXPECT_EQ(s.blocks, c.blocks);
        EXPECT_EQ(s.blocks_state, c.state);
        EXPECT_EQ(s.blocks_start, c.start);
    }
    // A plan run on a day and nothing planned there: "ran".
    config.set({"state", "tb_active"}, false);
    config.set({"state", "tb_date"}, yesterday);
    config.set({"state", "tb_planned"}, json::object());
    const DaySummary ran = day(yesterday);
    EXPECT_EQ(ran.blocks, running_blocks);
    EXPECT_EQ(ran.blocks_state, "ran");
    EXPECT_EQ(blocks_on(nullptr, today), std::make_pair(json::array(), std::string()));
}

TEST_F(CalendarDays, NothingToReadGivesAnEmptyDay) {
    DaySources bare;
    bare.today = today;
    bare.now = QDateTime(QDate(2026, 3, 27), QTime(10, 0));
    const DaySummary s = summarize_day(today, bare);
    EXPECT_TRUE(s.is_today);
    EXPECT_FALSE(s.has_plan());
    EXPECT_TRUE(s.tasks.empty() && s.goals.empty() && s.chips.empty() && s.timed.empty() && s.rhythm.empty());
    EXPECT_EQ(s.focused_minutes, 0);
    EXPECT_EQ(s.blocks_state, "");
    EXPECT_THROW(summarize_day("not a day", bare), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::planning
