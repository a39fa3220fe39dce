// Agent access as the start-up wires it into the main window: the toggle
// runs once, the window gets agent access to reach, the pairing watch slots start
// and stop the Settings section's watch, and a notes store present at
// start-up reaches the note tools through the window's GUI hop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/raw_http.h"
#include "agent_access_wiring.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "data/notes_store.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/window/dashboard/dashboard.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

using gui::dashboard::Dashboard;

struct AgentWiring : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::LogCapture logs;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    NotesStore notes{dir.file("data/notes.json")};
    std::unique_ptr<Dashboard> window;

    AgentWiring() {
        agent::forget_token_memory();
        window = std::make_unique<Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    }
    ~AgentWiring() override { agent::forget_token_memory(); }

    std::shared_ptr<agent::AgentAccess> wire() {
        AgentAccessWiring in;
        in.window = window.get();
        in.stores.config = &config;
        in.stores.notes = &notes;
        return wire_agent_access(std::move(in));
    }
    static int free_port() {
        agent::OrvaneMCP probe;
        const int p = probe.start(0);
        probe.stop();
        return p;
    }
    // A tool call answered while this thread runs the window's queued work.
    json call_tool(int port, const std::string& token, const std::string& name) {
        std::atomic<bool> done{false};
        test::RawReply reply;
        std::thread t([&] {
            reply = test::raw_exchange(
                port, test::raw_request("POST", "/mcp",
                                        {"Host: 127.0.0.1:" + std::to_string(port), "Authorization: Bearer " + token},
                                        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" +
                                            name + R"("}})"));
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < until) orvane::test::run_events_once();
        t.join();
        return reply.json_body();
    }
};

TEST_F(AgentWiring, OffAtStartNothingRunsAndTheWindowHasIt) {
    auto access = wire();
    ASSERT_TRUE(window->agent_access());
    gui::dashboard::AgentAccessLink& link = *window->agent_access();
    const gui::dashboard::AgentConnectInfo info = link.connect_info(false);
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.port, 8377);
    EXPECT_FALSE(access->desk_made());
    EXPECT_FALSE(window->agent_access_settings()->pairing_timer());
    // The registry getter migrates (outside a self-test).
    ASSERT_TRUE(link.registry());
    EXPECT_TRUE(settings::local_clients_migrated.get(config));
}

TEST_F(AgentWiring, TheToggleStartsAndStopsTheServerAndTheNotesReachTheTools) {
    const Note note = notes.add("Quarterly plan", "Draft the roadmap");
    const int port = free_port();
    settings::mcp_server_enabled.set(config, true);
    settings::mcp_port.set(config, port);
    auto access = wire();
    ASSERT_TRUE(window->agent_access());
    gui::dashboard::AgentAccessLink& link = *window->agent_access();
    EXPECT_TRUE(link.connect_info(false).running);
    // The toggle started the Settings section's pairing watch with the desk.
    auto* section = window->agent_access_settings();
    ASSERT_TRUE(section->pairing_timer());
    EXPECT_TRUE(section->pairing_timer()->isActive());
    EXPECT_TRUE(section->watched_desk());
    EXPECT_EQ(link.desk(), link.desk());

    const auto [client, token] =
        link.registry()->register_client("helper", "agent", {}, {"library.read"});
    const json answer = call_tool(port, token, "notes_list");
    const json result = answer["result"];
    ASSERT_TRUE(result.is_object()) << answer.dump();
    EXPECT_FALSE(result.value("isError", true)) << answer.dump();
    const std::string text = result["content"][0].value("text", "");
    EXPECT_NE(text.find(note.id), std::string::npos) << text;

    settings::mcp_server_enabled.set(config, false);
    link.apply_toggle();
    EXPECT_FALSE(link.connect_info(false).running);
    EXPECT_FALSE(section->pairing_timer()->isActive());
    EXPECT_FALSE(section->watched_desk());

    // Connect info with create mints the agent client.
    EXPECT_FALSE(link.connect_info(true).token.empty());

    // Once agent access is gone the window's link answers as a server that
    // is off.
    access.reset();
    link.apply_toggle();
    EXPECT_FALSE(link.connect_info(false).running);
}

TEST_F(AgentWiring, ProvidersHandTheNotesStoreOnlyWhenThereIsOne) {
    agent::PlainProviderInputs in;
    in.config = &config;
    EXPECT_FALSE(agent_providers(in, nullptr, nullptr).notes_store);
    in.notes = &notes;
    const agent::Providers p = agent_providers(in, nullptr, nullptr);
    ASSERT_TRUE(p.notes_store);
    EXPECT_EQ(p.notes_store(), static_cast<NotesLibrary*>(&notes));
    EXPECT_FALSE(p.planning);
}

}  // namespace
}  // namespace orvane::app
