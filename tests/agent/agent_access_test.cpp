// Starting agent access at start-up: only when switched on, on the
// configured port, never migrating the old agent token in a self-test, and
// a taken port logged while the program runs on.
#include <gtest/gtest.h>

#include "agent/agent_access.h"
#include "agent/mcp_server.h"
#include "core/settings.h"
#include "raw_http.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

struct AgentAccess : RegistryRig {
    // A port free right now.
    static int free_port() {
        agent::OrvaneMCP probe;
        const int p = probe.start(0);
        probe.stop();
        return p;
    }
    void switch_on(int port) {
        settings::mcp_server_enabled.set(*config, true);
        settings::mcp_port.set(*config, port);
    }
};

TEST_F(AgentAccess, ThePort) {
    EXPECT_EQ(agent::configured_port(*config), 8377);
    config->set({"settings", "mcp_port"}, 0);
    EXPECT_EQ(agent::configured_port(*config), 8377);
    config->set({"settings", "mcp_port"}, 9123);
    EXPECT_EQ(agent::configured_port(*config), 9123);
}

TEST_F(AgentAccess, SwitchedOffNothingStarts) {
    EXPECT_FALSE(agent::start_agent_access(*config, {}, false));
    EXPECT_EQ(logs.infos("MCP server listening"), 0);
}

TEST_F(AgentAccess, ASelfTestOpensNoPortAndNeverMigratesTheOldToken) {
    const std::string legacy = remember("legacy-agent-token-0123456789abcdef");
    config->set({"state", "mcp_token"}, legacy);
    const int port = free_port();
    switch_on(port);
    auto server = agent::start_agent_access(*config, {}, true);
    EXPECT_FALSE(server);
    EXPECT_EQ(logs.infos("MCP server not started: a self-test opens no port"), 1);
    EXPECT_FALSE(settings::local_clients_migrated.get(*config));
    EXPECT_TRUE(reg->list_clients().empty());
    {
        agent::OrvaneMCP other;  // the port is still free
        EXPECT_EQ(other.start(port), port);
        other.stop();
    }

    server = agent::start_agent_access(*config, {}, false);
    ASSERT_TRUE(server);
    EXPECT_TRUE(settings::local_clients_migrated.get(*config));
    ASSERT_EQ(reg->list_clients().size(), 1u);
    // The migrated token reaches the server.
    const RawReply r = raw_exchange(*server->port(), raw_request("POST", "/mcp", {"Authorization: Bearer " + legacy},
                                                                 R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    EXPECT_EQ(r.status, 200);
}

TEST_F(AgentAccess, ATakenPortIsLoggedAndNothingStarts) {
    agent::OrvaneMCP holder;
    const int port = holder.start(0);
    switch_on(port);
    EXPECT_FALSE(agent::start_agent_access(*config, {}, false));
    EXPECT_EQ(logs.warnings("MCP server failed to start: 127.0.0.1:" + std::to_string(port) + " could not be bound"), 1);
}

}  // namespace
}  // namespace orvane::test
