// Days planned ahead (is_planned_ahead, plan_waiting, restore_plan) and a
// confirmed form becoming the day's record: the merge table, the started
// date, the usage event, and yesterday's mission resumed.
#include <QDate>
#include <algorithm>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "data/apply_mission.h"
#include "data/day_plans.h"
#include "data/store_fixture.h"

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

std::vector<std::string> titles(const DailyMission& d) {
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
    ApplyMission() : config_(dir_.file("config.json"), default_config()) {
        shell_services().track = [this](const std::string& event, ConfigManager*) { events_.push_back(event); };
    }
    ~ApplyMission() override { shell_services().track = nullptr; }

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
        const DailyMission after = apply_new_mission(store(), &config_, c.apply);
        EXPECT_EQ(titles(after), c.want);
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
        const DailyMission after = apply_new_mission(store(), &config_, a);
        ASSERT_EQ(after.user_today_allowlist.size(), 1u);
        EXPECT_EQ(after.user_today_allowlist[0]["pattern"], "youtube.com");
    }
    MissionApply edit;
    edit.payload = payload("Goal", json::array());
    edit.payload["user_today_allowlist"] = json::array();
    EXPECT_TRUE(apply_new_mission(store(), &config_, edit).user_today_allowlist.empty());
}

TEST_F(ApplyMission, EmptyGoalEarlierDayAndCompletedDay) {
    // An empty goal is a no-goal day.
    MissionApply a;
    a.payload = payload("  ", json::array({task_json("", "One")}));
    a.merge = true;
    EXPECT_TRUE(apply_new_mission(store(), &config_, a).no_goal_day);

    // A completed day confirmed for today becomes active again.
    store().set_status(kToday, "completed");
    a.payload = payload("Back at it", json::array());
    EXPECT_EQ(apply_new_mission(store(), &config_, a).status, "active");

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
    const DailyMission written = apply_new_mission(store(), &config_, late);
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

}  // namespace
}  // namespace orvane
