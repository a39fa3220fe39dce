// Pointing Claude Desktop at agent access: its one client, the bridge
// command, the settings entry, the merge into its settings file and the
// backed-up write, in temporary folders with the fake credential store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "agent/claude_desktop.h"
#include "core/json_parse.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

namespace fs = std::filesystem;
using agent::BridgeOverrides;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void spit(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
unsigned mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}
std::vector<std::string> keys(const json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

struct ClaudeDesktop : RegistryRig {
    TempDir dir;
    BridgeOverrides plain() const {
        BridgeOverrides o;
        o.installed = true;
        o.program = dir.file("app/Orvane");
        return o;
    }
};

TEST_F(ClaudeDesktop, TheBridgeCommand) {
    BridgeOverrides o = plain();
    // No bridge program beside the main one: the main program runs it.
    agent::BridgeCommand c = agent::bridge_command(o);
    EXPECT_EQ(c.command, dir.file("app/Orvane"));
    EXPECT_EQ(c.args, (std::vector<std::string>{"--mcp-bridge"}));
    json entry = agent::config_entry("tok", 8377, o);
    EXPECT_EQ(keys(entry), (std::vector<std::string>{"command", "args", "env"}));
    EXPECT_EQ(entry["args"], json({"--mcp-bridge"}));
    EXPECT_EQ(keys(entry["env"]), (std::vector<std::string>{"ORVANE_MCP_TOKEN", "ORVANE_MCP_PORT"}));
    EXPECT_EQ(entry["env"]["ORVANE_MCP_PORT"], "8377");

    spit(dir.file("app/OrvaneMCP"), "#!/bin/sh\n");
    c = agent::bridge_command(o);
    EXPECT_EQ(c.command, dir.file("app/OrvaneMCP"));
    EXPECT_TRUE(c.args.empty());
    entry = agent::config_entry("tok", 9001, o);
    EXPECT_EQ(keys(entry), (std::vector<std::string>{"command", "env"}));
    EXPECT_EQ(entry["env"]["ORVANE_MCP_PORT"], "9001");

    // A development run looks in its build folder the same way.
    BridgeOverrides dev;
    dev.installed = false;
    dev.program = dir.file("build/app/Orvane");
    dev.dev_root = dir.file("build/bridge");
    EXPECT_EQ(agent::bridge_command(dev).args, (std::vector<std::string>{"--mcp-bridge"}));
    spit(dir.file("build/bridge/OrvaneMCP"), "");
    EXPECT_EQ(agent::bridge_command(dev).command, dir.file("build/bridge/OrvaneMCP"));
}

TEST_F(ClaudeDesktop, TheSnippetEscapesNonAscii) {
    BridgeOverrides o = plain();
    o.program = dir.file("Programme/Orvane Café/Orvane");
    const std::string text = agent::config_snippet("k3y", 8377, o);
    EXPECT_EQ(text.find("é"), std::string::npos);
    EXPECT_NE(text.find("Caf\\u00e9"), std::string::npos);
    EXPECT_NE(text.find("\n  \"mcpServers\": {\n    \"orvane\": {"), std::string::npos) << text;
    const json j = json::parse(text);
    EXPECT_EQ(j["mcpServers"]["orvane"]["command"], o.program);
    EXPECT_EQ(j["mcpServers"]["orvane"]["env"]["ORVANE_MCP_TOKEN"], "k3y");
}

TEST_F(ClaudeDesktop, MergingIntoItsSettings) {
    const BridgeOverrides o = plain();
    const json entry = agent::config_entry("k", 8377, o);
    struct Case {
        const char* what;
        std::string existing;
        std::string reason;     // when left alone
        std::string expected;   // the merged object, when merged
    };
    const std::string e = entry.dump();
    const std::vector<Case> cases{
        {"empty", "", "", R"({"mcpServers":{"orvane":)" + e + "}}"},
        {"blank", "  \n ", "", R"({"mcpServers":{"orvane":)" + e + "}}"},
        {"servers null", R"({"a":1,"mcpServers":null})", "", R"({"a":1,"mcpServers":{"orvane":)" + e + "}}"},
        {"no servers yet", R"({"z":1,"a":2})", "", R"({"z":1,"a":2,"mcpServers":{"orvane":)" + e + "}}"},
        {"others kept, ours last", R"({"mcpServers":{"zed":{"command":"z"},"abc":{"command":"a"}},"theme":"dark"})",
         "", R"({"mcpServers":{"zed":{"command":"z"},"abc":{"command":"a"},"orvane":)" + e + R"(},"theme":"dark"})"},
        {"ours replaced in place", R"({"mcpServers":{"zed":{},"orvane":{"command":"old"},"abc":{}}})", "",
         R"({"mcpServers":{"zed":{},"orvane":)" + e + R"(,"abc":{}}})"},
        {"not JSON", "{mcpServers:", agent::MERGE_NOT_JSON, ""},
        {"a list", "[1,2]", agent::MERGE_NOT_OBJECT, ""},
        {"a text", "\"x\"", agent::MERGE_NOT_OBJECT, ""},
        {"servers a list", R"({"mcpServers":[]})", agent::MERGE_SERVERS_NOT_OBJECT, ""},
        {"servers a text", R"({"mcpServers":"x"})", agent::MERGE_SERVERS_NOT_OBJECT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const agent::MergeResult r = agent::merged_config(c.existing, "k", 8377, o);
        EXPECT_EQ(r.reason, c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(json::parse(r.text).dump(), json::parse(c.expected).dump());
        } else {
            EXPECT_TRUE(r.text.empty());
        }
    }
    // Non-ASCII already in the file comes back escaped, meaning unchanged.
    const agent::MergeResult r = agent::merged_config(R"({"name":"Zoë ☕"})", "k", 8377, o);
    EXPECT_EQ(r.text.find("Zoë"), std::string::npos);
    EXPECT_NE(r.text.find("Zo\\u00eb \\u2615"), std::string::npos);
    EXPECT_EQ(json::parse(r.text)["name"], "Zoë ☕");
}

TEST_F(ClaudeDesktop, WritingKeepsTheFirstFileAsTheBackup) {
    const std::string path = dir.file("cfg/Claude/claude_desktop_config.json");
    // No file yet: folder and file made, no backup.
    EXPECT_EQ(agent::write_config(path, "{\"first\":1}"), "");
    EXPECT_EQ(slurp(path), "{\"first\":1}");
    EXPECT_FALSE(fs::exists(path + ".before-orvane"));
    EXPECT_EQ(mode_of(path), 0600u);
    // The file as it stood is kept, byte for byte.
    spit(path, "{\"theirs\": true}\n");
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(agent::write_config(path, "{\"second\":2}"), path + ".before-orvane");
    EXPECT_EQ(slurp(path + ".before-orvane"), "{\"theirs\": true}\n");
    EXPECT_EQ(mode_of(path + ".before-orvane"), 0600u);
    EXPECT_EQ(mode_of(path), 0600u);
    // A later write never puts our own version in the backup's place.
    EXPECT_EQ(agent::write_config(path, "{\"third\":3}"), path + ".before-orvane");
    EXPECT_EQ(slurp(path + ".before-orvane"), "{\"theirs\": true}\n");
    EXPECT_EQ(slurp(path), "{\"third\":3}");
    EXPECT_FALSE(fs::exists(path + ".orvane-tmp"));
    EXPECT_FALSE(logs.mentions("third"));
    // A folder that cannot be made is the caller's to report.
    spit(dir.file("blocker"), "");
    EXPECT_ANY_THROW(agent::write_config(dir.file("blocker/Claude/x.json"), "{}"));
}

TEST_F(ClaudeDesktop, WhereItsSettingsLive) {
    EXPECT_EQ(agent::config_path(agent::EnvMap{{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/p"}}),
              "/x/conf/Claude/claude_desktop_config.json");
    EXPECT_EQ(agent::config_path(agent::EnvMap{{"HOME", "/home/p/"}}), "/home/p/.config/Claude/claude_desktop_config.json");
    EXPECT_EQ(agent::config_path(agent::EnvMap{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/p"}}),
              "/home/p/.config/Claude/claude_desktop_config.json");
}

TEST_F(ClaudeDesktop, ConnectByHandKeepsOneClientAndItsKey) {
    const agent::DesktopConnection first = agent::connect(*reg);
    remember(first.key);
    EXPECT_TRUE(first.is_new);
    EXPECT_EQ(first.client.name, "Claude Desktop");
    EXPECT_EQ(first.client.scopes, agent::CLAUDE_GRANT);
    EXPECT_EQ(first.client.extra["for_app"], "claude_desktop");
    const agent::DesktopConnection second = agent::connect(*reg);
    EXPECT_FALSE(second.is_new);
    EXPECT_EQ(second.key, first.key);
    EXPECT_EQ(second.client.id, first.client.id);

    // Narrowed, switched off, with the person's own choice: put back, same key.
    reg->set_plans_without_asking(first.client.id, true);
    reg->set_full_access(first.client.id, false);
    reg->set_enabled(first.client.id, false);
    const agent::DesktopConnection third = agent::connect(*reg);
    EXPECT_EQ(third.key, first.key);
    EXPECT_EQ(third.client.scopes, agent::CLAUDE_GRANT);
    EXPECT_TRUE(third.client.enabled);
    EXPECT_FALSE(third.client.extra.contains("prior_scopes"));
    EXPECT_TRUE(third.client.plans_without_asking());
    EXPECT_EQ(reg->list_clients().size(), 1u);
}

TEST_F(ClaudeDesktop, ALockedStoreIsAnErrorAndAGoneKeyAFreshClient) {
    const agent::DesktopConnection first = agent::connect(*reg);
    remember(first.key);
    agent::forget_token_memory();
    store().set_mode(Mode::Locked);
    EXPECT_THROW(agent::connect(*reg), agent::KeyStoreUnreadable);
    store().set_mode(Mode::Working);
    ASSERT_TRUE(reg->get(first.client.id)) << "a locked store must not revoke";
    EXPECT_EQ(reg->authenticate("Bearer " + first.key)->id, first.client.id);

    // Confirmed gone from this machine: revoked, a new client in its place.
    os.fake.credentials.remove("Vardenne", "local_client_" + first.client.id);
    const agent::DesktopConnection fresh = agent::connect(*reg);
    remember(fresh.key);
    EXPECT_TRUE(fresh.is_new);
    EXPECT_NE(fresh.client.id, first.client.id);
    EXPECT_FALSE(reg->get(first.client.id));
}

TEST_F(ClaudeDesktop, PairingAlwaysGivesAFreshKey) {
    auto [made, key0] = agent::pair(*reg);
    remember(key0);
    EXPECT_EQ(made.extra["for_app"], "claude_desktop");
    EXPECT_EQ(made.extra["connected_via"], "extension");
    EXPECT_EQ(made.scopes, agent::CLAUDE_GRANT);
    reg->set_plans_without_asking(made.id, true);
    reg->set_enabled(made.id, false);
    auto [again, key1] = agent::pair(*reg);
    remember(key1);
    EXPECT_EQ(again.id, made.id);
    EXPECT_NE(key1, key0);
    EXPECT_FALSE(reg->authenticate("Bearer " + key0));
    EXPECT_EQ(reg->authenticate("Bearer " + key1)->id, made.id);
    EXPECT_TRUE(again.enabled);
    EXPECT_TRUE(again.plans_without_asking());
    EXPECT_EQ(agent::desktop_client(*reg)->id, made.id);
    // Set up by hand afterwards finds the same client.
    const agent::DesktopConnection byhand = agent::connect(*reg);
    EXPECT_EQ(byhand.client.id, made.id);
    EXPECT_EQ(byhand.key, key1);
    EXPECT_EQ(logs.infos("paired"), 2);
}

}  // namespace
}  // namespace orvane::test
