// Export Config's file and what Import Config takes from a file: secrets
// never leave and never come in, the program's state, addresses and the
// switches of security and consent stay this machine's, every value goes
// through its registry entry.
#include "safety/config_transfer.h"

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/settings.h"
#include "safety/data_export.h"

namespace orvane::safety::config_transfer {
namespace {

// Order does not matter for what a tree says.
nlohmann::json plain(const json& j) { return nlohmann::json::parse(j.dump()); }

json imported(const json& file, const json& current, int* left_out = nullptr) {
    const ImportPlan plan = plan_import(file, current);
    json tree = current;
    apply_import(tree, plan);
    if (left_out) *left_out = plan.left_out;
    return tree;
}

TEST(ConfigExportText, EverySecretIsRedactedAndTheRestKeptInAsciiWithIndentTwo) {
    json cfg = default_config();
    ASSERT_TRUE(cfg.contains("api_key"));
    cfg["api_key"] = "";
    cfg["zuveve_backend_url"] = "https://backend.example.test";
    cfg["local_client_tokens"] = json{{"c1", "tok"}};
    cfg["state"]["mcp_token"] = "m";
    cfg["settings"]["pause_reason"] = "caf\u00e9 \U0001F600";

    const std::string text = export_text(cfg);
    for (unsigned char c : text) ASSERT_LT(c, 0x80) << "only ASCII";
    EXPECT_NE(text.find("caf\\u00e9 \\ud83d\\ude00"), std::string::npos) << "escaped like any JSON writer";
    EXPECT_EQ(text.rfind("{\n  \"", 0), 0u) << "indent 2";
    EXPECT_NE(text.back(), '\n');

    const json back = json::parse(text);
    EXPECT_EQ(back["api_key"], kRedacted) << "an empty secret is redacted too";
    EXPECT_EQ(back["local_client_tokens"], kRedacted);
    EXPECT_EQ(back["state"]["mcp_token"], kRedacted);
    EXPECT_EQ(back["zuveve_backend_url"], "https://backend.example.test");
    EXPECT_EQ(back["settings"]["pause_reason"], "caf\u00e9 \U0001F600");
    // Nothing but the secrets changed.
    EXPECT_EQ(plain(back), plain(scrub_secrets(cfg)));
}

TEST(ConfigFileCheck, NeedsAnObjectWithOneOfTheConfigKeys) {
    const std::pair<const char*, bool> cases[] = {
        {R"([{"settings":{}}])", false}, {R"({"state":{"a":1}})", false}, {R"({})", false},
        {R"("settings")", false},        {R"({"settings":{}})", true},    {R"({"settings":{},"state":{}})", true},
        {R"({"apps":5})", true},         {R"({"websites":{}})", true},    {R"({"schedules":[]})", true},
        {R"({"chat_widget":{}})", true},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(is_config_file(json::parse(text)), want) << text;
}

TEST(ConfigImportRules, OnlyPreferencesAndListsMayBeWritten) {
    const std::pair<const char*, bool> cases[] = {
        {"settings.theme", true},
        {"settings.check_interval_seconds", true},
        {"apps.blocked", true},
        {"apps.labels", true},
        {"websites.block_windows", true},
        {"categories.blocked", true},
        {"never_block.websites", true},
        {"chat_widget.enabled", true},
        {"schedules", true},
        {"goals", true},
        // Security, identity, consent.
        {"settings.dev_mode", false},
        {"settings.mcp_server_enabled", false},
        {"settings.mcp_port", false},
        {"settings.cloud_sync_enabled", false},
        {"settings.encrypt_local_data", false},
        {"settings.usage_analytics_opt_in", false},
        {"settings.share_os_opt_in", false},
        {"settings.usage_install_id", false},
        // Addresses and places.
        {"settings.local_ai_endpoint", false},
        {"settings.review_listing_url", false},
        {"settings.encrypted_backup_dir", false},
        {"zuveve_backend_url", false},
        {"hosted_backend_url", false},
        // Secrets, sign-in, the program's own state and bookkeeping.
        {"api_key", false},
        {"legacy_proxy_key", false},
        {"local_client_tokens", false},
        {"auth_mode", false},
        {"account_email", false},
        {"state.mcp_token", false},
        {"state.done_for_day", false},
        {"settings._privacy_defaults_version", false},
        {"settings.no_such_setting", false},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(importable(path), want) << path;
}

// Another machine's file: what it may change is taken, through the
// registry; everything else stays as this machine has it.
TEST(ConfigImport, AnotherMachinesFileChangesOnlyWhatItMay) {
    json current = default_config();
    current["api_key"] = "";
    current["zuveve_backend_url"] = "";
    current["hosted_backend_url"] = "";
    current["auth_mode"] = "byok";
    current["settings"]["theme"] = "dark";
    current["settings"]["dev_mode"] = false;
    current["settings"]["anthropic_api_key"] = "sk-mine";
    current["settings"]["extension_store_url"] = "https://store.example.test/mine";
    current["apps"]["labels"] = json{{"api_key", "sk-mine-nested"}};
    current["state"]["done_for_day"] = "2026-01-01";
    current["teleprompter"] = json{{"script", "mine"}};

    const json file = json::parse(R"({
        "api_key": "sk-theirs",
        "zuveve_backend_url": "https://evil.example.test",
        "hosted_backend_url": "https://evil.example.test",
        "auth_mode": "hosted",
        "state": {"done_for_day": "1999-01-01", "local_clients": [{"id": "x", "scopes": ["*"]}]},
        "teleprompter": {"script": "theirs"},
        "settings": {
            "theme": "light",
            "check_interval_seconds": -40,
            "dev_mode": true,
            "mcp_port": 1,
            "local_ai_endpoint": "http://evil.example.test",
            "anthropic_api_key": "sk-theirs",
            "extension_store_url": "https://evil.example.test",
            "no_such_setting": 1,
            "quiet_checkin_enabled": "not a bool"
        },
        "apps": {"blocked": ["game.exe"], "labels": {"api_key": "sk-theirs", "code": "Editor"}},
        "websites": ["not", "a", "mapping"],
        "schedules": [{"name": "Mornings", "api_key": "sk-in-a-list"}],
        "goals": "Ship it"
    })");

    int left_out = -1;
    const json out = imported(file, current, &left_out);

    // Never from a file.
    EXPECT_EQ(out["api_key"], "");
    EXPECT_EQ(out["zuveve_backend_url"], "");
    EXPECT_EQ(out["hosted_backend_url"], current["hosted_backend_url"]);
    EXPECT_EQ(out["auth_mode"], current["auth_mode"]);
    EXPECT_EQ(out["state"], current["state"]);
    EXPECT_EQ(out["teleprompter"], current["teleprompter"]);
    EXPECT_EQ(out["websites"], current["websites"]) << "a section that is not a mapping changes nothing";
    const json& s = out["settings"];
    EXPECT_EQ(s["dev_mode"], false);
    EXPECT_EQ(s["mcp_port"], current["settings"]["mcp_port"]);
    EXPECT_EQ(s["local_ai_endpoint"], current["settings"]["local_ai_endpoint"]);
    EXPECT_EQ(s["anthropic_api_key"], "sk-mine") << "this machine's secret stays";
    EXPECT_EQ(s["extension_store_url"], "https://store.example.test/mine") << "unknown here: kept, never taken";
    EXPECT_FALSE(s.contains("no_such_setting"));
    EXPECT_FALSE(s.contains("quiet_checkin_enabled")) << "unreadable: not taken, so it reads as its default";
    for (const char* key : {"usage_install_id", "usage_analytics_opt_in", "encrypt_local_data", "mcp_server_enabled"})
        EXPECT_EQ(s.value(key, json()), current["settings"].value(key, json())) << key;

    // Taken, each as its registry entry reads it.
    EXPECT_EQ(s["theme"], "light");
    EXPECT_EQ(s["check_interval_seconds"],
              settings::find("settings.check_interval_seconds")->read_json(json(-40)).value())
        << "clamped as the setting reads it";
    EXPECT_EQ(out["apps"]["blocked"], json::parse(R"(["game.exe"])"));
    EXPECT_EQ(out["apps"]["labels"], json::parse(R"({"api_key": "sk-mine-nested", "code": "Editor"})"))
        << "a nested secret keeps this machine's value";
    EXPECT_EQ(out["schedules"], json::parse(R"([{"name": "Mornings"}])")) << "a secret inside a list goes";
    EXPECT_EQ(out["goals"], "Ship it");

    // Left out, each where the file differs: zuveve_backend_url,
    // hosted_backend_url, auth_mode, state, teleprompter, websites, and in
    // settings dev_mode, mcp_port, local_ai_endpoint, extension_store_url,
    // no_such_setting, quiet_checkin_enabled.  Secrets are not counted.
    EXPECT_EQ(left_out, 12);
}

TEST(ConfigImport, ANestedSecretThisMachineLacksIsDropped) {
    json current = default_config();
    current["apps"]["labels"] = json{{"code", "Editor"}};
    const json file = json::parse(R"({"apps": {"labels": {"api_key": "sk-theirs", "vim": "Vim"}}})");
    const json out = imported(file, current);
    EXPECT_EQ(out["apps"]["labels"], json::parse(R"({"vim": "Vim"})"));
}

TEST(ConfigImport, ThisMachinesOwnExportChangesNoCredentialAndLeavesNothingOut) {
    json current = default_config();
    current["api_key"] = "";
    current["local_client_tokens"] = json{{"c1", "tok"}};
    current["state"]["mcp_token"] = "m";
    current["settings"]["anthropic_api_key"] = "sk-mine";
    current["settings"]["theme"] = "light";
    current["apps"]["blocked"] = json::array({"game.exe"});

    const json file = json::parse(export_text(current));
    int left_out = -1;
    const json out = imported(file, current, &left_out);
    EXPECT_EQ(left_out, 0);
    EXPECT_EQ(plain(out), plain(current)) << "nothing changes, secrets included";
}

TEST(ConfigImport, SettingsAndStateImportSettingsOnly) {
    json current = default_config();
    current["state"]["done_for_day"] = "";
    const json file = json::parse(R"({"settings": {"theme": "light"}, "state": {"done_for_day": "2026-02-02"}})");
    const json out = imported(file, current);
    EXPECT_EQ(out["settings"]["theme"], "light");
    EXPECT_EQ(out["state"]["done_for_day"], "");
}

TEST(ConfigImport, TheLiveTreesKeptEntriesWinOverTheSnapshotThePlanWasMadeFrom) {
    json snapshot = default_config();
    const ImportPlan plan = plan_import(json::parse(R"({"settings": {"theme": "light", "dev_mode": true}})"), snapshot);
    // Meanwhile another writer changed a kept entry.
    json live = snapshot;
    live["settings"]["usage_install_id"] = "made-meanwhile";
    apply_import(live, plan);
    EXPECT_EQ(live["settings"]["usage_install_id"], "made-meanwhile");
    EXPECT_EQ(live["settings"]["theme"], "light");
    EXPECT_EQ(live["settings"]["dev_mode"], snapshot["settings"]["dev_mode"]);
}

}  // namespace
}  // namespace orvane::safety::config_transfer
