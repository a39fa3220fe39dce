// The stored form of a client record: field rules, bad shapes, key order.
#include <gtest/gtest.h>

#include "agent/local_client.h"

using orvane::json;
using orvane::agent::LocalClient;

TEST(LocalClientRecord, BadShapesReadAsTheRulesSay) {
    EXPECT_FALSE(LocalClient::from_dict(json::array()));
    EXPECT_FALSE(LocalClient::from_dict("cl_1"));
    EXPECT_FALSE(LocalClient::from_dict(json::object({{"name", "no id"}})));
    EXPECT_FALSE(LocalClient::from_dict(json::object({{"id", "   "}})));
    EXPECT_FALSE(LocalClient::from_dict(json::object({{"id", 7}})));

    const auto c = LocalClient::from_dict(json::parse(R"({
        "id": " cl_0000abcd ", "name": "", "kind": "robot", "origin": "  http://localhost:1  ",
        "scopes": ["read", "bogus", "tasks"], "created": "yesterday", "last_seen": true})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, "cl_0000abcd");
    EXPECT_EQ(c->name, "cl_0000abcd");
    EXPECT_EQ(c->kind, "agent");
    EXPECT_EQ(c->origin, "http://localhost:1");
    EXPECT_EQ(c->scopes, (std::vector<std::string>{"read", "tasks"}));
    EXPECT_EQ(c->created, 0);
    EXPECT_EQ(c->last_seen, 0);
    EXPECT_TRUE(c->enabled);
    EXPECT_TRUE(c->extra.empty());

    const auto off = LocalClient::from_dict(json::parse(R"({"id": "cl_1", "enabled": false, "scopes": "tasks",
                                                          "created": 12.5, "kind": "native"})"));
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->enabled);
    EXPECT_EQ(off->scopes, (std::vector<std::string>{"tasks"}));
    EXPECT_EQ(off->created, 12.5);
    EXPECT_EQ(off->kind, "native");
}

TEST(LocalClientRecord, ExtraKeysComeFirstAndSurviveARoundTrip) {
    const json stored = json::parse(R"({
        "enabled": false, "install_id": "abc12345", "id": "cl_0000abcd", "future_key": {"a": [1, 2]},
        "scopes": ["*", "planning"], "name": "Mine", "for_app": "claude_desktop", "kind": "agent",
        "created": 100.0, "last_seen": 200.5, "origin": ""})");
    const auto c = LocalClient::from_dict(stored);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->to_dict().dump(),
              R"({"install_id":"abc12345","future_key":{"a":[1,2]},"for_app":"claude_desktop",)"
              R"("id":"cl_0000abcd","name":"Mine","kind":"agent","origin":"","scopes":["*","planning"],)"
              R"("created":100.0,"last_seen":200.5,"enabled":false})");
    EXPECT_EQ(LocalClient::from_dict(c->to_dict())->to_dict(), c->to_dict());
}

TEST(LocalClientRecord, PlansWithoutAskingNeedsPlanningAndExactlyTrue) {
    const struct {
        std::vector<std::string> scopes;
        json flag;
        bool answer;
    } cases[] = {
        {{"planning"}, true, true},
        {{"planning"}, 1, false},
        {{"planning"}, "true", false},
        {{"*"}, true, false},
        {{"read"}, true, false},
    };
    for (const auto& c : cases) {
        const auto client = LocalClient::make("cl_1", "", "agent", "", c.scopes, 0, 0, true,
                                              json::object({{"plans_without_asking", c.flag}}));
        EXPECT_EQ(client.plans_without_asking(), c.answer) << c.flag.dump();
    }
}
