// The planning side's view of the connected apps, over the local client
// registry: the switches it turns, what it reads back at once, and the
// refusals it keeps.
#include "agent/claude_desktop.h"
#include "agent/planning_clients.h"
#include "registry_fixture.h"

namespace orvane::agent {
namespace {

using PlanningClientsTest = test::RegistryRig;

TEST_F(PlanningClientsTest, TheSwitchesOfAConnectedApp) {
    auto apps = planning_clients(*config);
    auto [app, token] = apps->register_client("", "agent", "", {"read"});
    test::remember(token);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(app.client.name, UNNAMED_CLIENT_NAME);
    EXPECT_EQ(app.kind, "agent");
    EXPECT_FALSE(app.client.can_plan);

    // Without planning, planning without asking stays off.
    ASSERT_TRUE(apps->set_plans_without_asking(app.client.id, true));
    EXPECT_FALSE(apps->get(app.client.id)->client.plans_without_asking);
    EXPECT_TRUE(apps->set_planning("  " + app.client.id + " ", true)->client.can_plan);
    EXPECT_TRUE(apps->set_plans_without_asking(app.client.id, true)->client.plans_without_asking);
    // A switch changed elsewhere counts at once.
    EXPECT_TRUE(LocalClientRegistry(*config).get(app.client.id)->plans_without_asking());
    // Taking planning away also takes the switch: given again, it asks first.
    EXPECT_FALSE(apps->set_planning(app.client.id, false)->client.plans_without_asking);
    EXPECT_FALSE(apps->set_planning(app.client.id, true)->client.plans_without_asking);

    EXPECT_EQ(apps->get("   "), std::nullopt);
    EXPECT_EQ(apps->get("nobody"), std::nullopt);
    EXPECT_EQ(apps->set_planning("nobody", true), std::nullopt);
    EXPECT_THROW(apps->register_client("Pinned", "agent", "https://*.example", {}), std::invalid_argument);
    ASSERT_EQ(apps->list_clients().size(), 1u);
    EXPECT_EQ(apps->list_clients()[0].client.id, app.client.id);
    EXPECT_FALSE(app.client.claude_desktop);
}

TEST_F(PlanningClientsTest, OnlyClaudeDesktopsOwnClientIsKnownAsClaude) {
    LocalClientRegistry registry(*config);
    const auto named = registry.register_client("Claude (my own script)", "agent", {}, {"planning"});
    test::remember(named.second);
    const DesktopConnection desktop = connect(registry);
    test::remember(desktop.key);
    auto apps = planning_clients(*config);
    EXPECT_FALSE(apps->get(named.first.id)->client.claude_desktop) << "a name it chose is not enough";
    EXPECT_TRUE(apps->get(desktop.client.id)->client.claude_desktop);
    EXPECT_TRUE(planning_client(desktop.client).claude_desktop);
}

}  // namespace
}  // namespace orvane::agent
