// Days planned ahead (is_planned_ahead, plan_waiting, restore_plan), the
// writes for a day ahead (mission line, tasks, clearing, a goal's step, a
// goal's horizon, reminders and alarms made for a day) on Berlin's clock
// around its daylight-saving change, and a confirmed form becoming the
// day's record: the merge table, the started date, the usage event, and
// yesterday's mission resumed.
#include <QDate>
#include <algorithm>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/prose.h"
#include "core/settings.h"
#include "data/apply_mission.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/store_fixture.h"
#include "planning_time.h"

namespace orvane {
namespace {

// The fixture's today is 2025-01-08, 09:00 local time.
constexpr char kToday[] = "2025-01-08";
constexpr char kYesterday[] = "2025-01-07";

double local_epoch(int y, int m, int d, int h) {
    return static_cast<double>(QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch());
}

json task_json(const std::string& id, const std::string& title, const std::string& status = "pending",
               const std::string& recurring = "") {
    return json{{"id", id}, {"title", title}, {"status", status}, {"recurring", recurring}};
}

std::vector<std::string> plan_titles(const DailyMission& d) {
    std::vector<std::string> out;
    for (const Task& t : d.tasks) out.push_back(t.title);
    return out;
}

TEST(DayPlans, PlannedAheadAndWaiting) {
    const double evening_before = local_epoch(2025, 1, 7, 21);
    const double this_morning = local_epoch(2025, 1, 8, 7);
    struct Case {
        const char* what;
        json day;
        std::string started;
        bool ahead;
        bool waiting;
    } cases[] = {
        {"made the evening before, with a goal",
         json{{"date", kToday}, {"created_at", evening_before}, {"main_goal", "Ship"}, {"tasks", json::array()}}, "",
         true, true},
        {"made this morning", json{{"date", kToday}, {"created_at", this_morning}, {"main_goal", "Ship"}}, "", false,
         false},
        {"no creation time", json{{"date", kToday}, {"main_goal", "Ship"}}, "", false, false},
        {"creation time zero", json{{"date", kToday}, {"created_at", 0}, {"main_goal", "Ship"}}, "", false, false},
        {"creation time unreadable", json{{"date", kToday}, {"created_at", "yesterday"}, {"main_goal", "Ship"}}, "",
         false, false},
        {"no date", json{{"created_at", evening_before}, {"main_goal", "Ship"}}, "", false, false},
        {"already started today",
         json{{"date", kToday}, {"created_at", evening_before}, {"main_goal", "Ship"}}, kToday, true, false},
        {"started yesterday",
         json{{"date", kToday}, {"created_at", evening_before}, {"main_goal", "Ship"}}, kYesterday, true, true},
        {"only recurring tasks and no goal",
         json{{"date", kToday}, {"created_at", evening_before}, {"tasks", {task_json("r", "Stretch", "pending", "daily")}}},
         "", true, false},
        {"one planned task and no goal",
         json{{"date", kToday}, {"created_at", evening_before}, {"tasks", {task_json("a", "Write")}}}, "", true, true},
        {"a task already done",
         json{{"date", kToday},
              {"created_at", evening_before},
              {"main_goal", "Ship"},
              {"tasks", {task_json("a", "Write", "done")}}},
         "", true, false},
        {"dated tomorrow",
         json{{"date", "2025-01-09"}, {"created_at", evening_before}, {"main_goal", "Ship"}}, "", true, false},
        {"not a record", json("text"), "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_planned_ahead(c.day), c.ahead);
        EXPECT_EQ(plan_waiting(c.day, kToday, c.started), c.waiting);
    }
    EXPECT_FALSE(plan_waiting(std::optional<DailyMission>{}, kToday, ""));
}

class ApplyMission : public StoreTest {
protected:
    ApplyMission() : config_(dir_.file("config.json"), default_config()) {}
    // The usage events a save tells of.
    MissionUsage counted() {
        return [this](const std::string& event) { events_.push_back(event); };
    }

    DailyMission save_today(const std::string& goal, std::vector<Task> tasks) {
        DailyMission d;
        d.date = kToday;
        d.main_goal = goal;
        d.tasks = std::move(tasks);
        return store().set_mission(d);
    }
    static Task made(const std::string& id, const std::string& title, const std::string& status = "pending",
                     const std::string& recurring = "") {
        Task t = task(title, status);
        t.id = id;
        t.recurring = recurring;
        return t;
    }
    static json payload(const std::string& goal, json tasks) {
        return json{{"main_goal", goal}, {"why", "because"}, {"coaching_preferences", "direct"}, {"tasks", tasks}};
    }
    std::string started() { return settings::day_started_on.get(config_); }

    ConfigManager config_;
    std::vector<std::string> events_;
};

TEST_F(ApplyMission, TheMergeTable) {
    struct Case {
        const char* what;
        std::vector<Task> before;  // today's record (none when empty and no goal)
        bool has_record;
        MissionApply apply;
        std::vector<std::string> want;
    };
    auto morning = [](json tasks, std::set<std::string> known = {}) {
        MissionApply a;
        a.payload = payload("New goal", std::move(tasks));
        a.merge = true;
        a.known_ids = std::move(known);
        return a;
    };
    MissionApply next = morning(json::array({task_json("", "New one"), task_json("", "New two")}));
    next.next_mission = true;
    MissionApply edit;
    edit.payload = payload("Edited", json::array({task_json("a", "A")}));
    edit.opened_ids = {"a", "b"};
    MissionApply edit_since = edit;
    Case cases[] = {
        {"a morning over a seeded recurring task: the new tasks, then the recurring one",
         {made("r", "Stretch", "pending", "daily")},
         true,
         morning(json::array({task_json("", "One"), task_json("", "Two"), task_json("", "Three")})),
         {"One", "Two", "Three", "Stretch"}},
        {"tasks brought in while the morning page was open are listed once, at the form's place",
         {made("b1", "Brought 1"), made("b2", "Brought 2")},
         true,
         morning(json::array({task_json("", "First"), task_json("b1", "Brought 1"), task_json("b2", "Brought 2")})),
         {"First", "Brought 1", "Brought 2"}},
        {"a next mission keeps every task in place, done ones too, and puts the new under them",
         {made("1", "T1", "completed"), made("2", "T2", "completed"), made("3", "T3"), made("4", "T4"), made("5", "T5")},
         true,
         next,
         {"T1", "T2", "T3", "T4", "T5", "New one", "New two"}},
        {"a plan with a planned task deleted in the form; one brought in meanwhile stays",
         {made("p1", "Plan 1"), made("p2", "Plan 2"), made("b", "Brought")},
         true,
         morning(json::array({task_json("p1", "Plan 1")}), {"p1", "p2"}),
         {"Plan 1", "Brought"}},
        {"an edit that deletes a task: it is gone",
         {made("a", "A"), made("b", "B")},
         true,
         edit,
         {"A"}},
        {"an edit: a task that joined the record while the page was open stays after the form's",
         {made("a", "A"), made("b", "B"), made("c", "Typed meanwhile")},
         true,
         edit_since,
         {"A", "Typed meanwhile"}},
        {"a morning with no record: the form's tasks", {}, false, morning(json::array({task_json("", "Only")})), {"Only"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().remove_day(kToday);
        std::optional<DailyMission> before;
        if (c.has_record) before = save_today("Old goal", c.before);
        const DailyMission after = apply_new_mission(store(), &config_, c.apply, counted());
        EXPECT_EQ(plan_titles(after), c.want);
        EXPECT_EQ(after.main_goal, c.apply.payload["main_goal"].get<std::string>());
        EXPECT_EQ(after.status, "active");
        if (before) {
            EXPECT_EQ(after.id, before->id);
            // Ids of tasks that stayed are kept.
            for (const Task& t : after.tasks) {
                if (t.title != "Brought" && t.title != "Stretch" && t.title != "T1") continue;
                EXPECT_TRUE(std::any_of(before->tasks.begin(), before->tasks.end(),
                                        [&](const Task& b) { return b.id == t.id; }));
            }
        }
        EXPECT_EQ(started(), kToday);
    }
    EXPECT_EQ(events_.size(), std::size(cases));
    EXPECT_EQ(events_.front(), kMissionSetEvent);
}

TEST_F(ApplyMission, TodaysAllowListStaysWhenThePayloadHasNone) {
    // A morning over a record on which the person already allowed things,
    // and a next mission: the list stays.  A payload that carries the key
    // (an edit) writes its own.
    for (const bool next : {false, true}) {
        SCOPED_TRACE(next ? "next mission" : "morning");
        store().remove_day(kToday);
        save_today("", {});
        ASSERT_TRUE(store().add_today_allowlist("youtube.com"));
        MissionApply a;
        a.payload = payload("Goal", json::array({task_json("", "One")}));
        a.merge = true;
        a.next_mission = next;
        const DailyMission after = apply_new_mission(store(), &config_, a, counted());
        ASSERT_EQ(after.user_today_allowlist.size(), 1u);
        EXPECT_EQ(after.user_today_allowlist[0]["pattern"], "youtube.com");
    }
    MissionApply edit;
    edit.payload = payload("Goal", json::array());
    edit.payload["user_today_allowlist"] = json::array();
    EXPECT_TRUE(apply_new_mission(store(), &config_, edit, counted()).user_today_allowlist.empty());
}

TEST_F(ApplyMission, EmptyGoalEarlierDayAndCompletedDay) {
    // An empty goal is a no-goal day.
    MissionApply a;
    a.payload = payload("  ", json::array({task_json("", "One")}));
    a.merge = true;
    EXPECT_TRUE(apply_new_mission(store(), &config_, a, counted()).no_goal_day);

    // A completed day confirmed for today becomes active again.
    store().set_status(kToday, "completed");
    a.payload = payload("Back at it", json::array());
    EXPECT_EQ(apply_new_mission(store(), &config_, a, counted()).status, "active");

    // A page opened yesterday and confirmed today: yesterday's record with
    // its own status; today and the started date untouched; no event.
    DailyMission y;
    y.date = kYesterday;
    y.main_goal = "Yesterday";
    y.status = "completed";
    y.tasks = {made("y1", "Old")};
    store().set_mission(y);
    settings::day_started_on.set(config_, kYesterday);
    events_.clear();
    const DailyMission today_before = *store().today_mission();
    MissionApply late;
    late.payload = payload("Yesterday, edited", json::array({task_json("y1", "Old")}));
    late.opened_ids = {"y1"};
    late.day = kYesterday;
    const DailyMission written = apply_new_mission(store(), &config_, late, counted());
    EXPECT_EQ(written.date, kYesterday);
    EXPECT_EQ(written.status, "completed");
    EXPECT_EQ(store().mission_for(kYesterday)->main_goal, "Yesterday, edited");
    EXPECT_EQ(store().today_mission()->main_goal, today_before.main_goal);
    EXPECT_EQ(started(), kYesterday);
    EXPECT_TRUE(events_.empty());
}

TEST_F(ApplyMission, ResumingYesterday) {
    struct Case {
        const char* what;
        bool exists;
        std::string status, goal;
        bool resumable;
    } cases[] = {
        {"missing", false, "active", "Goal", false},
        {"completed", true, "completed", "Goal", false},
        {"done, any case", true, "Done", "Goal", false},
        {"no goal", true, "active", "   ", false},
        {"unfinished with a goal", true, "", "Finish the deck", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().remove_day(kYesterday);
        store().remove_day(kToday);
        if (c.exists) {
            DailyMission y;
            y.date = kYesterday;
            y.main_goal = c.goal;
            y.status = c.status;
            y.strictness = "high";
            y.tasks = {made("y1", "Slides", "completed"), made("y2", "Notes")};
            store().set_mission(y);
        }
        EXPECT_EQ(yesterdays_resumable_mission(&store(), kToday).has_value(), c.resumable);
        const auto resumed = resume_yesterday_mission(&store(), kToday);
        EXPECT_EQ(resumed.has_value(), c.resumable);
        if (!c.resumable) {
            EXPECT_FALSE(store().today_mission());
            continue;
        }
        const DailyMission today = *store().today_mission();
        const DailyMission y = *store().mission_for(kYesterday);
        EXPECT_NE(today.id, y.id);
        EXPECT_EQ(today.main_goal, "Finish the deck");
        EXPECT_EQ(today.strictness, "high");
        EXPECT_EQ(today.status, "active");
        EXPECT_EQ(today.created_at, 0.0);
        EXPECT_FALSE(is_planned_ahead(today));
        ASSERT_EQ(today.tasks.size(), 2u);
        // Yesterday's done task comes back open; the store settles the
        // first as the task in hand.
        EXPECT_EQ(today.tasks[0].status, "active");
        EXPECT_EQ(today.tasks[1].status, "pending");
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NE(today.tasks[i].id, y.tasks[i].id);
        // Yesterday's record stays as it was.
        EXPECT_EQ(y.tasks[0].status, "completed");
    }
    EXPECT_FALSE(yesterdays_resumable_mission(nullptr));
}

TEST_F(ApplyMission, RestorePlanWritesTheSnapshotBackWithItsIds) {
    const DailyMission plan = save_today("Planned", {made("p1", "One"), made("p2", "Two")});
    const json snapshot = plan.to_json();
    ASSERT_TRUE(store().remove_day(kToday));
    ASSERT_FALSE(store().today_mission());
    const auto back = restore_plan(store(), snapshot);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, plan.id);
    EXPECT_EQ(store().today_mission()->tasks[1].id, "p2");
    EXPECT_FALSE(restore_plan(store(), json{{"main_goal", "no date"}}));
    // The file says the same after a restart.
    restart();
    EXPECT_EQ(store().today_mission()->id, plan.id);
}

// A Friday morning in Berlin, two days before the clocks go forward
// (Sunday 29 March 2026, 02:00 -> 03:00).
class PlansAhead : public ::testing::Test {
protected:
    PlansAhead() : scoped_(clk_) { clk_.set(test::local_epoch(2026, 3, 27, 10, 0, 30)); }

    std::size_t writes() {
        missions.flush();
        return missions.writer().writes();
    }
    std::vector<std::string> task_ids(const std::string& day) {
        std::vector<std::string> out;
        if (const auto d = missions.mission_for(day))
            for (const Task& t : d->tasks) out.push_back(t.id);
        return out;
    }

    test::BerlinTime berlin_;
    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    MissionStore missions{dir_.file("data/missions.json")};
    GoalStore goals{dir_.file("data/goals.json")};
    ReminderStore reminders{dir_.file("data/reminders.json")};
    ConfigManager config{dir_.file("config.json"), json::object()};
    ClockEngine engine{&config};
    const std::string today = "2026-03-27", yesterday = "2026-03-26", tomorrow_ = "2026-03-28",
                      monday = "2026-03-30";
};

TEST_F(PlansAhead, Days) {
    EXPECT_EQ(iso(QDate(2026, 3, 29)), "2026-03-29");
    EXPECT_EQ(iso(QDateTime(QDate(2026, 3, 29), QTime(23, 59))), "2026-03-29");
    EXPECT_EQ(iso("  2026-03-29T10:00:00 "), "2026-03-29");
    EXPECT_EQ(iso(""), "");
    EXPECT_EQ(tomorrow(), tomorrow_);
    EXPECT_EQ(tomorrow("2026-03-28"), "2026-03-29");
    EXPECT_TRUE(can_plan(tomorrow_));
    EXPECT_FALSE(can_plan(today));
    EXPECT_FALSE(can_plan(yesterday));
    EXPECT_FALSE(can_plan("someday"));
    EXPECT_TRUE(can_plan(today, yesterday));
}

TEST_F(PlansAhead, MissionLine) {
    const std::string long_line = "Ship   the\tlauncher " + std::string(600, 'x');
    struct Case {
        const char* what;
        std::string day, text;
        bool with_task;
        bool kept;            // an answer and a record
        std::string mission;  // the stored line
    } cases[] = {
        {"today belongs to the Today page", today, "Ship", false, false, ""},
        {"a past day is over", yesterday, "Ship", false, false, ""},
        {"600 characters are cut to 500, blanks collapsed", tomorrow_, long_line, false, true,
         cut_chars("Ship the launcher " + std::string(600, 'x'), 500)},
        {"an empty line on a day with tasks keeps the tasks", monday, "   ", true, true, ""},
        {"an empty line on a day without tasks leaves no record", "2026-03-31", "", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.with_task) {
            ASSERT_TRUE(add_plan_task(missions, c.day, "Prepare"));
            ASSERT_TRUE(set_plan_mission(missions, c.day, "Line first"));
        } else if (c.kept == false && c.day > today) {
            ASSERT_TRUE(set_plan_mission(missions, c.day, "Line first"));  // the record the empty line removes
        }
        const auto saved = set_plan_mission(missions, c.day, c.text);
        EXPECT_EQ(saved.has_value(), c.kept);
        const auto stored = missions.mission_for(c.day);
        EXPECT_EQ(stored.has_value(), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(stored->main_goal, c.mission);
        EXPECT_EQ(char_count(stored->main_goal), std::min<std::size_t>(char_count(c.mission), 500));
        EXPECT_EQ(stored->no_goal_day, c.mission.empty());
        EXPECT_EQ(stored->tasks.size(), c.with_task ? 1u : 0u);
        EXPECT_TRUE(is_planned_ahead(*stored));
    }
}

TEST_F(PlansAhead, Tasks) {
    EXPECT_TRUE(add_plan_task(missions, today, "Today is allowed"));
    EXPECT_FALSE(add_plan_task(missions, yesterday, "Too late"));
    EXPECT_FALSE(add_plan_task(missions, tomorrow_, "   "));

    const auto first = add_plan_task(missions, tomorrow_, "  Write   the intro ");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Write the intro");
    EXPECT_EQ(first->status, "pending");
    EXPECT_EQ(first->mission_date, tomorrow_);
    const auto day = missions.mission_for(tomorrow_);
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->no_goal_day);
    EXPECT_EQ(day->status, "active");

    struct Case {
        const char* what;
        std::string title, goal_id;
        bool added;
    } cases[] = {
        {"the same words again, case and blanks aside", " write THE intro", "", false},
        {"the same words for a goal not yet on the day", "Write the intro", "g1", true},
        {"the same goal again, whatever the words", "Something else", "g1", false},
        {"other words", "Edit", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(add_plan_task(missions, tomorrow_, c.title, c.goal_id).has_value(), c.added);
    }
    EXPECT_EQ(missions.mission_for(tomorrow_)->tasks.size(), 3u);
    const auto long_one = add_plan_task(missions, tomorrow_, std::string(301, 'a'));
    ASSERT_TRUE(long_one);
    EXPECT_EQ(long_one->title, std::string(300, 'a'));

    // Renaming: to its own title writes nothing; to another task's words
    // (here the linked task that shares them) fails.
    const std::string edit_id = missions.mission_for(tomorrow_)->tasks[2].id;
    const std::size_t before = writes();
    EXPECT_TRUE(rename_plan_task(missions, tomorrow_, edit_id, "Edit"));
    EXPECT_EQ(writes(), before);
    EXPECT_FALSE(rename_plan_task(missions, tomorrow_, first->id, "Write the intro"));
    EXPECT_FALSE(rename_plan_task(missions, tomorrow_, first->id, "edit"));
    EXPECT_FALSE(rename_plan_task(missions, tomorrow_, "no-such-id", "New"));
    EXPECT_FALSE(rename_plan_task(missions, tomorrow_, first->id, "  "));
    EXPECT_TRUE(rename_plan_task(missions, tomorrow_, first->id, "Write the outro"));
    EXPECT_EQ(missions.mission_for(tomorrow_)->tasks.front().title, "Write the outro");
    EXPECT_FALSE(rename_plan_task(missions, today, "x", "Today is not planned here"));
}

TEST_F(PlansAhead, RemovingTheLastTask) {
    for (const bool with_line : {false, true}) {
        SCOPED_TRACE(with_line ? "with a mission line" : "without a mission line");
        const auto t = add_plan_task(missions, monday, "Only task");
        ASSERT_TRUE(t);
        if (with_line) {
            ASSERT_TRUE(set_plan_mission(missions, monday, "Launch"));
        }
        EXPECT_FALSE(remove_plan_task(missions, monday, "unknown"));
        EXPECT_TRUE(remove_plan_task(missions, monday, t->id));
        const auto day = missions.mission_for(monday);
        EXPECT_EQ(day.has_value(), with_line);
        if (day) {
            EXPECT_TRUE(day->tasks.empty());
        }
        missions.remove_day(monday);
    }
}

TEST_F(PlansAhead, ClearAndRestoreKeepTheIds) {
    ASSERT_TRUE(set_plan_mission(missions, monday, "Launch"));
    ASSERT_TRUE(add_plan_task(missions, monday, "One"));
    ASSERT_TRUE(add_plan_task(missions, monday, "Two"));
    const DailyMission before = *missions.mission_for(monday);
    EXPECT_FALSE(clear_plan(missions, today));
    EXPECT_FALSE(clear_plan(missions, "2026-04-02"));  // nothing planned there
    const auto snapshot = clear_plan(missions, monday);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(missions.mission_for(monday));
    const auto back = restore_plan(missions, *snapshot);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, before.id);
    EXPECT_EQ(task_ids(monday), (std::vector<std::string>{before.tasks[0].id, before.tasks[1].id}));
    EXPECT_EQ(missions.mission_for(monday)->main_goal, "Launch");
}

TEST_F(PlansAhead, StepsOnADay) {
    const Goal goal = goals.add("Run a marathon");
    const auto [step, task] = put_step_on_day(&goals, missions, goal.id, "  Run   10 km ", monday);
    ASSERT_TRUE(step && task);
    EXPECT_EQ(step->title, "Run 10 km");
    EXPECT_EQ(step->horizon, "day");
    EXPECT_EQ(step->parent_id, goal.id);
    EXPECT_EQ(step->target_date, monday);
    EXPECT_EQ(task->goal_id, step->id);
    EXPECT_EQ(task->mission_date, monday);

    struct Case {
        const char* what;
        GoalStore* store;
        std::string goal_id, step, day;
    } refused[] = {
        {"the same step again", &goals, goal.id, "run 10 KM", monday},
        {"a past day", &goals, goal.id, "Stretch", yesterday},
        {"an unknown goal", &goals, "nope", "Stretch", monday},
        {"no goal store", nullptr, goal.id, "Stretch", monday},
        {"no words", &goals, goal.id, "   ", monday},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto [g, t] = put_step_on_day(c.store, missions, c.goal_id, c.step, c.day);
        EXPECT_FALSE(g);
        EXPECT_FALSE(t);
    }
    EXPECT_EQ(goals.children_of(goal.id).size(), 1u);
    EXPECT_EQ(missions.mission_for(monday)->tasks.size(), 1u);
}

TEST_F(PlansAhead, HorizonForADate) {
    const QDate from(2026, 3, 27);
    const auto ahead = [&](int days) { return iso(from.addDays(days)); };
    struct Case {
        std::string target;
        const char* horizon;
    } cases[] = {
        {"", "month"},         {"not a date", "month"}, {ahead(-3), "day"},      {ahead(0), "day"},
        {ahead(1), "day"},     {ahead(7), "week"},      {ahead(8), "month"},     {ahead(31), "month"},
        {ahead(32), "quarter"}, {ahead(92), "quarter"}, {ahead(93), "half_year"}, {ahead(183), "half_year"},
        {ahead(184), "year"},
    };
    for (const auto& c : cases) EXPECT_EQ(horizon_for(c.target), c.horizon) << c.target;
}

TEST_F(PlansAhead, RemindersOnADay) {
    // A Weekdays reminder made for Saturday first goes off on Monday, at
    // the same wall-clock time although the clocks changed in between.
    const auto weekdays = add_reminder_on(&reminders, tomorrow_, "Stand-up", 9, 0, "days:mon,tue,wed,thu,fri");
    ASSERT_TRUE(weekdays);
    EXPECT_EQ(test::local_text(weekdays->fire_at), "2026-03-30 09:00:00");
    EXPECT_EQ(weekdays->source, "manual");

    struct Case {
        const char* what;
        ReminderStore* store;
        std::string day, text;
        long long hh, mm;
        std::string repeat;
        bool made;
    } cases[] = {
        {"the current minute counts as gone", &reminders, today, "Now", 10, 0, "", false},
        {"the next minute", &reminders, today, "Soon", 10, 1, "", true},
        {"weekly is no repeat the calendar offers", &reminders, monday, "Weekly", 9, 0, "weekly", false},
        {"a repeat in capitals", &reminders, monday, "Daily", 9, 0, " Daily ", true},
        {"no words", &reminders, monday, "  ", 9, 0, "", false},
        {"no store", nullptr, monday, "Lost", 9, 0, "", false},
        {"a day that does not read", &reminders, "soon", "Lost", 9, 0, "", false},
        {"a time the clocks skip", &reminders, "2026-03-29", "Gap", 2, 30, "", false},
        {"hours and minutes wrap", &reminders, monday, "Wrapped", 25, 61, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(add_reminder_on(c.store, c.day, c.text, c.hh, c.mm, c.repeat).has_value(), c.made);
    }
    EXPECT_EQ(find_reminder(&reminders, weekdays->id)->content, "Stand-up");
    for (const Reminder& r : reminders.all()) {
        if (r.content == "Wrapped") {
            EXPECT_EQ(test::local_text(r.fire_at), "2026-03-30 01:01:00");
        }
    }
}

TEST_F(PlansAhead, MovingAndDeletingReminders) {
    const auto daily = add_reminder_on(&reminders, monday, "Water", 9, 0, "daily");
    ASSERT_TRUE(daily);
    // A daily reminder keeps its days and moves from its next going-off on;
    // the day given is ignored.
    const auto moved = move_reminder(&reminders, daily->id, "2026-04-20", 7, 30);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->repeat, "daily");
    EXPECT_EQ(test::local_text(moved->fire_at), "2026-03-30 07:30:00");

    // A daily reminder whose time comes before now starts tomorrow.
    const auto soon = add_reminder_on(&reminders, today, "Stretch", 11, 0, "daily");
    ASSERT_TRUE(soon);
    const auto earlier = move_reminder(&reminders, soon->id, today, 8, 0, std::string("  Stretch   well "));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(test::local_text(earlier->fire_at), "2026-03-28 08:00:00");
    EXPECT_EQ(earlier->content, "Stretch well");

    const auto once = add_reminder_on(&reminders, monday, "Call", 15, 0);
    ASSERT_TRUE(once);
    EXPECT_FALSE(move_reminder(&reminders, once->id, today, 9, 0));  // gone by
    EXPECT_FALSE(move_reminder(&reminders, once->id, monday, 9, 0, std::string(" ")));
    const auto later = move_reminder(&reminders, once->id, "2026-04-01", 16, 15);
    ASSERT_TRUE(later);
    EXPECT_EQ(test::local_text(later->fire_at), "2026-04-01 16:15:00");

    reminders.mark_fired(once->id);
    EXPECT_FALSE(move_reminder(&reminders, once->id, "2026-04-02", 9, 0));

    const auto copy = delete_reminder(&reminders, once->id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->status, REMINDER_FIRED);
    EXPECT_FALSE(find_reminder(&reminders, once->id));
    EXPECT_FALSE(delete_reminder(&reminders, once->id));
    EXPECT_EQ(reminders.restore(std::vector<Reminder>{*copy}), 1u);
    EXPECT_EQ(find_reminder(&reminders, once->id)->content, "Call");
}

TEST_F(PlansAhead, AlarmsOnADay) {
    // The current minute is still accepted for an alarm, the one before not.
    const auto now_alarm = add_alarm_on(&engine, today, "Now", 10, 0);
    ASSERT_TRUE(now_alarm);
    EXPECT_EQ((*now_alarm)["on"], today);
    EXPECT_EQ((*now_alarm)["repeat"], false);
    EXPECT_FALSE(add_alarm_on(&engine, today, "Gone", 9, 59));
    EXPECT_FALSE(add_alarm_on(nullptr, monday, "No engine", 9, 0));
    EXPECT_FALSE(add_alarm_on(&engine, "never", "No day", 9, 0));

    // A daily alarm may move to a time already gone today; a dated one not
    // to a time gone on its date.
    const json daily = engine.add_alarm("Wake", 7, 0, true);
    const auto moved = move_alarm(&engine, daily["id"].get<std::string>(), 6, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["hh"], 6);
    EXPECT_FALSE(move_alarm(&engine, (*now_alarm)["id"].get<std::string>(), 9, 0));
    EXPECT_FALSE(move_alarm(&engine, "missing", 9, 0));

    // Moving an alarm that rang switches it on again and keeps its date.
    const auto dated = add_alarm_on(&engine, monday, "Dentist", 8, 0);
    ASSERT_TRUE(dated);
    const std::string dated_id = (*dated)["id"].get<std::string>();
    engine.toggle_alarm(dated_id);
    const auto again = move_alarm(&engine, dated_id, 8, 30, std::string("Dentist, early"));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["enabled"], true);
    EXPECT_EQ((*again)["on"], monday);
    EXPECT_EQ((*again)["label"], "Dentist, early");

    const auto removed = remove_alarm(&engine, dated_id);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(remove_alarm(&engine, dated_id));
    EXPECT_TRUE(engine.restore_alarm(*removed));
    EXPECT_EQ(engine.alarms().size(), 3u);
}

}  // namespace
}  // namespace orvane
