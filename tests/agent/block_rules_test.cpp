// The browser extension's block_rules call through the agent-access server:
// the part rules of the configuration in force now, with the refresh time.
#include <gtest/gtest.h>

#include "agent/browser_clients.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "agent/status_record.h"
#include "core/settings.h"
#include "raw_http.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

TEST_F(RegistryRig, BlockRulesServesThePartsInForceToTheExtension) {
    settings::websites_blocked.set(*config, json::array({"https://www.YouTube.com/Shorts/", "youtube.com/shorts",
                                                         "news.example.com", "reddit.com/r/games"}));
    config->set({"never_block", "websites"}, json::array({"reddit.com"}));
    std::shared_ptr<agent::LocalClientRegistry> shared{reg.get(), [](auto*) {}};
    agent::PlainProviderInputs in;
    in.config = config.get();
    agent::OrvaneMCP server(std::string(), agent::plain_providers(in, {}), shared,
                            std::make_shared<agent::PairingDesk>(*config, shared));
    const int port = server.start(0);
    ASSERT_GT(port, 0);
    const std::string token = add("Browser", "extension", agent::EXTENSION_SCOPES).second;
    const auto call = [&] {
        const RawReply r = raw_exchange(
            port, raw_request("POST", "/mcp",
                              {"Host: 127.0.0.1:" + std::to_string(port), "Authorization: Bearer " + token,
                               "X-Orvane-Browser-Id: install-block-rules-1", "X-Orvane-Extension-Version: 0.8.0"},
                              R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"block_rules"}})"));
        EXPECT_EQ(r.status, 200);
        const json body = r.json_body();
        EXPECT_EQ(body["result"]["isError"], false);
        return json::parse(body["result"]["content"][0]["text"].get<std::string>());
    };
    EXPECT_EQ(call(), (json{{"parts", json::array({json{{"host", "youtube.com"}, {"path", "/shorts"}}})},
                            {"refresh_after", 120}}));
    // Never close hands the browser nothing to keep.
    config->set({"settings", "block_behavior"}, "never_close");
    EXPECT_EQ(call(), (json{{"parts", json::array()}, {"refresh_after", 120}}));
    server.stop();
}

}  // namespace
}  // namespace orvane::test
