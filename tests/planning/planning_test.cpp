// The planning engine over real stores (plan_rig.h): the words every
// planning sentence is built with, normalize's refusals, reading days, the
// dry run's table of outcomes, the all-or-nothing write with a write made
// to fail at each position, and the undo that leaves alone what the person
// changed since.
#include <QDate>
#include <map>

#include "planning/plan_rig.h"

namespace orvane::planning {
namespace {

using test::kMarker;

QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(PlanningWords, NumbersDaysSpansAndQuotes) {
    const QDate today = d(2026, 9, 29);  // a Tuesday
    EXPECT_EQ(number_word(0), "no");
    EXPECT_EQ(number_word(12), "twelve");
    EXPECT_EQ(number_word(13), "13");
    EXPECT_EQ(plural(1, "task"), "one task");
    EXPECT_EQ(plural(3, "time block"), "three time blocks");
    EXPECT_EQ(plural(0, "task"), "no tasks");

    struct DayCase {
        QDate day;
        bool capital;
        std::string words;
    } days[] = {
        {today, false, "today"},
        {today, true, "Today"},
        {today.addDays(1), true, "Tomorrow"},
        {today.addDays(2), false, "Thursday"},
        {today.addDays(6), false, "Monday"},
        {today.addDays(7), false, "Tuesday, October 6"},
        {today.addDays(-1), false, "Monday, September 28"},
    };
    for (const auto& c : days) EXPECT_EQ(day_word(c.day, today, c.capital), c.words) << c.words;

    struct SpanCase {
        std::vector<int> ahead;
        std::string words;
    } spans[] = {
        {{}, ""},
        {{1}, "tomorrow"},
        {{2, 3, 4}, "Thursday to Saturday"},
        {{2, 4}, "Thursday and Saturday"},
        {{4, 2, 2, 6}, "Thursday, Saturday and Monday"},
        {{1, 3, 5, 9, 12}, "5 days, tomorrow to Sunday, October 11"},
        {{3, 3}, "Friday"},
    };
    for (const auto& c : spans) {
        std::vector<QDate> list;
        for (int a : c.ahead) list.push_back(today.addDays(a));
        EXPECT_EQ(span_words(list, today), c.words) << c.words;
    }

    EXPECT_EQ(join_words({}), "");
    EXPECT_EQ(join_words({"a", "b", "c"}), "a, b and c");
    EXPECT_EQ(minute_key("9:05"), 545);
    EXPECT_EQ(clock_words(9, 5), "9:05");

    // Quoted at 60: cut at a word, never on a comma or a lone letter.
    const std::string mission = "Finish the quarterly report, then walk the dog and a bit more of it, please";
    EXPECT_EQ(quote(mission), "\u201cFinish the quarterly report, then walk the dog and a bit\u2026\u201d");
    EXPECT_EQ(quote("short words"), "\u201cshort words\u201d");
    EXPECT_EQ(cut_at_word("what is round, and a", 19), "what is round, and");
    EXPECT_EQ(cut_at_word("plan the day, a walk later", 16), "plan the day");
    EXPECT_EQ(cut_at_word("what is round", 10), "what is");
    EXPECT_EQ(cut_at_word("Supercalifragilisticexpialidocious", 10), "Supercalif");
    EXPECT_EQ(quote(std::string(70, 'x')), "\u201c" + std::string(59, 'x') + "\u2026\u201d");
}

TEST(PlanningNormalize, CheckedFormsAndRefusals) {
    struct Case {
        json raw;
        json want;          // the checked form, or null
        std::string error;  // the refusal, when want is null
    } cases[] = {
        {json{{"type", " ADD_TASK "}, {"date", "2026-10-01"}, {"title", "  Call   the  bank "}},
         json{{"kind", "add_task"}, {"date", "2026-10-01"}, {"title", "Call the bank"}}, ""},
        {json{{"kind", "add_alarm"}, {"at", "2026-10-01 07:30"}},
         json{{"kind", "add_alarm"}, {"date", "2026-10-01"}, {"time", "7:30"}, {"label", "Alarm"}}, ""},
        {json{{"kind", "add_alarm"}, {"at", "2026-10-01"}, {"label", "Up"}},
         json{{"kind", "add_alarm"}, {"date", "2026-10-01"}, {"time", "0:00"}, {"label", "Up"}}, ""},
        {json{{"kind", "add_reminder"}, {"date", "2026-10-01"}, {"time", "14:30:59"}, {"text", "Zebra"}, {"repeat", "every day"}},
         json{{"kind", "add_reminder"}, {"date", "2026-10-01"}, {"time", "14:30"}, {"text", "Zebra"}, {"repeat", "daily"}}, ""},
        {json{{"kind", "add_reminder"}, {"at", "2026-10-01T09:00"}, {"content", "Zebra"}, {"repeat", "never"}},
         json{{"kind", "add_reminder"}, {"date", "2026-10-01"}, {"time", "9:00"}, {"text", "Zebra"}, {"repeat", "once"}}, ""},
        {json{{"kind", "add_reminder"}, {"at", "2026-10-01T09:00"}, {"text", "Zebra"}, {"repeat", "weekly"}}, nullptr,
         "repeat can be once, daily or weekdays, not \u201cweekly\u201d."},
        {json{{"kind", "add_alarm"}, {"at", "2026-10-01T09:00Z"}}, nullptr,
         "at is the person's own local time, with no time zone on it, like 2026-09-29T09:00."},
        {json{{"kind", "add_alarm"}, {"at", "2026-10-01T09:00+02:00"}}, nullptr,
         "at is the person's own local time, with no time zone on it, like 2026-09-29T09:00."},
        {json{{"kind", "add_alarm"}, {"at", "soon"}}, nullptr,
         "at has to be a local date and time like 2026-09-29T09:00, and \u201csoon\u201d is not one Orvane can read."},
        {json{{"kind", "add_alarm"}, {"date", "2026-10-01"}, {"time", "25:00"}}, nullptr,
         "\u201c25:00\u201d is not a time Orvane can read. Use 24 hour time, like 14:30."},
        {json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", "Zebra \u2014 day"}},
         json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", "Zebra - day"}}, ""},
        {json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", "Zebra"}, {"why", ""}},
         json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", "Zebra"}, {"why", ""}}, ""},
        {json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", std::string(300, 'z')}},
         json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", std::string(300, 'z')}}, ""},
        {json{{"kind", "set_mission"}, {"date", "2026-10-01"}, {"mission", std::string(301, 'z')}}, nullptr,
         "The mission is 301 characters long. Orvane keeps it to 300."},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", json::array()}},
         json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", json::array()}}, ""},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"},
              {"blocks", json::array({json{{"label", "A"}, {"minutes", 2.5}}, json{{"title", "B"}, {"minutes", "3.5"}}})}},
         json{{"kind", "set_blocks"}, {"date", "2026-10-01"},
              {"blocks", json::array({json{{"label", "A"}, {"minutes", 2}}, json{{"label", "B"}, {"minutes", 4}}})}}, ""},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"},
              {"blocks", json::array({json{{"label", "A"}, {"minutes", 480}}, json{{"label", "B"}, {"minutes", 480}},
                                      json{{"label", "C"}, {"minutes", 480}}})}}, nullptr,
         "Those time blocks add up to more than 16 hours in one day."},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", json::array({json{{"label", "Zebra"}, {"minutes", 500.7}}})}},
         nullptr, "One time block can be at most 480 minutes, and \u201cZebra\u201d asks for 500."},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", json::array({json{{"label", "A"}, {"minutes", "nan"}}})}},
         nullptr, "Each time block needs a label and some minutes."},
        {json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", json::object()}}, nullptr,
         "blocks has to be a list of {label, minutes}. An empty list takes the day's time blocks off."},
        {json{{"kind", "remove_task"}, {"date", "2026-10-01"}}, nullptr,
         "To take a task off a day Orvane needs its task_id (from get_days) or its exact words."},
        {json{{"kind", "put_step"}, {"date", "2026-10-01"}, {"step", "Zebra"}}, nullptr,
         "A step needs the goal_id it belongs to (from get_planning_brief) and some words."},
        {json{{"kind", "block_site"}}, nullptr,
         "\u201cblock_site\u201d is not a change Orvane makes. It makes these: set_mission, add_task, remove_task, "
         "add_reminder, add_alarm, set_blocks, put_step. Settings, blocking and schedules are not part of planning."},
        {json::array(), nullptr, "Each change has to be an object with a kind."},
        {json{{"kind", "add_task"}, {"date", "tomorrow"}, {"title", "Zebra"}}, nullptr,
         "date has to be a date like 2026-09-29, and \u201ctomorrow\u201d is not one Orvane can read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dump(c.raw, -1, false).substr(0, 120));
        if (!c.want.is_null()) {
            EXPECT_EQ(normalize(c.raw), c.want);
            continue;
        }
        try {
            normalize(c.raw);
            ADD_FAILURE() << "accepted";
        } catch (const PlanningError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // Blocks of 480 each pass one at a time.
    }
    EXPECT_NO_THROW(normalize(json{{"kind", "set_blocks"}, {"date", "2026-10-01"},
                                   {"blocks", json::array({json{{"label", "A"}, {"minutes", 480}}})}}));
    json seventeen = json::array();
    for (int i = 0; i < 17; ++i) seventeen.push_back(json{{"label", "A"}, {"minutes", 10}});
    EXPECT_THROW(normalize(json{{"kind", "set_blocks"}, {"date", "2026-10-01"}, {"blocks", seventeen}}), PlanningError);
}

using Planning = test::PlanRig;

TEST_F(Planning, ReadsDaysAsTheCalendarDoes) {
    DailyMission tomorrow;
    tomorrow.date = day(1);
    tomorrow.main_goal = "Zebra mission";
    Task t;
    t.id = "t1";
    t.title = "Zebra task";
    tomorrow.tasks = {t};
    missions.set_mission(tomorrow);
    ASSERT_TRUE(add_reminder_on(&reminders, day(1), "Zebra call", 9, 0));
    const Stores s = stores();

    const json one = read_days(s, "2026-09-30T09:00");
    ASSERT_EQ(one.size(), 1u);
    const json& day1 = one[0];
    EXPECT_EQ(day1["date"], "2026-09-30");
    EXPECT_EQ(day1["weekday"], "Wednesday");
    EXPECT_EQ(day1["when"], "ahead");
    EXPECT_EQ(day1["can_plan"], true);
    EXPECT_EQ(day1["mission"], "Zebra mission");
    EXPECT_EQ(day1["tasks"], json::array({json{{"id", "t1"}, {"title", "Zebra task"}, {"state", "planned"}}}));
    ASSERT_EQ(day1["at_set_times"].size(), 1u);
    EXPECT_EQ(day1["at_set_times"][0]["time"], "9:00");
    EXPECT_EQ(day1["at_set_times"][0]["kind"], "reminder");
    EXPECT_FALSE(day1.contains("focused_minutes")) << "a day ahead has no focused minutes";
    std::vector<std::string> keys;
    for (auto it = day1.begin(); it != day1.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "weekday", "when", "can_plan", "mission", "why", "planned_ahead",
                                              "tasks", "at_set_times", "time_blocks", "time_blocks_state", "goals_due"}));

    const json today_row = read_days(s, day(0))[0];
    EXPECT_EQ(today_row["when"], "today");
    EXPECT_TRUE(today_row.contains("focused_minutes"));
    EXPECT_EQ(read_days(s, day(-1))[0]["can_plan"], false);
    EXPECT_EQ(read_days(s, day(32))[0]["can_plan"], false);
    EXPECT_EQ(read_days(s, day(31))[0]["can_plan"], true);

    EXPECT_EQ(read_days(s, day(0), day(61)).size(), 62u);
    struct Refusal {
        json start, end;
        std::string sentence;
    } refusals[] = {
        {day(0), day(62), "That is 63 days. Orvane reads at most 62 at a time."},
        {day(1), day(0), "The end date comes before the start date."},
        {"tomorrow", nullptr, "start has to be a date like 2026-09-29, and \u201ctomorrow\u201d is not one Orvane can read."},
        {"", nullptr, "start has to be a date like 2026-09-29, and \u201cnothing\u201d is not one Orvane can read."},
        {day(0), "2026-13-01", "end has to be a date like 2026-09-29, and \u201c2026-13-01\u201d is not one Orvane can read."},
    };
    for (const auto& r : refusals) {
        try {
            read_days(s, r.start, r.end);
            ADD_FAILURE() << r.sentence;
        } catch (const PlanningError& e) {
            EXPECT_EQ(std::string(e.what()), r.sentence);
        }
    }
}

TEST_F(Planning, NowFollowsAMovedToday) {
    Stores s = stores();
    s.today_fn = [] { return QDate(2026, 10, 5); };
    s.now_fn = [] { return QDateTime(QDate(2026, 9, 29), QTime(14, 25, 10)); };
    EXPECT_EQ(s.now(), QDateTime(QDate(2026, 10, 5), QTime(14, 25, 10)));
    s.clock_engine = []() -> ClockEngine* { throw std::runtime_error("gone"); };
    EXPECT_EQ(s.engine(), nullptr);
    EXPECT_EQ(s.alarms(), json::array()) << "no engine: the configuration's list, empty here";
}

TEST_F(Planning, TheSamplePlanReadsAsOneLine) {
    const Check c = check(stores(), sample_plan(today));
    ASSERT_TRUE(c.ok) << (c.problems.empty() ? "" : c.problems[0]);
    ASSERT_EQ(c.days.size(), 1u);
    EXPECT_EQ(c.days[0].summary,
              "Tomorrow: the mission becomes \u201cGet the launch post drafted\u201d, three tasks, a reminder at 9:00, "
              "three time blocks, 2 h 15 min");
    EXPECT_EQ(c.span, "tomorrow");
    EXPECT_EQ(c.days[0].heading, day_heading(day(1), day(0), true));
    EXPECT_EQ(c.days[0].items[0], "Mission: Get the launch post drafted");
    EXPECT_EQ(c.days[0].items.back(), "Time blocks: Outline 30 min, then Draft 1 h 15 min, then Polish 30 min");
    EXPECT_EQ(c.changes.size(), 6u);
    EXPECT_EQ(snapshot()["days"], json::array()) << "the dry run writes nothing";
}

// The dry run's outcomes, each a plan over what the days hold.
TEST_F(Planning, TheDryRunNamesEveryProblem) {
    DailyMission tomorrow;
    tomorrow.date = day(1);
    tomorrow.main_goal = "Zebra old mission";
    tomorrow.why = "Zebra old why";
    Task a, b, c, done;
    a.id = "ta";
    a.title = "Zebra twin";
    b.id = "tb";
    b.title = "zebra TWIN";
    c.id = "tc";
    c.title = "Zebra single";
    done.id = "td";
    done.title = "Zebra done";
    done.status = "completed";
    tomorrow.tasks = {a, b, c, done};
    missions.set_mission(tomorrow);
    set_planned(config, day(2), json::array({json{{"label", "Zebra A"}, {"minutes", 30}}}), day(0));
    const Goal goal = goals.add("Zebra goal");

    const auto task = [&](int ahead, const std::string& title) {
        return json{{"kind", "add_task"}, {"date", day(ahead)}, {"title", title}};
    };
    struct Case {
        std::string what;
        json plan;
        std::vector<std::string> problems;
        std::vector<std::string> skipped;
        std::string summary;
    };
    json thirteen = json::array(), twelve_and_steps = json::array();
    for (int i = 0; i < 13; ++i) thirteen.push_back(task(3, "Zebra " + std::to_string(i)));
    for (int i = 0; i < 12; ++i) twelve_and_steps.push_back(task(3, "Zebra " + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        twelve_and_steps.push_back(json{{"kind", "put_step"}, {"date", day(3)}, {"goal_id", goal.id}, {"step", "Zebra step " + std::to_string(i)}});
    json too_many = json::array();
    for (int i = 0; i < 121; ++i) too_many.push_back(task(3, "Zebra"));
    const Case cases[] = {
        {"yesterday", json::array({task(-1, "Zebra"), task(1, "Zebra new")}),
         {"Change 1: Monday, September 28 (2026-09-28) has already gone. Orvane only plans today and the days ahead."}, {}, ""},
        {"too far", json::array({task(32, "Zebra")}),
         {"Change 1: 2026-10-31 is more than 31 days ahead. Orvane plans at most 31 days out."}, {}, ""},
        {"not a list", json::object(), {"changes has to be a list of changes."}, {}, ""},
        {"empty", json::array(), {"There are no changes in that plan, so there is nothing to do."}, {}, ""},
        {"121", too_many,
         {"That is 121 changes in one go. Orvane takes at most 120 at a time, so nothing was changed. A week at a time "
          "works well."}, {}, ""},
        {"all there", json::array({task(1, "zebra single"), json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra old mission"}}}),
         {"Everything in that plan is already on those days, so there is nothing to change."},
         {"Tomorrow: \u201czebra single\u201d is already there.", "Tomorrow: the mission already says that."}, ""},
        {"some there", json::array({task(1, "Zebra single"), task(1, "Zebra fresh")}), {},
         {"Tomorrow: \u201cZebra single\u201d is already there."}, "Tomorrow: one task"},
        {"thirteen", thirteen, {"Change 13: That is more than 12 new tasks on Friday. Three to five is plenty."}, {}, ""},
        {"twelve and two steps", twelve_and_steps, {}, {}, "Friday: twelve tasks, two steps toward your goals"},
        {"two missions", json::array({json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra old mission"}},
                                      json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra other"}}}),
         {"Change 2: Tomorrow already has a mission earlier in this plan. One mission a day."},
         {"Tomorrow: the mission already says that."}, ""},
        {"remove twins by words", json::array({json{{"kind", "remove_task"}, {"date", day(1)}, {"title", "Zebra Twin"}}}),
         {"Change 1: That task could not be found on Tomorrow. Use a task_id from get_days."}, {}, ""},
        {"remove by words in another case", json::array({json{{"kind", "remove_task"}, {"date", day(1)}, {"title", "ZEBRA SINGLE"}}}),
         {}, {}, "Tomorrow: one task taken off"},
        {"remove done", json::array({json{{"kind", "remove_task"}, {"date", day(1)}, {"task_id", "td"}}}),
         {"Change 1: \u201cZebra done\u201d is already done, so it stays where it is."}, {}, ""},
        {"reminder at the current minute", json::array({json{{"kind", "add_reminder"}, {"at", day(0) + "T10:00"}, {"text", "Zebra"}}}),
         {"Change 1: 10:00 today has already gone."}, {}, ""},
        {"alarm at the current minute", json::array({json{{"kind", "add_alarm"}, {"at", day(0) + "T10:00"}, {"label", "Zebra"}}}),
         {}, {}, "Today: an alarm at 10:00"},
        {"reminders sorted", json::array({json{{"kind", "add_reminder"}, {"at", day(1) + "T14:00"}, {"text", "Zebra"}},
                                          json{{"kind", "add_reminder"}, {"at", day(1) + "T09:30"}, {"text", "Zebra"}}}),
         {}, {}, "Tomorrow: two reminders, at 9:30 and 14:00"},
        {"blocks off on an empty day", json::array({json{{"kind", "set_blocks"}, {"date", day(1)}, {"blocks", json::array()}}}),
         {"Everything in that plan is already on those days, so there is nothing to change."},
         {"Tomorrow: there were no time blocks to take off."}, ""},
        {"blocks off on a day with blocks", json::array({json{{"kind", "set_blocks"}, {"date", day(2)}, {"blocks", json::array()}}}),
         {}, {}, "Thursday: its time blocks taken off"},
        {"blocks twice", json::array({json{{"kind", "set_blocks"}, {"date", day(2)}, {"blocks", json::array()}},
                                      json{{"kind", "set_blocks"}, {"date", day(2)}, {"blocks", json::array()}}}),
         {"Change 2: Thursday has its time blocks set twice in this plan. Send them once, in order."}, {}, ""},
        {"unknown goal", json::array({json{{"kind", "put_step"}, {"date", day(1)}, {"goal_id", "nope"}, {"step", "Zebra"}}}),
         {"Change 1: No goal was found with that goal_id. Ids come from get_planning_brief."}, {}, ""},
        {"one step", json::array({json{{"kind", "put_step"}, {"date", day(1)}, {"goal_id", goal.id}, {"step", "Zebra step"}}}),
         {}, {}, "Tomorrow: a step toward \u201cZebra goal\u201d"},
        {"same mission, no why", json::array({json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra old mission"}}}),
         {"Everything in that plan is already on those days, so there is nothing to change."},
         {"Tomorrow: the mission already says that."}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Check got = check(stores(), c.plan);
        EXPECT_EQ(got.problems, c.problems);
        EXPECT_EQ(got.skipped, c.skipped);
        EXPECT_EQ(got.ok, c.problems.empty());
        if (!c.summary.empty()) {
            ASSERT_EQ(got.days.size(), 1u);
            EXPECT_EQ(got.days[0].summary, c.summary);
        }
        if (!got.ok) {
            EXPECT_TRUE(got.changes.empty());
        }
    }
    // A new mission replacing an old one says so.
    const Check replace = check(stores(), json::array({json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra new"}}}));
    ASSERT_EQ(replace.days.size(), 1u);
    EXPECT_EQ(replace.days[0].notes, std::vector<std::string>{"This replaces the mission already there: \u201cZebra old mission\u201d."});
    EXPECT_EQ(snapshot()["reminders"], json::array()) << "the dry run writes nothing";
}

TEST_F(Planning, AWeekdaysReminderOnASaturdayStandsUnderSaturday) {
    const std::string saturday = day(4);  // 3 October 2026
    const Check c = check(stores(), json::array({json{{"kind", "add_reminder"}, {"at", saturday + "T08:00"}, {"text", "Zebra"}, {"repeat", "weekdays"}}}));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.days[0].date, saturday);
    EXPECT_EQ(c.days[0].items[0], "Reminder at 8:00, on weekdays: Zebra");
    const Applied a = planning::apply(stores(), c);
    ASSERT_TRUE(a.ok);
    const Reminder r = reminders.all().at(0);
    EXPECT_EQ(local_from_epoch(r.fire_at).date(), QDate(2026, 10, 5)) << "first goes off on Monday";
}

TEST_F(Planning, ApplyWritesEverythingAndUndoTakesItBack) {
    const json before = snapshot();
    const Goal goal = goals.add("Zebra goal");
    json plan = sample_plan(today);
    plan.push_back(json{{"kind", "add_task"}, {"date", day(0)}, {"title", "Zebra today"}});
    plan.push_back(json{{"kind", "put_step"}, {"date", day(2)}, {"goal_id", goal.id}, {"step", "Zebra step"}});
    plan.push_back(json{{"kind", "add_alarm"}, {"at", day(2) + "T07:00"}, {"label", "Zebra alarm"}});
    const json with_goal = snapshot();

    const Applied a = planning::apply(stores(), plan, "Claude", "plan_00000001", &activity, "planning", true);
    ASSERT_TRUE(a.ok) << (a.problems.empty() ? "" : a.problems[0]);
    EXPECT_EQ(a.written, 9);
    EXPECT_EQ(a.span, "today to Thursday");
    const auto tomorrow = missions.mission_for(day(1));
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(tomorrow->main_goal, "Get the launch post drafted");
    EXPECT_FALSE(tomorrow->why.empty());
    EXPECT_EQ(tomorrow->tasks.size(), 3u);
    EXPECT_EQ(missions.mission_for(day(0))->tasks.at(0).title, "Zebra today");
    EXPECT_EQ(planned_for(config, day(1)).size(), 3u);
    EXPECT_EQ(reminders.all().size(), 1u);
    EXPECT_EQ(engine.alarms().size(), 1u);
    EXPECT_EQ(goals.goals().size(), 2u) << "the step goal under the goal";
    EXPECT_EQ(a.undo["days"], json::array({day(0), day(1), day(2)}));
    EXPECT_EQ(a.undo["new_days"], json::array({day(0), day(1), day(2)}));
    EXPECT_EQ(a.undo["who"], "Claude");
    EXPECT_EQ(logs.infos("plan plan_00000001 applied: 9 change(s) over 3 day(s) add_alarm=1, add_reminder=1, add_task=4, "
                         "put_step=1, set_blocks=1, set_mission=1"), 1);

    const std::vector<json> entries = activity.recent(5);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["action"], "plan");
    EXPECT_EQ(entries[0]["source"], "planning");
    EXPECT_EQ(entries[0]["summary"].get<std::string>().rfind("You confirmed Claude's plan for today to Thursday. Today: one task; Tomorrow: the mission", 0), 0u);
    EXPECT_EQ(entries[0]["undo"][0]["action"], UNDO_ACTION);
    EXPECT_EQ(entries[0]["undo"][0]["undo"], a.undo);

    const auto [undone, notes] = undo(stores(), a.undo);
    EXPECT_EQ(undone, 9);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(snapshot(), with_goal) << "every day, reminder, alarm, block and step goal is back";
    EXPECT_NE(before, with_goal);
    const auto again = undo(stores(), a.undo);
    EXPECT_EQ(again.first, 0) << "a second undo takes nothing more back";
    EXPECT_EQ(snapshot(), with_goal);
}

TEST_F(Planning, UndoLeavesWhatThePersonChangedSince) {
    const Goal goal = goals.add("Zebra goal");
    const json plan = json::array({
        json{{"kind", "put_step"}, {"date", day(1)}, {"goal_id", goal.id}, {"step", "Zebra step"}},
        json{{"kind", "add_task"}, {"date", day(1)}, {"title", "Zebra task"}},
        json{{"kind", "set_blocks"}, {"date", day(0)}, {"blocks", json::array({json{{"label", "Zebra"}, {"minutes", 30}}})}},
        json{{"kind", "set_mission"}, {"date", day(2)}, {"mission", "Zebra mission"}},
    });
    const Applied a = planning::apply(stores(), plan);
    ASSERT_TRUE(a.ok);
    // The person ticks the step's task done, starts today's blocks (which
    // takes them off the plan) and rewrites Thursday's mission.
    missions.update(day(1), [](DailyMission& m) {
        for (Task& t : m.tasks)
            if (t.title == "Zebra step") t.status = "completed";
    });
    take_planned(config, day(0));
    set_plan_mission(missions, day(2), "Zebra their own", day(0));

    const auto [undone, notes] = undo(stores(), a.undo);
    EXPECT_EQ(undone, 1) << "only the plain task came off";
    EXPECT_EQ(notes, (std::vector<std::string>{"Thursday's mission was changed again since, so it was left.",
                                                "\u201cZebra step\u201d is already done, so it and its step were left.",
                                                "Today's time blocks changed since, or have started, so they were left."}));
    ASSERT_TRUE(missions.mission_for(day(1)));
    EXPECT_EQ(missions.mission_for(day(1))->tasks.size(), 1u) << "the done step stays";
    EXPECT_EQ(goals.goals().size(), 2u) << "and its step goal too";
    EXPECT_EQ(missions.mission_for(day(2))->main_goal, "Zebra their own");
}

// A wrapper that refuses the k-th write it is asked for.
class FailingWriter : public PlanWriter {
public:
    explicit FailingWriter(int k) : k_(k) {}
    int calls = 0;
    std::optional<DailyMission> plan_mission(MissionStore& s, const std::string& d, const std::string& m,
                                             const std::string& t) override {
        return next() ? PlanWriter::plan_mission(s, d, m, t) : std::nullopt;
    }
    std::optional<DailyMission> save_day(MissionStore& s, DailyMission day) override {
        return next() ? PlanWriter::save_day(s, std::move(day)) : std::nullopt;
    }
    std::optional<Task> add_task(MissionStore& s, const std::string& d, const std::string& title,
                                 const std::string& t) override {
        return next() ? PlanWriter::add_task(s, d, title, t) : std::nullopt;
    }
    std::pair<std::optional<Goal>, std::optional<Task>> put_step(GoalStore* g, MissionStore& m, const std::string& id,
                                                                 const std::string& step, const std::string& d,
                                                                 const std::string& t) override {
        if (!next()) return {};
        return PlanWriter::put_step(g, m, id, step, d, t);
    }
    std::optional<Reminder> add_reminder(ReminderStore* s, const std::string& d, const std::string& text, int hh,
                                         int mm, const std::string& rule, double now) override {
        return next() ? PlanWriter::add_reminder(s, d, text, hh, mm, rule, now) : std::nullopt;
    }
    std::optional<json> add_alarm(ClockEngine* e, const std::string& d, const std::string& label, int hh, int mm,
                                  double now) override {
        return next() ? PlanWriter::add_alarm(e, d, label, hh, mm, now) : std::nullopt;
    }

private:
    bool next() { return ++calls != k_; }
    int k_;
};

TEST_F(Planning, AWriteThatFailsPartWayLeavesTheDaysAsTheyWere) {
    const Goal goal = goals.add("Zebra goal");
    const json plan = json::array({
        json{{"kind", "set_mission"}, {"date", day(1)}, {"mission", "Zebra mission"}, {"why", "Zebra why"}},
        json{{"kind", "add_task"}, {"date", day(1)}, {"title", "Zebra task"}},
        json{{"kind", "put_step"}, {"date", day(1)}, {"goal_id", goal.id}, {"step", "Zebra step"}},
        json{{"kind", "add_reminder"}, {"at", day(1) + "T09:00"}, {"text", "Zebra reminder"}},
        json{{"kind", "add_alarm"}, {"at", day(1) + "T07:00"}, {"label", "Zebra alarm"}},
    });
    // The mission is written in two saves (the line, then its why).
    const std::vector<std::string> sentences = {
        "Tomorrow's mission would not save.",
        "Tomorrow's mission would not save.",
        "\u201cZebra task\u201d would not go on tomorrow.",
        "\u201cZebra step\u201d would not go on tomorrow.",
        "The reminder at 9:00 would not save; its time may have just gone.",
        "The alarm at 7:00 would not save; its time may have just gone.",
    };
    const json before = snapshot();
    for (int k = 1; k <= static_cast<int>(sentences.size()); ++k) {
        SCOPED_TRACE("write " + std::to_string(k));
        FailingWriter writer(k);
        Stores s = stores();
        s.writer = &writer;
        const Applied a = planning::apply(s, plan, "Zebra app", "plan_k");
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.problems, std::vector<std::string>{sentences[static_cast<std::size_t>(k - 1)]});
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(missions.mission_for(day(1))) << "the day the plan created is gone again";
    }
    EXPECT_EQ(logs.warnings("plan plan_k did not write ("), 6);
    EXPECT_EQ(activity.count(), 0u) << "nothing was written, so nothing is logged as done";
}

TEST_F(Planning, TheActivitySentenceCarriesThreeDays) {
    json plan = json::array();
    for (int i = 1; i <= 5; ++i) plan.push_back(json{{"kind", "add_task"}, {"date", day(i * 2)}, {"title", "Zebra " + std::to_string(i)}});
    const Applied a = planning::apply(stores(), plan, "Zebra app", "plan_5", &activity);
    ASSERT_TRUE(a.ok);
    const std::string sentence = activity_summary(a, "Helper");
    EXPECT_EQ(sentence.rfind("Helper changed your plan for 5 days, Thursday to Friday, October 9. Thursday: one task; "
                             "Saturday: one task; Monday: one task; and 2 more days", 0),
              0u)
        << sentence;
    EXPECT_LE(char_count(activity_summary(a, std::string(300, 'h'))), 200u);
    EXPECT_EQ(activity_summary(a).rfind("Your plan for 5 days", 0), 0u);
}

TEST_F(Planning, TodaysMissionAndTasksAreWrittenOnTodaysRecord) {
    DailyMission today_day;
    today_day.date = day(0);
    today_day.main_goal = "Zebra morning";
    today_day.why = "Zebra old why";
    Task keep;
    keep.id = "keep";
    keep.title = "Zebra keep";
    Task off;
    off.id = "off";
    off.title = "Zebra off";
    today_day.tasks = {keep, off};
    missions.set_mission(today_day);
    const json before = snapshot();
    const Applied a = planning::apply(stores(), json::array({
                                          json{{"kind", "set_mission"}, {"date", day(0)}, {"mission", "Zebra noon"}},
                                          json{{"kind", "remove_task"}, {"date", day(0)}, {"task_id", "off"}},
                                      }));
    ASSERT_TRUE(a.ok);
    const auto now_day = missions.mission_for(day(0));
    EXPECT_EQ(now_day->main_goal, "Zebra noon");
    EXPECT_EQ(now_day->why, "") << "a changed mission without a why clears the old why";
    EXPECT_EQ(now_day->tasks.size(), 1u);
    EXPECT_EQ(undo(stores(), a.undo).first, 2);
    EXPECT_EQ(snapshot(), before) << "the task went back to its place";
}

}  // namespace
}  // namespace orvane::planning
