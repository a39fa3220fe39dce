// The scope vocabulary, tool table, origins and last-seen words.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "agent/client_tokens.h"
#include "agent/local_client.h"
#include "agent/scopes.h"
#include "core/clock.h"

using orvane::json;
using namespace orvane::agent;
using Scopes = std::vector<std::string>;

TEST(Scopes, NormaliseKeepsKnownScopesOnceAndOnlyTheNamedOnesBesideEverything) {
    const struct {
        json in;
        Scopes out;
    } cases[] = {
        {json::array({"read", "*", "planning", "read", "bogus", "activity"}), {"*", "planning", "activity"}},
        {"tasks", {"tasks"}},
        {json::array({" read ", "tasks", "read", "Tasks"}), {"read", "tasks"}},
        {json::array({"nudges", "blocks", "*", "planning"}), {"*", "nudges", "planning"}},
        {json::array({1, nullptr, "read"}), {"read"}},
        {42, {}},
        {json::object({{"read", true}}), {}},
        {json::array(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_scopes(c.in), c.out) << c.in.dump();
}

TEST(Scopes, HoldingAScopeFollowsTheKindAndTheNamedScopes) {
    const struct {
        const char* kind;
        Scopes scopes;
        const char* scope;
        bool held;
    } cases[] = {
        {"agent", {"*"}, "planning", false},
        {"agent", {"*", "planning"}, "planning", true},
        {"agent", {"*"}, "activity", false},
        {"agent", {"*"}, "nudges", false},
        {"agent", {"*"}, "blocks", true},
        {"agent", {"*"}, "tasks", true},
        {"native", {"*"}, "nudges", false},
        {"extension", {"*"}, "activity", true},
        {"extension", {"*"}, "nudges", true},
        {"extension", {"*"}, "planning", false},
        {"agent", {"activity"}, "activity", true},
        {"agent", {"read"}, "tasks", false},
        {"agent", {}, "read", false},
    };
    for (const auto& c : cases) {
        const LocalClient client = LocalClient::make("cl_00000001", "x", c.kind, "", c.scopes);
        EXPECT_EQ(client.has_scope(c.scope), c.held) << c.kind << " " << c.scope;
    }
}

TEST(Scopes, ToolTableHasTwentyToolsAndAMissingToolNeedsEverything) {
    EXPECT_EQ(TOOL_SCOPES.size(), 20u);
    std::set<std::string> names;
    for (const auto& [tool, scope] : TOOL_SCOPES) {
        names.insert(std::string(tool));
        EXPECT_TRUE(is_known_scope(scope)) << tool;
        EXPECT_EQ(scope_for_tool(tool), scope);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(scope_for_tool("mystery_tool"), "*");

    const auto everything = LocalClient::make("cl_00000001", "x", "agent", "", {"*"});
    const auto reader = LocalClient::make("cl_00000002", "x", "agent", "", {"read", "tasks"});
    EXPECT_TRUE(everything.allows_tool("mystery_tool"));
    EXPECT_FALSE(reader.allows_tool("mystery_tool"));
}

TEST(Scopes, ToolCountsOfTheUsualGrants) {
    const auto count = [](const LocalClient& c) {
        Scopes allowed;
        for (const auto& row : TOOL_SCOPES)
            if (c.allows_tool(row.first)) allowed.emplace_back(row.first);
        return allowed;
    };
    EXPECT_EQ(count(LocalClient::make("cl_1", "", "agent", "", {"*"})).size(), 14u);
    EXPECT_EQ(count(LocalClient::make("cl_1", "", "agent", "", {"*", "planning"})).size(), 18u);
    // The browser grant: status and site minutes, never the context thread.
    EXPECT_EQ(count(LocalClient::make("cl_1", "", "extension", "", EXTENSION_SCOPES)),
              (Scopes{"get_status", "declare_activity", "next_nudge", "block_rules"}));
    const auto wide_extension = LocalClient::make("cl_1", "", "extension", "", {"*"});
    EXPECT_FALSE(wide_extension.allows_tool("get_context_thread"));
    EXPECT_EQ(count(wide_extension).size(), 15u);
    EXPECT_TRUE(LocalClient::make("cl_1", "", "native", "", {"*"}).allows_tool("get_context_thread"));
    EXPECT_TRUE(LocalClient::make("cl_1", "", "agent", "", {"read"}).allows_tool("get_context_thread"));
}

TEST(Scopes, DescriptionLines) {
    const struct {
        Scopes in;
        const char* out;
    } cases[] = {
        {{}, "nothing yet"},
        {{"bogus"}, "nothing yet"},
        {{"*"}, "everything Orvane can do, apart from planning your days"},
        {{"*", "planning"}, "everything Orvane can do, including planning your days"},
        {{"read", "library.write", "nudges"}, "your status, add captures, pass on Orvane's nudges"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_scopes(c.in), c.out);
}

TEST(Scopes, OriginsAreEmptyOrOneExactOrigin) {
    const struct {
        const char* origin;
        bool valid;
    } cases[] = {
        {"", true},
        {"chrome-extension://abcdef", true},
        {"http://localhost:3000", true},
        {"https://*.example.com", false},
        {"example.com", false},
        {"https://a.example https://b.example", false},
        {"https://a.example\n", false},
        {"https://a.example\t", false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_origin(c.origin), c.valid) << c.origin;
}

TEST(Scopes, LastSeenWordsOnTheClock) {
    orvane::ManualClock clock(2'000'000'000.0);
    orvane::ScopedClock scoped(clock);
    const double t = clock.now();
    const struct {
        json when;
        const char* words;
    } cases[] = {
        {t - 89, "just now"},
        {t - 90, "1 min ago"},
        {t - 3599, "59 min ago"},
        {t - 3600, "1 hour ago"},
        {t - 7199, "1 hour ago"},
        {t - 7200, "2 hours ago"},
        {t - 86399, "23 hours ago"},
        {t - 25 * 3600, "yesterday"},
        {t - 48 * 3600, "2 days ago"},
        {t + 5000, "just now"},
        {0, "never"},
        {-12, "never"},
        {"123", "never"},
        {nullptr, "never"},
        {true, "never"},
    };
    for (const auto& c : cases) EXPECT_EQ(last_seen_text(c.when), c.words) << c.when.dump();
}

TEST(Tokens, TokensAndIdsHaveTheirShapeAndDoNotRepeat) {
    const std::regex token_shape("[A-Za-z0-9_-]{32}");
    const std::regex id_shape("cl_[0-9a-f]{8}");
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const std::string t = new_token();
        EXPECT_TRUE(std::regex_match(t, token_shape)) << i;
        EXPECT_TRUE(seen.insert(t).second);
        EXPECT_TRUE(std::regex_match(new_client_id(), id_shape));
    }
}
