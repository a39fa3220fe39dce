#include "ai/situation.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "ai/profile_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/capture_reads.h"
#include "data/goal_reads.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/planning_reads.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

class WaitingLog : public TaskLogObserver {
public:
    explicit WaitingLog(int n) : n_(n) {}
    json unfinished_earlier() override {
        json out = json::array();
        for (int i = 0; i < n_; ++i) out.push_back({{"id", std::to_string(i)}, {"title", "Old " + std::to_string(i)},
                                                    {"date", "2025-01-0" + std::to_string(1 + i % 7)}});
        return out;
    }

private:
    int n_;
};

class Reminders : public ReminderReader {
public:
    std::vector<json> items;
    std::vector<json> pending() const override { return items; }
};

// A profile whose record cannot be read while its memories can.
class BrokenProfile : public ::orvane::ProfileStore {
public:
    json profile() const override { throw std::runtime_error("cannot convert"); }
    json memory(const std::string&) const override {
        json items = json::array();
        items.push_back({{"content", " Deep work in the morning "}, {"confidence", "user_confirmed"}});
        items.push_back({{"content", "guess"}, {"confidence", "inferred"}});
        items.push_back({{"content", "  "}, {"confidence", "user_confirmed"}});
        for (int i = 0; i < 10; ++i) items.push_back({{"content", "fact " + std::to_string(i)}, {"confidence", "user_confirmed"}});
        return items;
    }
};

class SituationTest : public ::testing::Test {
protected:
    SituationTest() : scoped_(clk_) { clk_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }

    static Task task(const std::string& title, const std::string& status = "pending") {
        Task t;
        t.title = title;
        t.status = status;
        return t;
    }
    void set_tasks(std::vector<Task> tasks, const std::string& goal = "Ship the beta") {
        DailyMission d;
        d.main_goal = goal;
        d.tasks = std::move(tasks);
        missions.set_mission(d);
    }
    std::vector<std::string> block_lines(const SituationStores& stores) {
        const std::string block = render_prompt_block(build_snapshot(stores));
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t nl; (nl = block.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(block.substr(start, nl - start));
        out.push_back(block.substr(start));
        return out;
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json")};
    MissionStore missions{dir_.file("data/missions.json")};
};

TEST_F(SituationTest, WithNoStoresEverySectionIsEmpty) {
    const json snap = build_snapshot({}, 1736326800.0);
    EXPECT_EQ(snap["now"], json({{"ts", 1736326800.0}, {"date", "2025-01-08"}}));
    std::vector<std::string> keys;
    for (const auto& [k, v] : snap.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"now", "mission", "earlier", "roadmap", "reminders", "brain_dump",
                                              "learning", "stats", "self_care", "dnd", "profile", "memory"}));
    EXPECT_EQ(snap["mission"]["exists"], false);
    EXPECT_EQ(snap["mission"]["tasks"], json::array());
    EXPECT_EQ(snap["earlier"], json({{"total", 0}, {"items", json::array()}}));
    EXPECT_EQ(snap["reminders"]["next"], nullptr);
    EXPECT_EQ(snap["learning"], json({{"due", 0}, {"new", 0}, {"total", 0}, {"reviewed_today", 0}}));
    EXPECT_EQ(snap["dnd"], json({{"paused", false}, {"until_ts", 0.0}}));
    EXPECT_EQ(snap["profile"], nullptr);
    EXPECT_EQ(snap["memory"], json::array());
    EXPECT_EQ(render_prompt_block(snap),
              "Right now across the app (your live awareness):\n  No mission or tasks for today yet.");
    EXPECT_EQ(render_prompt_block(json::object()), "");
    // The stand-in readers of stores not built yet answer the same.
    const GoalReader goals;
    const ReminderReader reminders;
    const BrainDumpReader dump;
    EXPECT_EQ(build_snapshot({.goals = &goals, .reminders = &reminders, .brain_dump = &dump}, 1736326800.0), snap);
}

TEST_F(SituationTest, MissionSectionCountsDoneAndTheTaskInHand) {
    set_tasks({task("Write tests", "completed"), task("Old idea", "skipped")});
    json snap = build_snapshot({.missions = &missions});
    EXPECT_EQ(snap["mission"]["done"], 1);
    EXPECT_EQ(snap["mission"]["total"], 2);
    EXPECT_EQ(snap["mission"]["complete"], false);
    EXPECT_EQ(snap["mission"]["in_hand"], "");
    EXPECT_EQ(block_lines({.missions = &missions}),
              (std::vector<std::string>{"Right now across the app (your live awareness):",
                                        "  Today's mission: Ship the beta", "  Tasks, in their order: 1/2 tasks done",
                                        "    [x] Write tests", "    [ ] Old idea"}));

    std::vector<Task> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(task("T" + std::to_string(i), i == 0 ? "done" : "pending"));
    set_tasks(ten, "");
    const auto lines = block_lines({.missions = &missions});
    EXPECT_EQ(lines[1], "  Today's mission: none set (a mission is optional; they work from their task list).");
    EXPECT_EQ(lines[2], "  Tasks, in their order: 1/10 tasks done");
    EXPECT_EQ(lines[3], "    [x] T0");
    EXPECT_EQ(lines[10], "    [ ] T7");
    EXPECT_EQ(lines[11], "  Task in hand right now: T1");
    EXPECT_EQ(lines[12], "  Up next: T2; T3");
    EXPECT_EQ(lines.size(), 13u);
}

TEST_F(SituationTest, EarlierTasksShowThirtyRows) {
    WaitingLog log(35);
    missions.attach_task_log(&log);
    const json snap = build_snapshot({.missions = &missions});
    EXPECT_EQ(snap["earlier"]["total"], 35);
    EXPECT_EQ(snap["earlier"]["items"].size(), 30u);
    EXPECT_EQ(snap["earlier"]["items"][0], json({{"title", "Old 0"}, {"date", "2025-01-01"}}));
    const auto lines = block_lines({.missions = &missions});
    EXPECT_EQ(lines[2], "  Waiting from earlier days (left unfinished, their own words, newest first; 35 in all):");
    EXPECT_EQ(lines[3], "    - Old 0 (2025-01-01)");
    EXPECT_EQ(lines[32], "    - Old 29 (2025-01-02)");
    EXPECT_EQ(lines[33], "    ... and 5 older ones not shown");
    missions.attach_task_log(nullptr);
}

TEST_F(SituationTest, RemindersAndTheRestOfTheBlock) {
    const double now = clk_.now();
    Reminders reminders;
    reminders.items = {{{"content", "Call mum"}, {"fire_at", now - 7200}},
                       {{"content", "Stretch"}, {"fire_at", now + 90}},
                       {{"content", "Someday"}, {"fire_at", 0}}};
    orvane::settings::pause_until.set(config, now + 1500);
    orvane::settings::self_care_breaks.set(config, {{"date", "2025-01-08"}, {"count", 2}});
    missions.increment({{"focused_minutes", 25.7}, {"distracted_minutes", 4.2}, {"nudges_sent", 3}});
    LearningStore cards(dir_.file("data/learning.json"));
    cards.add("front 1", "back 1");
    cards.add("front 2", "back 2");
    const SituationStores stores{.missions = &missions, .reminders = &reminders, .learning = &cards, .config = &config};
    const json snap = build_snapshot(stores);
    EXPECT_EQ(snap["reminders"]["pending_count"], 3);
    EXPECT_EQ(snap["reminders"]["next"], json({{"content", "Call mum"}, {"fire_at", now - 7200}}));
    EXPECT_EQ(snap["reminders"]["upcoming"][0]["content"], "Someday");
    EXPECT_EQ(snap["stats"]["focused_minutes"], 25);
    EXPECT_EQ(snap["learning"]["total"], 2);
    EXPECT_EQ(snap["learning"]["new"], 2);
    EXPECT_EQ(snap["learning"]["reviewed_today"], 0);
    EXPECT_EQ(relative_time(now + 90, now), "in 1m");
    EXPECT_EQ(relative_time(now - 7200, now), "2h ago");
    EXPECT_EQ(relative_time(now, now), "in 1m");
    EXPECT_EQ(relative_time(now - 3 * 86400 - 5, now), "3d ago");
    EXPECT_EQ(relative_time(0, now), "");
    EXPECT_EQ(block_lines(stores),
              (std::vector<std::string>{"Right now across the app (your live awareness):",
                                        "  No mission or tasks for today yet.",
                                        "  Reminders: 3 pending (next: Call mum 2h ago), 1 overdue",
                                        "  Learning: 2 cards due, 0 reviewed today",
                                        "  Today so far: 25m focused, 4m distracted, 3 nudges",
                                        "  Self-care: 2 break(s) taken today", "  Do Not Disturb is ON (in 25m)"}));
    // Yesterday's break count is not today's.
    orvane::settings::self_care_breaks.set(config, {{"date", "2025-01-07"}, {"count", 2}});
    EXPECT_EQ(build_snapshot(stores)["self_care"]["breaks_today"], 0);
}

TEST_F(SituationTest, ABrokenProfileLeavesMemoryFilled) {
    BrokenProfile profiles;
    const json snap = build_snapshot({.profiles = &profiles});
    EXPECT_EQ(snap["profile"], nullptr);
    ASSERT_EQ(snap["memory"].size(), 8u);
    EXPECT_EQ(snap["memory"][0], "Deep work in the morning");
    EXPECT_EQ(snap["memory"][7], "fact 6");

    ai::ProfileStore real(dir_.file("data/profile.json"));
    real.update_profile({{"display_name", "Ana"}});
    EXPECT_EQ(build_snapshot({.profiles = &real})["profile"]["display_name"], "Ana");
}

TEST_F(SituationTest, ABurstOfChangesGivesOneSignalAfterTheLast) {
    ai::ProfileStore profiles(dir_.file("data/profile.json"));
    SituationService service({.missions = &missions, .profiles = &profiles, .config = &config});
    QSignalSpy spy(&service, &SituationService::situation_changed);
    QElapsedTimer timer;
    timer.start();
    qint64 fired_at = -1;
    QObject::connect(&service, &SituationService::situation_changed, [&] { fired_at = timer.elapsed(); });
    qint64 last = 0;
    for (int i = 0; i < 5; ++i) {
        // Read before the change: the wait restarts inside it, and the save
        // it makes can take a few milliseconds on a loaded machine.
        last = timer.elapsed();
        if (i % 2) profiles.add_memory("goal", "goal " + std::to_string(i));
        else set_tasks({task("T" + std::to_string(i))});
        if (i < 4) QTest::qWait(20);
    }
    ASSERT_TRUE(spy.wait(3000));
    QTest::qWait(300);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_GE(fired_at - last, 199);
    EXPECT_EQ(service.snapshot()["mission"]["tasks"][0]["title"], "T4");
    EXPECT_EQ(service.prompt_block(), render_prompt_block(service.snapshot()));
}

}  // namespace
}  // namespace orvane::ai
