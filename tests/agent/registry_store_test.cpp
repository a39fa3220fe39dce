// The registry over each mode of the credential store: tokens held for this
// run, failed reads that must never read as "no token", the old plain-text
// map, the one-time migration of the legacy agent token and forgetting the tokens held for a run.
#include <gtest/gtest.h>

#include "agent/client_tokens.h"
#include "agent/client_wipe.h"
#include "agent/scopes.h"
#include "core/json.h"
#include "registry_fixture.h"

using namespace orvane;
using namespace orvane::agent;

namespace {

struct RegistryStore : test::RegistryRig {
    const std::string kept_in_memory = "kept in memory for this run only";
};

constexpr const char* kDeferred = "local client migration deferred: this machine could not store the agent token";

}  // namespace

TEST_F(RegistryStore, EachModeOfTheStoreKeepsTheClientWorkingThisRunAndNeverWritesTheToken) {
    const struct {
        Mode mode;
        bool stored;
    } cases[] = {
        {Mode::Working, true},  {Mode::Absent, false},         {Mode::Locked, false},
        {Mode::RefuseWrites, false}, {Mode::StoreDifferent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        test::TempDir dir;
        use_file(dir.file("config.json"));
        agent::forget_token_memory();
        reset_credential_warnings();
        test::LogCapture run_logs;
        store().set_mode(c.mode);

        const auto [a, ta] = add("a");
        const auto [b, tb] = add("b");
        EXPECT_EQ(reg->authenticate(ta)->id, a.id);
        EXPECT_EQ(reg->authenticate(tb)->id, b.id);
        EXPECT_EQ(reg->token_for(a.id), ta);
        EXPECT_EQ(reg->token_for_this_run_only(a.id), !c.stored);
        EXPECT_EQ(run_logs.warnings(kept_in_memory), c.stored ? 0 : 1);

        const QByteArray file = test::read_bytes(dir.file("config.json"));
        EXPECT_FALSE(file.contains(ta.c_str()));
        EXPECT_FALSE(file.contains("local_client_tokens"));
        // A value the store kept in place of ours is removed, not left to win.
        EXPECT_EQ(store().peek("Vardenne", "local_client_" + a.id).has_value(), c.stored);

        EXPECT_TRUE(reg->revoke(a.id));
        EXPECT_FALSE(reg->authenticate(ta));
        EXPECT_FALSE(reg->token_for_this_run_only(a.id));

        // The next run: what the store refused is gone, the rest still works.
        agent::forget_token_memory();
        store().set_mode(Mode::Working);
        EXPECT_EQ(reg->authenticate(tb).has_value(), c.stored);
    }
}

TEST_F(RegistryStore, AFailedReadIsNeverTakenForNoToken) {
    const std::string token = reg->agent_token(true);
    test::remember(token);
    const auto agent = *reg->agent_client();
    store().set_mode(Mode::Locked);
    const json before = config->data();
    const int puts = store().put_calls();

    EXPECT_EQ(reg->read_token(agent.id).state, TokenState::Unknown);
    EXPECT_EQ(reg->agent_token(true), "");
    // The check of a request takes the token read moments ago; once that
    // read is old, a store that cannot be read lets nobody in.
    EXPECT_TRUE(reg->authenticate(token));
    clock.advance(TOKEN_READ_SECONDS);
    EXPECT_FALSE(reg->authenticate(token));
    EXPECT_EQ(config->data(), before);
    EXPECT_EQ(store().put_calls(), puts);

    store().set_mode(Mode::Working);
    EXPECT_EQ(reg->agent_token(true), token);

    // Only a confirmed "no entry" with no copy held earns a new token.
    store().remove("Vardenne", "local_client_" + agent.id);
    EXPECT_EQ(reg->read_token(agent.id).state, TokenState::Missing);
    const std::string fresh = test::remember(reg->agent_token(true));
    EXPECT_EQ(fresh.size(), TOKEN_LENGTH);
    EXPECT_EQ(reg->authenticate(fresh)->id, agent.id);
}

TEST_F(RegistryStore, ReissueOnARefusingStoreRetiresTheOldToken) {
    const auto [client, old_token] = add("a");
    store().set_mode(Mode::RefuseWrites);
    const std::string fresh = test::remember(reg->reissue_token(client.id));
    EXPECT_FALSE(stored(client.id));
    EXPECT_FALSE(reg->authenticate(old_token));
    EXPECT_EQ(reg->authenticate(fresh)->id, client.id);
    EXPECT_TRUE(reg->token_for_this_run_only(client.id));
}

// ------------------------------------------------ the old plain-text map

TEST_F(RegistryStore, OldPlainTextTokensMoveIntoTheStoreOnceAndTheKeyLeavesEveryCopy) {
    test::TempDir dir;
    const std::string path = dir.file("config.json");
    const std::string ta = test::remember("old-plain-token-a-0000000000001");
    const std::string tb = test::remember("old-plain-token-b-0000000000002");
    const json tree = json::parse(R"({"state": {"local_clients_migrated": true, "local_clients": [
        {"id": "cl_0000000a", "name": "a", "scopes": ["read"]},
        {"id": "cl_0000000b", "name": "b", "scopes": ["read"]}]}})");
    json seeded = tree;
    seeded["local_client_tokens"] = {{"cl_0000000a", ta}, {"cl_0000000b", tb}};
    test::write_bytes(path, QByteArray::fromStdString(seeded.dump(2)));
    test::write_bytes(path + ".bad", QByteArray::fromStdString(seeded.dump(2)));
    use_file(path);
    // b's store entry already holds the token in use: the plain copy just goes.
    const std::string in_store = test::remember("stored-token-of-b-00000000000003");
    store().seed("Vardenne", "local_client_cl_0000000b", in_store);

    EXPECT_EQ(reg->authenticate(ta)->id, "cl_0000000a");
    EXPECT_EQ(reg->token_for("cl_0000000b"), in_store);

    // A store that will not take them leaves the entries readable.
    store().set_mode(Mode::RefuseWrites);
    get_registry(*config, true);
    EXPECT_EQ(config->get({"local_client_tokens", "cl_0000000a"}), ta);
    EXPECT_EQ(reg->authenticate(ta)->id, "cl_0000000a");

    // The next run, with a working store.
    forget_token_memory();
    store().set_mode(Mode::Working);
    get_registry(*config, true);
    EXPECT_FALSE(config->data().contains("local_client_tokens"));
    EXPECT_EQ(stored("cl_0000000a"), ta);
    EXPECT_EQ(reg->authenticate(ta)->id, "cl_0000000a");
    EXPECT_EQ(reg->authenticate(in_store)->id, "cl_0000000b");
    EXPECT_FALSE(reg->authenticate(tb));
    EXPECT_FALSE(test::read_bytes(path).contains("local_client_tokens"));
    EXPECT_FALSE(test::read_bytes(path + ".bad").contains("local_client_tokens"));

    // Once a run: a second request for the registry visits nothing.
    config->set({"local_client_tokens"}, json::object({{"cl_0000000a", ta}}));
    const int puts = store().put_calls();
    get_registry(*config, true);
    EXPECT_EQ(store().put_calls(), puts);
    EXPECT_TRUE(config->data().contains("local_client_tokens"));
}

TEST_F(RegistryStore, OldPlainTextTokensStayWhileTheStoreCannotBeRead) {
    const std::string ta = test::remember("old-plain-token-a-0000000000004");
    config->set({"state"}, json::parse(R"({"local_clients_migrated": true,
        "local_clients": [{"id": "cl_0000000a", "scopes": ["read"]}]})"));
    config->set({"local_client_tokens"}, json::object({{"cl_0000000a", ta}}));
    store().set_mode(Mode::Locked);
    get_registry(*config, true);
    EXPECT_EQ(config->get({"local_client_tokens", "cl_0000000a"}), ta);
    EXPECT_EQ(reg->authenticate(ta)->id, "cl_0000000a");
    // Revoking takes the plain copy with it; the last entry takes the key.
    store().set_mode(Mode::Working);
    EXPECT_TRUE(reg->revoke("cl_0000000a"));
    EXPECT_FALSE(config->data().contains("local_client_tokens"));
}

// ------------------------------------------------ migration of the legacy token

TEST_F(RegistryStore, TheLegacyTokenBecomesOneAgentClient) {
    const std::string legacy = test::remember("legacy-agent-token-0001");
    config->set({"state", "mcp_token"}, "  " + legacy + " ");
    const auto agent = reg->ensure_migrated();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->name, AGENT_CLIENT_NAME);
    EXPECT_EQ(agent->kind, "agent");
    EXPECT_EQ(agent->scopes, std::vector<std::string>{"*"});
    EXPECT_EQ(reg->list_clients().size(), 1u);
    EXPECT_EQ(reg->authenticate("Bearer " + legacy)->id, agent->id);
    EXPECT_EQ(config->get({"state", "mcp_token"}), "");
    EXPECT_EQ(config->get({"state", "local_clients_migrated"}), true);

    const json after = config->data();
    EXPECT_EQ(reg->ensure_migrated()->id, agent->id);
    get_registry(*config, true);
    EXPECT_EQ(config->data(), after);
}

// Nothing reaches the credential store before agent access is used: the
// agent's client and token are made when the connect command is copied.
TEST_F(RegistryStore, WithoutALegacyTokenTheMigrationMakesNoClientAndWritesNothing) {
    const int puts = store().put_calls();
    EXPECT_FALSE(reg->ensure_migrated());
    EXPECT_EQ(store().put_calls(), puts);
    EXPECT_TRUE(reg->list_clients().empty());
    EXPECT_EQ(config->get({"state", "local_clients_migrated"}), true);
    const json after = config->data();
    reg->ensure_migrated();
    get_registry(*config, true);
    EXPECT_EQ(config->data(), after);

    const std::string token = test::remember(reg->agent_token(true));
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(reg->authenticate(token)->id, reg->agent_client()->id);
}

TEST_F(RegistryStore, ALegacyTokenThatAlreadyAuthenticatesMakesNoNewClient) {
    const auto [client, token] = add("mine", "agent", {"*"});
    config->set({"state", "mcp_token"}, token);
    EXPECT_EQ(reg->ensure_migrated()->id, client.id);
    EXPECT_EQ(reg->list_clients().size(), 1u);
    EXPECT_EQ(config->get({"state", "mcp_token"}), "");
}

TEST_F(RegistryStore, AStoreThatWillNotTakeTheLegacyTokenMakesTheMigrationWait) {
    const std::string legacy = test::remember("legacy-agent-token-0002");
    config->set({"state", "mcp_token"}, legacy);
    for (Mode mode : {Mode::Absent, Mode::Locked, Mode::RefuseWrites, Mode::StoreDifferent}) {
        SCOPED_TRACE(static_cast<int>(mode));
        store().set_mode(mode);
        const json before = config->data();
        EXPECT_FALSE(reg->ensure_migrated());
        EXPECT_EQ(config->data(), before);
        store().set_mode(Mode::Working);
        EXPECT_EQ(store().size(), 0u);
    }
    EXPECT_EQ(logs.warnings(kDeferred), 4);
    // Once the store works, the next request completes it.
    get_registry(*config, true);
    EXPECT_EQ(reg->authenticate(legacy)->name, AGENT_CLIENT_NAME);
    EXPECT_EQ(config->get({"state", "mcp_token"}), "");
}

TEST_F(RegistryStore, WithoutMigrateTheRegistryMintsAndWritesNothing) {
    config->set({"state", "mcp_token"}, test::remember("legacy-agent-token-0003"));
    config->set({"local_client_tokens"}, json::object({{"cl_0000000a", "x-old"}}));
    const json before = config->data();
    const int puts = store().put_calls();
    auto registry = get_registry(*config);
    EXPECT_TRUE(registry->list_clients().empty());
    EXPECT_EQ(config->data(), before);
    EXPECT_EQ(store().put_calls(), puts);
    // A fresh registry each call, over the same configuration.
    EXPECT_NE(get_registry(*config).get(), registry.get());
    EXPECT_EQ(&get_registry(*config)->config(), config.get());
}

// ------------------------------------------------ what the exports leave out

TEST_F(RegistryStore, TheSecretKeysAreTheTokenMapAndTheOldAgentToken) {
    EXPECT_EQ(local_client_secret_keys(),
              (std::vector<std::vector<std::string>>{{"local_client_tokens"}, {"state", "mcp_token"}}));
}

TEST_F(RegistryStore, TokensHeldForThisRunAreForgottenOnRequest) {
    store().set_mode(Mode::RefuseWrites);
    const auto [client, token] = add("a");
    store().set_mode(Mode::Working);
    drop_tokens_held_for_this_run();
    EXPECT_FALSE(reg->token_for_this_run_only(client.id));
    EXPECT_FALSE(reg->authenticate(token));
}
