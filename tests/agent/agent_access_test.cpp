// Agent access switched on and off inside the running program: the toggle
// is the one way the server starts, on the configured port; the desk is
// made only when asked for; a taken port is logged and leaves the setting
// on; the agent token is minted again after a revoke; and switching off
// never waits on a request parked in a GUI hop.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "agent/agent_access.h"
#include "agent/mcp_server.h"
#include "agent/status_record.h"
#include "core/settings.h"
#include "data/library_seam.h"
#include "raw_http.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// A notes store whose reads are counted (on the GUI thread only).
class ParkedNotes final : public NotesLibrary {
public:
    mutable int reads = 0;
    std::string path() const override { return {}; }
    std::vector<LibraryNote> all() const override {
        ++reads;
        return {};
    }
    std::optional<LibraryNote> get(const std::string&) const override {
        ++reads;
        return std::nullopt;
    }
};

struct AgentAccessRig : RegistryRig {
    // The GUI thread: posted work runs only when the test says so.
    std::mutex mu;
    std::vector<std::function<void()>> posted;
    int providers_made = 0;
    ParkedNotes notes;
    std::vector<std::string> watch;  // "start" / "stop"

    std::unique_ptr<agent::AgentAccess> make(bool selftest = false) {
        agent::AgentAccessParts parts;
        parts.config = config.get();
        parts.selftest = selftest;
        parts.hop = agent::hop_through([this](std::function<void()> fn) {
            std::lock_guard lock(mu);
            posted.push_back(std::move(fn));
        });
        parts.providers = [this](agent::RunOnGui hop) {
            ++providers_made;
            agent::PlainProviderInputs in;
            in.config = config.get();
            in.notes = &notes;
            return agent::plain_providers(in, std::move(hop));
        };
        parts.start_pairing_watch = [this](std::shared_ptr<agent::PairingDesk> desk) {
            EXPECT_TRUE(desk);
            watch.push_back("start");
        };
        parts.stop_pairing_watch = [this] { watch.push_back("stop"); };
        return std::make_unique<agent::AgentAccess>(std::move(parts));
    }
    std::size_t posted_count() {
        std::lock_guard lock(mu);
        return posted.size();
    }
    void run_posted() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mu);
            now.swap(posted);
        }
        for (auto& fn : now) fn();
    }

    static int free_port() {
        agent::OrvaneMCP probe;
        const int p = probe.start(0);
        probe.stop();
        return p;
    }
    static bool port_free(int port) {
        agent::OrvaneMCP probe;
        try {
            probe.start(port);
        } catch (const std::exception&) {
            return false;
        }
        probe.stop();
        return true;
    }
    void set_on(bool on) { settings::mcp_server_enabled.set(*config, on); }
    void switch_on(int port) {
        set_on(true);
        settings::mcp_port.set(*config, port);
    }
    static int ping(int port, const std::string& token = {}) {
        std::vector<std::string> lines{"Host: 127.0.0.1:" + std::to_string(port)};
        if (!token.empty()) lines.push_back("Authorization: Bearer " + token);
        return raw_exchange(port, raw_request("POST", "/mcp", lines, R"({"jsonrpc":"2.0","id":1,"method":"ping"})"))
            .status;
    }
};

TEST_F(AgentAccessRig, ThePort) {
    EXPECT_EQ(agent::configured_port(*config), 8377);
    config->set({"settings", "mcp_port"}, 0);
    EXPECT_EQ(agent::configured_port(*config), 8377);
    config->set({"settings", "mcp_port"}, 9123);
    EXPECT_EQ(agent::configured_port(*config), 9123);
}

TEST_F(AgentAccessRig, OffAtLaunchNothingListensNoWatchNoDesk) {
    const int port = free_port();
    settings::mcp_port.set(*config, port);
    auto access = make();
    access->apply_toggle();
    EXPECT_FALSE(access->server());
    EXPECT_FALSE(access->connect_info().running);
    EXPECT_TRUE(watch.empty());
    EXPECT_FALSE(access->desk_made());
    EXPECT_TRUE(port_free(port));
}

TEST_F(AgentAccessRig, OnTwiceOneServerOffThenOnANewServerOnTheSamePort) {
    const int port = free_port();
    switch_on(port);
    auto access = make();
    const int listening = logs.infos("MCP server listening");
    access->apply_toggle();
    access->apply_toggle();
    ASSERT_TRUE(access->server());
    EXPECT_EQ(providers_made, 1);
    EXPECT_EQ(logs.infos("MCP server listening on 127.0.0.1:" + std::to_string(port)), listening + 1);
    EXPECT_EQ(watch, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(access->desk_made());
    EXPECT_EQ(ping(port), 401);
    const agent::ConnectInfo on = access->connect_info();
    EXPECT_EQ(on.port, port);
    EXPECT_TRUE(on.running);

    set_on(false);
    access->apply_toggle();
    access->apply_toggle();
    EXPECT_FALSE(access->server());
    EXPECT_FALSE(access->connect_info().running);
    EXPECT_EQ(watch, (std::vector<std::string>{"start", "stop"}));
    EXPECT_TRUE(port_free(port));

    set_on(true);
    access->apply_toggle();
    ASSERT_TRUE(access->server());
    EXPECT_EQ(providers_made, 2);
    EXPECT_EQ(access->server()->port(), port);
    EXPECT_EQ(ping(port), 401);
    EXPECT_EQ(watch, (std::vector<std::string>{"start", "stop", "start"}));
}

TEST_F(AgentAccessRig, ATakenPortIsLoggedTheSettingStaysOnAndTheWatchStillStarts) {
    agent::OrvaneMCP holder;
    const int port = holder.start(0);
    switch_on(port);
    auto access = make();
    access->apply_toggle();
    EXPECT_FALSE(access->server());
    EXPECT_EQ(logs.warnings("MCP server failed to start: 127.0.0.1:" + std::to_string(port) + " could not be bound"), 1);
    const agent::ConnectInfo info = access->connect_info();
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.port, port);
    EXPECT_TRUE(settings::mcp_server_enabled.get(*config));
    EXPECT_EQ(watch, (std::vector<std::string>{"start"}));

    // Once the port is free the next toggle starts it.
    holder.stop();
    access->apply_toggle();
    EXPECT_TRUE(access->server());
}

TEST_F(AgentAccessRig, PortZeroOrMissingListensOn8377) {
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "0");
        config->set({"settings"}, json::object());
        set_on(true);
        if (!missing) config->set({"settings", "mcp_port"}, 0);
        auto access = make();
        access->apply_toggle();
        EXPECT_EQ(access->connect_info().port, 8377);
        // Another program on this machine may hold 8377; then the failure
        // names it.
        if (access->server())
            EXPECT_EQ(access->server()->port(), 8377);
        else
            EXPECT_GE(logs.warnings("MCP server failed to start: 127.0.0.1:8377 could not be bound"), 1);
    }
}

TEST_F(AgentAccessRig, CreateAfterARevokeMintsANewAgentClient) {
    auto access = make();
    // Reading writes nothing: the first ask to create makes the agent client.
    EXPECT_EQ(access->connect_info().token, "");
    EXPECT_EQ(access->connect_info().token_place, SecretPlace::Nowhere);
    EXPECT_FALSE(reg->agent_client());
    const std::string first = remember(access->connect_info(true).token);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(access->connect_info().token_place, SecretPlace::Keyring);
    const std::optional<agent::LocalClient> client = reg->agent_client();
    ASSERT_TRUE(client);
    EXPECT_EQ(access->token(true), first);

    ASSERT_TRUE(reg->revoke(client->id));
    EXPECT_EQ(access->connect_info().token, "");  // revoked: nothing, and no failure
    const std::string second = remember(access->connect_info(true).token);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    ASSERT_TRUE(reg->agent_client());
    EXPECT_NE(reg->agent_client()->id, client->id);
    EXPECT_EQ(logs.warnings("agent access token unavailable"), 0);

    // The new token opens the server.
    const int port = free_port();
    switch_on(port);
    access->apply_toggle();
    EXPECT_EQ(ping(port, second), 200);
    EXPECT_EQ(ping(port, first), 401);
}

TEST_F(AgentAccessRig, ATokenThatCannotBeReadIsLoggedAndEmpty) {
    auto access = make();
    remember(access->token(true));
    agent::forget_token_memory();
    store().set_mode(Mode::Locked);
    EXPECT_EQ(access->token(), "");
    EXPECT_EQ(access->connect_info(true).token, "");
    EXPECT_EQ(logs.warnings("agent access token unavailable: the credential store could not be read"), 2);
}

TEST_F(AgentAccessRig, ASelfTestOpensNoPortAndNeverMigratesTheOldToken) {
    const std::string legacy = remember("legacy-agent-token-0123456789abcdef");
    config->set({"state", "mcp_token"}, legacy);
    const int port = free_port();
    switch_on(port);
    {
        auto access = make(/*selftest=*/true);
        access->apply_toggle();
        EXPECT_FALSE(access->server());
        access->registry();
        EXPECT_EQ(logs.infos("MCP server not started: a self-test opens no port"), 1);
        EXPECT_FALSE(settings::local_clients_migrated.get(*config));
        EXPECT_TRUE(reg->list_clients().empty());
        EXPECT_TRUE(port_free(port));
    }
    auto access = make();
    access->apply_toggle();
    ASSERT_TRUE(access->server());
    EXPECT_TRUE(settings::local_clients_migrated.get(*config));
    ASSERT_EQ(reg->list_clients().size(), 1u);
    EXPECT_EQ(ping(port, legacy), 200);
}

TEST_F(AgentAccessRig, SwitchingOffWhileARequestWaitsInAHopReturnsAtOnce) {
    const auto [client, token] = add("agent", "agent", {"library.read"});
    const int port = free_port();
    switch_on(port);
    auto access = make();
    access->apply_toggle();
    ASSERT_TRUE(access->server());

    RawReply reply;
    std::thread request([&, token = token] {
        reply = raw_exchange(port, raw_request("POST", "/mcp",
                                               {"Host: 127.0.0.1:" + std::to_string(port), "Authorization: Bearer " + token},
                                               R"({"jsonrpc":"2.0","id":7,"method":"tools/call",)"
                                               R"("params":{"name":"notes_list"}})"));
    });
    // The notes read is parked in the hop: the GUI thread (this one) is busy.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (posted_count() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(posted_count(), 1u);

    set_on(false);
    const auto t0 = Clock::now();
    access->apply_toggle();
    const auto took = Clock::now() - t0;
    request.join();
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_FALSE(access->server());
    EXPECT_TRUE(port_free(port));

    ASSERT_EQ(reply.status, 200);
    const json result = reply.json_body()["result"];
    EXPECT_EQ(result.value("isError", false), true);
    EXPECT_EQ(result["content"][0].value("text", ""), "Tool failed: waiting for on-screen input in Orvane");
    // The call it asked for is dropped, never run later.
    run_posted();
    EXPECT_EQ(notes.reads, 0);
}

}  // namespace
}  // namespace orvane::test
