// Tasks on today's list linked to goals, over real mission and goal stores:
// the task side wins on a change of today, the goal side wins after a
// change on the Calendar's goal panel, each leaves the other nothing to
// write, and a goal's step joins today once.
#include "gui/calendar/calendar_fixture.h"
#include "fakes/ui_ports.h"
#include "gui/day/goal_links/goal_links.h"

namespace orvane::gui {
namespace {

using namespace calendar_testing;
using goal_links::GoalLinks;
using goal_links::GoalLinksParts;

struct GoalLinksTest : CalendarTest {
    orvane::test::FakeUiPorts ui;
    QWidget over;
    int goal_writes = 0;
    int repaints = 0;
    std::unique_ptr<GoalLinks> links;

    GoalLinksTest() {
        GoalLinksParts parts;
        parts.missions = &missions;
        parts.goals = &goals;
        parts.config = &config;
        parts.refresh_today = [this] { ++repaints; };
        links = std::make_unique<GoalLinks>(ui, &over, std::move(parts));
        // As the Today page wires it: the task side on every change of today.
        QObject::connect(&missions, &MissionStore::mission_changed, links.get(),
                         [this] { links->sync_roadmap_from_tasks(); });
        QObject::connect(&goals, &GoalStore::changed, links.get(), [this] { ++goal_writes; });
    }

    // Today's list: one task per (title, goal id, status).
    void today_with(const std::vector<std::tuple<std::string, std::string, std::string>>& rows,
                    const QDate& day = kToday) {
        DailyMission m;
        m.date = calendar_iso(day);
        m.main_goal = "Ship";
        for (const auto& [title, goal_id, status] : rows) {
            Task t;
            t.title = title;
            t.goal_id = goal_id;
            t.status = status;
            t.mission_date = m.date;
            m.tasks.push_back(t);
        }
        missions.set_mission(m);
    }
    // The toasts asked of the ports, as "kind|text".
    QStringList toasts() const {
        QStringList out;
        for (const auto& [kind, text] : ui.toasts) out << QString::fromStdString(kind + "|" + text);
        return out;
    }
    Task today_task(std::size_t i) const { return missions.today_mission()->tasks.at(i); }
    std::string status_of(const std::string& goal_id) const { return goals.get(goal_id)->status; }
    void set_task_status(std::size_t i, const std::string& status) {
        DailyMission m = *missions.today_mission();
        m.tasks.at(i).status = status;
        missions.set_mission(m);
    }
};

TEST_F(GoalLinksTest, TheTaskSideWinsOnEveryChangeOfToday) {
    const std::string goal = goals.add("Write notes").id;
    today_with({{"Write notes", goal, "pending"}});
    EXPECT_EQ(status_of(goal), GOAL_ACTIVE);

    set_task_status(0, "completed");
    EXPECT_EQ(status_of(goal), GOAL_COMPLETED);
    set_task_status(0, "pending");
    EXPECT_EQ(status_of(goal), GOAL_ACTIVE);

    // A goal finished by sync while its task is still open stands until
    // the next change of today, which sets it back.
    goals.set_status(goal, GOAL_COMPLETED);
    EXPECT_EQ(status_of(goal), GOAL_COMPLETED);
    DailyMission m = *missions.today_mission();
    m.main_goal = "Ship it";
    missions.set_mission(m);
    EXPECT_EQ(status_of(goal), GOAL_ACTIVE);

    // Agreeing pairs write nothing.
    const int before = goal_writes;
    m.main_goal = "Ship it today";
    missions.set_mission(m);
    EXPECT_EQ(goal_writes, before);
}

TEST_F(GoalLinksTest, ACalendarGoalChangeReachesTodayInOneWriteAndNothingComesBack) {
    const std::string top = goals.add("Launch").id;
    NewGoal under;
    under.parent_id = top;
    const std::string step_a = goals.add("Draft post", under).id;
    const std::string step_b = goals.add("Record video", under).id;
    const std::string alone = goals.add("Call Sam").id;
    today_with({{"Draft post", step_a, "pending"},
                {"Record video", step_b, "pending"},
                {"Call Sam", alone, "pending"},
                {"Unlinked", "", "pending"}});
    // A linked task on another day is never touched.
    DailyMission friday;
    friday.date = calendar_iso(kFriday);
    Task later;
    later.title = "Call Sam again";
    later.goal_id = alone;
    friday.tasks.push_back(later);
    missions.set_mission(friday);

    // Goal writes made while today follows the goals: written back, if any.
    int written_back = 0;
    CalendarOptions o = options();
    o.on_goal_changed = [this, &written_back] {
        const int before = goal_writes;
        links->reconcile_today_from_roadmap();
        written_back += goal_writes - before;
    };
    auto page = make(o);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> statuses;  // today's four tasks afterwards
    };
    const std::vector<Case> cases = {
        {"a single goal marked done", [&] { page->set_goal_done(alone, true); },
         {"active", "pending", "completed", "pending"}},
        {"a goal with steps marked done completes every step's task", [&] { page->set_goal_done(top, true); },
         {"completed", "completed", "completed", "active"}},
        {"reopening sets the tasks back", [&] { page->set_goal_done(top, false); },
         {"active", "pending", "completed", "pending"}},
    };
    for (const Case& c : cases) {
        saves = 0;
        c.act();
        const DailyMission day = *missions.today_mission();
        std::vector<std::string> got;
        for (const Task& t : day.tasks) got.push_back(t.status);
        EXPECT_EQ(got, c.statuses) << c.what;
        EXPECT_EQ(saves, 1) << c.what << ": one write of the day";
        EXPECT_EQ(written_back, 0) << c.what;
        EXPECT_FALSE(links->syncing()) << c.what;
    }
    EXPECT_EQ(missions.mission_for(calendar_iso(kFriday))->tasks.at(0).status, "pending");
    EXPECT_EQ(missions.mission_for(calendar_iso(kFriday))->tasks.at(0).goal_id, alone);

    // Deleting a goal keeps its task and drops the link.
    page->delete_goal(alone);
    const DailyMission day = *missions.today_mission();
    ASSERT_EQ(day.tasks.size(), 4u);
    EXPECT_EQ(day.tasks[2].title, "Call Sam");
    EXPECT_EQ(day.tasks[2].goal_id, "");
    EXPECT_EQ(missions.mission_for(calendar_iso(kFriday))->tasks.at(0).goal_id, alone);
}

TEST_F(GoalLinksTest, NothingToReconcileWritesNothingAndAMissingStoreDoesNothing) {
    const std::string goal = goals.add("Write notes").id;
    today_with({{"Write notes", goal, "pending"}});
    saves = 0;
    links->reconcile_today_from_roadmap();
    links->sync_roadmap_from_tasks();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(repaints, 0);

    GoalLinks bare(ui, &over, GoalLinksParts{});
    bare.roadmap_to_today(QStringLiteral("Anything"));
    bare.sync_roadmap_from_tasks();
    bare.reconcile_today_from_roadmap();
    EXPECT_EQ(missions.today_mission()->tasks.size(), 1u);
}

TEST_F(GoalLinksTest, PuttingAStepOnTodayOnceOnly) {
    const std::string goal = goals.add("Outline chapter two").id;
    const QString long_title = QStringLiteral("Outline chapter two of the book about río valleys");
    const QString cut = long_title.left(40);

    // No record for today: the day opens with the linked task.
    ASSERT_FALSE(missions.today_mission().has_value());
    links->roadmap_to_today(QStringLiteral("  ") + long_title + QStringLiteral(" "), QString::fromStdString(goal));
    ASSERT_TRUE(missions.today_mission().has_value());
    ASSERT_EQ(missions.today_mission()->tasks.size(), 1u);
    EXPECT_EQ(today_task(0).title, long_title.toStdString());
    EXPECT_EQ(today_task(0).goal_id, goal);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(toasts().value(0), QStringLiteral("success|Added to today: ") + cut);

    struct Case {
        QString title;
        QString goal_id;
        bool added;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Another wording"), QString::fromStdString(goal), false},  // same goal: already there
        {QStringLiteral("  OUTLINE chapter two of the book about RÍO valleys "), {}, false},  // title, any case
        {QStringLiteral("Outline chapter three"), {}, true},
        {QStringLiteral("   "), {}, false},  // nothing to add, nothing said
    };
    for (const Case& c : cases) {
        ui.toasts.clear();
        const std::size_t before = missions.today_mission()->tasks.size();
        links->roadmap_to_today(c.title, c.goal_id);
        EXPECT_EQ(missions.today_mission()->tasks.size(), before + (c.added ? 1 : 0)) << c.title.toStdString();
        if (c.title.trimmed().isEmpty()) {
            EXPECT_TRUE(toasts().isEmpty());
        } else if (!c.added) {
            EXPECT_EQ(toasts(), QStringList{QStringLiteral("info|Already on today: ") + c.title.trimmed().left(40)});
        }
    }
}

}  // namespace
}  // namespace orvane::gui
