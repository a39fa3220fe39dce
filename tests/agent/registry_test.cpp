// The local client registry: registering, authenticating, switching off,
// widening and narrowing, revoking, stamps and unknown ids.
#include <gtest/gtest.h>

#include <regex>

#include "agent/scopes.h"
#include "registry_fixture.h"

using namespace orvane;
using namespace orvane::agent;
using Scopes = std::vector<std::string>;

namespace {

struct Registry : test::RegistryRig {};

json stored_list(const ConfigManager& config) { return config.get({"state", "local_clients"}, nullptr); }

}  // namespace

TEST_F(Registry, RegisterStoresTheTokenBeforeTheRecordAndOnlyInTheCredentialStore) {
    test::TempDir dir;
    use_file(dir.file("config.json"));
    const auto [client, token] = add("", "robot", {"read", "bogus"});
    EXPECT_TRUE(std::regex_match(client.id, std::regex("cl_[0-9a-f]{8}")));
    EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{32}")));
    EXPECT_EQ(client.name, UNNAMED_CLIENT_NAME);
    EXPECT_EQ(client.kind, "agent");
    EXPECT_EQ(client.scopes, Scopes{"read"});
    EXPECT_EQ(client.created, clock.now());
    EXPECT_EQ(client.last_seen, 0);
    EXPECT_TRUE(client.enabled);
    EXPECT_EQ(stored(client.id), token);
    EXPECT_EQ(reg->token_for(client.id), token);
    EXPECT_FALSE(reg->token_for_this_run_only(client.id));

    const QByteArray file = test::read_bytes(dir.file("config.json"));
    EXPECT_TRUE(file.contains(client.id.c_str()));
    EXPECT_FALSE(file.contains(token.c_str()));
    EXPECT_FALSE(file.contains("local_client_tokens"));
    EXPECT_EQ(logs.infos("local client registered: " + client.id + " (kind agent)"), 1);
}

TEST_F(Registry, AnInvalidPinIsRefusedAndNothingIsWritten) {
    const auto [client, token] = add("A");
    const json before = config->data();
    const int puts = store().put_calls();
    try {
        reg->register_client("B", "agent", "https://*.example.com");
        FAIL() << "no error";
    } catch (const InvalidOrigin& e) {
        EXPECT_STREQ(e.what(), "a pinned origin has to be one exact origin, with no wildcards");
    }
    EXPECT_THROW(reg->set_origin(client.id, "no-scheme"), InvalidOrigin);
    EXPECT_EQ(config->data(), before);
    EXPECT_EQ(store().put_calls(), puts);
    EXPECT_EQ(reg->set_origin(client.id, " http://localhost:9 ")->origin, "http://localhost:9");
}

TEST_F(Registry, ListIsOrderedByCreationWithTiesInStoredOrder) {
    const auto c = add("third").first;
    clock.advance(-100);
    const auto a = add("first").first;
    const auto b = add("second").first;  // same stamp as "first", stored after it
    clock.advance(500);
    std::vector<std::string> names;
    for (const auto& x : reg->list_clients()) names.push_back(x.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    (void)a, (void)b, (void)c;
}

TEST_F(Registry, AuthenticateAcceptsTheTokenInItsForms) {
    const auto [alice, ta] = add("alice");
    const auto [bob, tb] = add("bob");
    std::string changed = ta;
    changed.back() = changed.back() == 'A' ? 'B' : 'A';
    const struct {
        std::string presented;
        std::string who;  // empty: nobody
    } cases[] = {
        {"Bearer " + ta, "alice"},
        {"bearer " + ta, "alice"},
        {"BEARER    " + ta + "  ", "alice"},
        {"  " + tb + "\t", "bob"},
        {tb, "bob"},
        {"Bearer" + ta, ""},
        {"Token " + ta, ""},
        {changed, ""},
        {ta.substr(0, 31), ""},
        {ta + "x", ""},
        {ta + "\xc3\xa9", ""},
        {"Bearer ", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto who = reg->authenticate(c.presented);
        EXPECT_EQ(who ? who->name : std::string(), c.who) << c.who;
    }

    // Switched off: the token authenticates nothing; switched on again it does.
    EXPECT_FALSE(reg->set_enabled(alice.id, false)->enabled);
    EXPECT_FALSE(reg->authenticate(ta));
    EXPECT_EQ(reg->authenticate(tb)->id, bob.id);
    EXPECT_TRUE(reg->set_enabled(alice.id, true)->enabled);
    EXPECT_EQ(reg->authenticate(ta)->id, alice.id);

    // Revoked: record and token gone.
    EXPECT_TRUE(reg->revoke(alice.id));
    EXPECT_FALSE(reg->authenticate(ta));
    EXPECT_FALSE(stored(alice.id));
    EXPECT_FALSE(reg->get(alice.id));
    EXPECT_FALSE(reg->revoke(alice.id));
    EXPECT_EQ(reg->authenticate("Bearer " + tb)->id, bob.id);
}

// Every enabled client's token is looked at, wherever the match is.  The
// credential store is asked for each once, and then not again for a while:
// the check of every request would otherwise ask the keyring per client.
TEST_F(Registry, AuthenticateReadsEveryEnabledTokenOnceWhereverTheMatchIs) {
    std::vector<std::string> tokens;
    for (const char* name : {"a", "b", "c", "d"}) tokens.push_back(add(name).second);
    reg->set_enabled(reg->authenticate(tokens[1])->id, false);
    const struct {
        std::string presented;
        bool match;
    } cases[] = {
        {tokens[0], true}, {tokens[3], true}, {"Bearer nothing-like-it", false}, {tokens[1], false}};
    for (const bool later : {false, true}) {
        agent::forget_token_memory();  // a new run: nothing read yet
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].presented);
            const int before = store().get_calls();
            EXPECT_EQ(reg->authenticate(cases[i].presented).has_value(), cases[i].match);
            EXPECT_EQ(store().get_calls() - before, i == 0 ? 3 : 0);
        }
        if (!later) continue;
        clock.advance(TOKEN_READ_SECONDS);
        const int before = store().get_calls();
        EXPECT_TRUE(reg->authenticate(tokens[2]));
        EXPECT_EQ(store().get_calls() - before, 3) << "an old read is read again";
    }
}

// The program's own changes to a token count at once; one made in the
// store behind the program's back once the last read of it is old.
TEST_F(Registry, ATokenChangedHereCountsAtOnceAndOneChangedElsewhereSoon) {
    const auto [client, old_token] = add("a");
    EXPECT_TRUE(reg->authenticate(old_token));
    const std::string fresh = test::remember(reg->reissue_token(client.id));
    EXPECT_FALSE(reg->authenticate(old_token)) << "a reissued token stops at once";
    EXPECT_EQ(reg->authenticate(fresh)->id, client.id);

    store().remove("Vardenne", "local_client_" + client.id);
    EXPECT_TRUE(reg->authenticate(fresh)) << "the read moments ago still stands";
    clock.advance(TOKEN_READ_SECONDS);
    EXPECT_FALSE(reg->authenticate(fresh));

    const auto [other, other_token] = add("b");
    EXPECT_TRUE(reg->authenticate(other_token));
    EXPECT_TRUE(reg->revoke(other.id));
    EXPECT_FALSE(reg->authenticate(other_token)) << "a revoked client stops at once";
}

TEST_F(Registry, TwoClientsSharingATokenAnswerTheLastOne) {
    const std::string shared = test::remember("shared-token-value-0001");
    add("first", "agent", {"read"}, shared);
    const auto second = add("second", "agent", {"read"}, shared).first;
    EXPECT_EQ(reg->authenticate(shared)->id, second.id);
}

TEST_F(Registry, FullAccessOnThenOffGivesTheEarlierGrantBack) {
    const struct {
        Scopes start;
        Scopes full;
        Scopes after;
    } cases[] = {
        {{"read", "tasks"}, {"*"}, {"read", "tasks"}},
        {{"read", "planning", "tasks"}, {"*", "planning"}, {"read", "tasks", "planning"}},
        {{"activity", "blocks"}, {"*", "activity"}, {"activity", "blocks"}},
        {{}, {"*"}, {"read"}},
        {{"*"}, {"*"}, {"read"}},
        {{"*", "planning"}, {"*", "planning"}, {"read", "planning"}},
    };
    for (const auto& c : cases) {
        const auto client = add("x", "agent", c.start).first;
        EXPECT_EQ(reg->set_full_access(client.id, true)->scopes, c.full);
        EXPECT_TRUE(reg->get(client.id)->full_access());
        const auto back = reg->set_full_access(client.id, false);
        EXPECT_EQ(back->scopes, c.after);
        EXPECT_FALSE(back->extra.contains("prior_scopes"));
    }
    // Off for a client that never had full access changes nothing.
    const auto narrow = add("narrow", "agent", {"tasks"}).first;
    const json before = config->data();
    EXPECT_EQ(reg->set_full_access(narrow.id, false)->scopes, Scopes{"tasks"});
    EXPECT_EQ(config->data(), before);
}

TEST_F(Registry, PlanningSwitches) {
    const auto client = add("planner", "native", {"read"}).first;
    // Without planning, "plans without asking" is refused and nothing is written.
    const json before = config->data();
    EXPECT_FALSE(reg->set_plans_without_asking(client.id, true)->extra.contains("plans_without_asking"));
    EXPECT_EQ(config->data(), before);

    EXPECT_TRUE(reg->set_planning(client.id, true)->can_plan());
    EXPECT_TRUE(reg->set_plans_without_asking(client.id, true)->plans_without_asking());
    EXPECT_EQ(reg->get(client.id)->scopes, (Scopes{"read", "planning"}));

    // Turning planning off forgets "plans without asking"; granted again, plans wait.
    const auto off = reg->set_planning(client.id, false);
    EXPECT_FALSE(off->can_plan());
    EXPECT_FALSE(off->extra.contains("plans_without_asking"));
    EXPECT_FALSE(reg->set_planning(client.id, true)->plans_without_asking());

    // Off is stored exactly like never touched.
    reg->set_plans_without_asking(client.id, true);
    EXPECT_FALSE(reg->set_plans_without_asking(client.id, false)->extra.contains("plans_without_asking"));
}

TEST_F(Registry, StampsAreWrittenAtMostOnceAMinute) {
    const auto client = add("a").first;
    reg->touch(client.id);
    EXPECT_EQ(reg->get(client.id)->last_seen, clock.now());
    const double first = clock.now();
    clock.advance(59);
    const json before = config->data();
    reg->touch(client.id);
    EXPECT_EQ(config->data(), before);
    clock.advance(1);
    reg->touch(client.id);
    EXPECT_EQ(reg->get(client.id)->last_seen, first + 60);
    // A stamp for a revoked client brings nothing back.
    reg->revoke(client.id);
    clock.advance(600);
    reg->touch(client.id);
    EXPECT_FALSE(reg->get(client.id));
}

TEST_F(Registry, BlankOrUnknownIdsAnswerNothingAndWriteNothing) {
    add("a");
    const json before = config->data();
    const int puts = store().put_calls();
    const int removes = store().remove_calls();
    for (const std::string id : {"", "   ", "cl_ffffffff"}) {
        EXPECT_FALSE(reg->get(id));
        EXPECT_EQ(reg->token_for(id), "");
        EXPECT_FALSE(reg->revoke(id));
        EXPECT_EQ(reg->reissue_token(id), "");
        EXPECT_FALSE(reg->set_scopes(id, {"read"}));
        EXPECT_FALSE(reg->set_full_access(id, true));
        EXPECT_FALSE(reg->set_planning(id, true));
        EXPECT_FALSE(reg->set_plans_without_asking(id, true));
        EXPECT_FALSE(reg->set_enabled(id, false));
        EXPECT_FALSE(reg->set_origin(id, "http://localhost:1"));
        EXPECT_FALSE(reg->replace(LocalClient::make(id.empty() ? "cl_ffffffff" : id, "x")));
        reg->touch(id);
    }
    EXPECT_EQ(config->data(), before);
    EXPECT_EQ(store().put_calls(), puts);
    EXPECT_EQ(store().remove_calls(), removes);
}

TEST_F(Registry, ReissueStopsTheOldTokenAtOnce) {
    const auto [client, old_token] = add("a", "agent", {"read", "tasks"});
    reg->set_enabled(client.id, false);
    const std::string fresh = test::remember(reg->reissue_token(client.id));
    EXPECT_NE(fresh, old_token);
    reg->set_enabled(client.id, true);
    EXPECT_FALSE(reg->authenticate(old_token));
    EXPECT_EQ(reg->authenticate(fresh)->id, client.id);
    EXPECT_EQ(reg->get(client.id)->scopes, (Scopes{"read", "tasks"}));
}

TEST_F(Registry, ReplaceWritesACopyBackAndKeepsUnknownKeys) {
    config->set({"state", "local_clients"},
                json::parse(R"([{"future": 1, "id": "cl_0000beef", "name": "n", "scopes": ["read"]}])"));
    auto copy = *reg->get("cl_0000beef");
    copy.name = "renamed";
    copy.extra["for_app"] = "claude_desktop";
    EXPECT_EQ(reg->get("cl_0000beef")->name, "n");  // the copy changed nothing
    EXPECT_EQ(reg->replace(copy)->name, "renamed");
    const json stored = stored_list(*config)[0];
    EXPECT_EQ(stored["future"], 1);
    EXPECT_EQ(stored["for_app"], "claude_desktop");
    EXPECT_EQ(stored.begin().key(), "future");
}

TEST_F(Registry, StoredListOfBadShapesReadsAsTheRulesSay) {
    config->set({"state", "local_clients"}, "not a list");
    EXPECT_TRUE(reg->list_clients().empty());
    EXPECT_FALSE(reg->authenticate("anything"));
    config->set({"state", "local_clients"},
                json::parse(R"([7, "x", {"name": "no id"}, {"id": ""},
                                {"id": "cl_0000aaaa", "created": "soon", "last_seen": "later"}])"));
    const auto clients = reg->list_clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].created, 0);
    EXPECT_TRUE(clients[0].enabled);
    // Registering into a list that was not an array starts a fresh one.
    config->set({"state", "local_clients"}, json::object());
    add("fresh");
    EXPECT_TRUE(stored_list(*config).is_array());
    EXPECT_EQ(reg->list_clients().size(), 1u);
}

TEST_F(Registry, AgentClientIsNeverAnotherAppsOwnClient) {
    const auto desktop = add("Claude Desktop", "agent", {"*", "planning"}).first;
    auto marked = *reg->get(desktop.id);
    marked.extra["for_app"] = "claude_desktop";
    reg->replace(marked);
    add("browser", "extension", EXTENSION_SCOPES);
    EXPECT_FALSE(reg->agent_client());
    EXPECT_EQ(reg->agent_token(false), "");

    const std::string token = test::remember(reg->agent_token(true));
    const auto agent = reg->agent_client();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->name, AGENT_CLIENT_NAME);
    EXPECT_EQ(agent->scopes, Scopes{"*"});
    EXPECT_NE(agent->id, desktop.id);
    EXPECT_EQ(reg->agent_token(true), token);
    EXPECT_EQ(reg->authenticate(token)->id, agent->id);
}
