#include <gtest/gtest.h>

#include <QDateTime>
#include <chrono>

#include "agent/library_adapters.h"
#include "agent/status_record.h"
#include "agent/tools.h"
#include "data/brain_dump_store.h"
#include "data/notes_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "orvane_version.h"

namespace orvane::test {
namespace {

struct StatusRecord : ::testing::Test {
    ManualClock clock{0};
    ScopedClock scoped{clock};
    TempDir dir;
    ConfigManager config{std::string(), json::object()};
    std::unique_ptr<MissionStore> missions;

    StatusRecord() {
        clock.set_local(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        missions = std::make_unique<MissionStore>(dir.file("data/missions.json"));
    }
    static std::vector<std::string> keys(const json& j) {
        std::vector<std::string> out;
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
        return out;
    }
};

TEST_F(StatusRecord, ADayWithoutAMissionHasNoMissionMember) {
    const json r = agent::build_status_record(config, missions.get());
    EXPECT_EQ(keys(r), (std::vector<std::string>{"app_version", "today", "away_mode", "monitoring_paused"}));
    EXPECT_EQ(r["app_version"], ORVANE_VERSION);
    EXPECT_EQ(r["today"]["date"], "2026-03-10");
    EXPECT_EQ(keys(r["today"]), (std::vector<std::string>{"date", "focused_minutes", "distracted_minutes", "nudges_sent",
                                                          "tasks_completed", "focus_sessions_completed"}));
    EXPECT_EQ(r["away_mode"], false);
}

TEST_F(StatusRecord, TheMissionItsTasksAndWhatTheMonitorRuns) {
    DailyMission day;
    day.date = today_str();
    day.main_goal = "Ship the draft";
    day.why = "Due Friday";
    Task a;
    a.title = "Outline";
    a.status = "completed";
    Task b;
    b.title = "Write";
    day.tasks = {a, b};
    missions->set_mission(day);
    config.set({"state", "away_active"}, true);
    agent::MonitorStatus monitor;
    monitor.wind_down = [] { return json{{"active", false}}; };
    monitor.time_block = [] {
        return json{{"active", true}, {"label", "Deep work"}, {"index", 1}, {"count", 3}, {"remaining_min", 12.5},
                    {"is_break", false}, {"next_label", "Break"}};
    };
    const json r = agent::build_status_record(config, missions.get(), monitor);
    EXPECT_EQ(keys(r), (std::vector<std::string>{"app_version", "mission", "today", "away_mode", "monitoring_paused",
                                                 "time_block"}));
    EXPECT_EQ(r["mission"], json({{"goal", "Ship the draft"},
                                  {"why", "Due Friday"},
                                  {"tasks", {{{"title", "Outline"}, {"status", "completed"}}, {{"title", "Write"}, {"status", "active"}}}}}));
    EXPECT_EQ(r["away_mode"], true);
    EXPECT_EQ(r["time_block"]["label"], "Deep work");

    monitor.time_block = []() -> json { throw std::runtime_error("unreadable"); };
    EXPECT_FALSE(agent::build_status_record(config, missions.get(), monitor).contains("time_block"))
        << "a part that fails to read is left out";
}

TEST_F(StatusRecord, ThePlainProvidersServeTheRecordTheJournalAndTheStores) {
    agent::PlainProviderInputs in;
    in.config = &config;
    in.missions = missions.get();
    in.context_thread = [] { return std::vector<std::string>{"[09:00] Opened the editor"}; };
    const agent::Providers p = agent::plain_providers(in, {});
    ASSERT_TRUE(p.get_status);
    EXPECT_EQ(p.get_status()["today"]["date"], "2026-03-10");
    EXPECT_EQ(p.get_thread(), std::vector<std::string>{"[09:00] Opened the editor"});
    EXPECT_FALSE(p.run_on_gui);
    EXPECT_TRUE(p.apply_changes) << "changes go to the program's change applier";
    EXPECT_FALSE(p.declared_activity_store);
    EXPECT_TRUE(p.registry);

    // The record's parts lock themselves, so it needs no turn of the GUI
    // thread: it is answered at once while that thread is held.
    const agent::RunOnGui held = agent::hop_through([](std::function<void()>) {});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(agent::plain_providers(in, held).get_status()["today"]["date"], "2026-03-10");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST_F(StatusRecord, TheBrainDumpToolsReachTheRealStore) {
    BrainDumpStore dump(dir.file("data/brain_dump.json"));
    const auto library = agent::brain_dump_library(dump);
    agent::PlainProviderInputs in;
    in.brain_dump = library.get();
    const agent::Providers p = agent::plain_providers(in, {});
    const agent::LocalClient client = agent::LocalClient::make("cl_agent01", "Agent", "agent", {}, {"*"});
    const agent::ToolResult added =
        agent::call_tool(p, "brain_dump_add", json{{"text", "  Call the plumber  "}, {"category", "Task"}}, client);
    ASSERT_FALSE(added.is_error) << added.text;
    const std::vector<BrainDumpItem> items = dump.all(std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].content, "Call the plumber");
    EXPECT_EQ(items[0].category, "task");
    EXPECT_EQ(json::parse(added.text)["id"], items[0].id);
    const json listed = json::parse(agent::call_tool(p, "brain_dump_list", json::object(), client).text);
    EXPECT_EQ(listed["items"][0]["text"], "Call the plumber");
}

// The note tools read the notes store itself: live notes only, deleted
// ones still reachable by id.
TEST_F(StatusRecord, TheNoteToolsReadTheRealStore) {
    NotesStore notes(dir.file("data/notes.json"));
    const Note kept = notes.add("Trip", "Pack the zebra passport");
    const Note gone = notes.add("Old", "zebra stripes");
    notes.soft_delete(gone.id);
    agent::PlainProviderInputs in;
    in.notes = &notes;
    const agent::Providers p = agent::plain_providers(in, {});
    const agent::LocalClient client = agent::LocalClient::make("cl_agent01", "Agent", "agent", {}, {"*"});
    const json listed = json::parse(agent::call_tool(p, "notes_list", json::object(), client).text);
    ASSERT_EQ(listed["total"], 1);
    EXPECT_EQ(listed["notes"][0]["id"], kept.id);
    const json found = json::parse(agent::call_tool(p, "notes_search", json{{"query", "zebra"}}, client).text);
    EXPECT_EQ(found["notes"].size(), 1u);
    const agent::ToolResult got = agent::call_tool(p, "notes_get", json{{"id", kept.id}}, client);
    ASSERT_FALSE(got.is_error) << got.text;
    EXPECT_NE(got.text.find("Pack the zebra passport"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
