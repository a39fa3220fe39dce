// Real planning stores in a temporary folder on Berlin's clock, with today
// fixed at Tuesday 29 September 2026 and now at 10:00; the program clock
// reads the same moment, so the day stores and the engine agree.  Every
// planner text in these tests carries the marker "Zebra", and the rig
// checks at the end that the log never saw it.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <string>
#include <vector>

#include "ai/action_log.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/prose.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/planning_time.h"
#include "data/reminders.h"
#include "data/time_blocks.h"
#include "fakes/test_util.h"
#include "planning/planning.h"

namespace orvane::test {

inline constexpr const char* kMarker = "Zebra";

class PlanRig : public ::testing::Test {
protected:
    PlanRig() : scoped_(clk_) { clk_.set(local_epoch(2026, 9, 29, 10, 0)); }
    ~PlanRig() override { EXPECT_FALSE(logs.mentions(kMarker)) << "a planner's words reached the log"; }

    planning::Stores stores() {
        planning::Stores s;
        s.mission_store = &missions;
        s.goal_store = &goals;
        s.reminder_store = &reminders;
        s.clock_engine = [this] { return &engine; };
        s.config = &config;
        s.today_fn = [this] { return today; };
        s.now_fn = [this] { return now; };
        return s;
    }
    std::string day(int ahead) const { return today.addDays(ahead).toString(Qt::ISODate).toStdString(); }

    // What the person's days hold, without bookkeeping stamps: compared
    // before and after a plan that must leave no trace.
    json snapshot() {
        json days = json::array();
        for (const DailyMission& m : missions.all_missions()) {
            json tasks = json::array();
            for (const Task& t : m.tasks) tasks.push_back(json{{"id", t.id}, {"title", t.title}, {"status", t.status}, {"goal", t.goal_id}});
            days.push_back(json{{"date", m.date}, {"mission", m.main_goal}, {"why", m.why}, {"no_goal_day", m.no_goal_day}, {"tasks", tasks}});
        }
        json rem = json::array();
        for (const Reminder& r : reminders.all()) rem.push_back(json{{"id", r.id}, {"content", r.content}, {"fire_at", r.fire_at}});
        json g = json::array();
        for (const Goal& goal : goals.goals()) g.push_back(json{{"id", goal.id}, {"title", goal.title}});
        return json{{"days", days}, {"reminders", rem}, {"alarms", engine.alarms()}, {"goals", g},
                    {"blocks", config.get({"state", PLANNED_KEY}, json::object())}};
    }

    BerlinTime berlin_;
    ManualClock clk_;
    ScopedClock scoped_;
    LogCapture logs;
    TempDir dir_;
    ConfigManager config{dir_.file("config.json"), json::object()};
    MissionStore missions{dir_.file("data/missions.json")};
    GoalStore goals{dir_.file("data/goals.json")};
    ReminderStore reminders{dir_.file("data/reminders.json")};
    ClockEngine engine{&config};
    ai::AIActionLog activity{dir_.file("data/ai_actions.json")};
    QDate today{2026, 9, 29};
    QDateTime now{QDate(2026, 9, 29), QTime(10, 0)};
};

}  // namespace orvane::test
