// The registry against the real Secret Service backend.  It runs only under
// tests/oslayer/secret_service_contract.sh, which starts a private session
// bus and an unlocked gnome-keyring-daemon in a temporary home; run any other
// way it skips, so it can never reach the user's own keyring.
#include <gtest/gtest.h>

#include <cstdlib>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "fakes/test_util.h"
#include "registry_fixture.h"

using namespace orvane;
using namespace orvane::agent;

namespace {

bool keyring(bool locked) {
    const char* marker = std::getenv("ORVANE_SECRET_SERVICE_TEST");
    if (!marker || std::string(marker) != "1") return false;
    return (std::getenv("ORVANE_SECRET_SERVICE_LOCKED") != nullptr) == locked;
}

}  // namespace

TEST(SecretService, RegistryRegistersAuthenticatesAndRevokesThroughTheKeyring) {
    if (!keyring(false)) GTEST_SKIP() << "needs the private keyring of secret_service_contract.sh";
    forget_token_memory();
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    auto registry = get_registry(config);
    const auto [client, token] = registry->register_client("keyring client", "agent", {}, {"read"});
    test::remember(token);
    EXPECT_FALSE(registry->token_for_this_run_only(client.id));
    EXPECT_EQ(cred_get(credential_user(client.id)), token);
    EXPECT_EQ(registry->authenticate("Bearer " + token)->id, client.id);

    // A second registry, over a second configuration object on the same file
    // and with nothing held in memory, reads the same token from the keyring.
    forget_token_memory();
    ConfigManager again(dir.file("config.json"), json::object());
    EXPECT_EQ(get_registry(again)->token_for(client.id), token);

    EXPECT_TRUE(registry->revoke(client.id));
    EXPECT_FALSE(get_registry(again)->authenticate(token));
    EXPECT_EQ(cred_read(credential_user(client.id)).status, os::CredStatus::NotFound);
}

// Run by the script after it locked the keyring: the keyring takes no new
// item, so the legacy token waits where it is.
TEST(SecretService, LockedKeyringMakesTheMigrationWait) {
    if (!keyring(true)) GTEST_SKIP() << "keyring is not locked";
    forget_token_memory();
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    const std::string legacy = test::remember("legacy-token-under-a-locked-keyring");
    config.set({"state", "mcp_token"}, legacy);
    auto registry = get_registry(config, true);
    EXPECT_TRUE(registry->list_clients().empty());
    EXPECT_EQ(config.get({"state", "mcp_token"}), legacy);
    EXPECT_NE(config.get({"state", "local_clients_migrated"}, false), true);
}
