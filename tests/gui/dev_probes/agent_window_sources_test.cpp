// The agent-access probes' sources in a real main window: the registry and
// the desk through the hooks the start-up attaches (also after the sources
// were made), the Settings section's pairing watch held and let go, the
// store address written where the Settings page reads it, and the loopback
// calls the probes cannot be built without.
#include <gtest/gtest.h>

#include "agent/browser_discovery.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/pairing_desk.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "dev_outlets_rig.h"
#include "fakes/later_parts.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/agent_window_sources.h"
#include "gui/developer/dev_probes/nudge_probes.h"
#include "gui/developer/dev_probes/pairing_probes.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;

struct AgentWindow : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    std::shared_ptr<agent::LocalClientRegistry> reg = agent::get_registry(config);
    std::shared_ptr<agent::PairingDesk> desk = std::make_shared<agent::PairingDesk>(config, reg);
    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    BoxRunner runner = [this](const DetailBox& b) {
        boxes.push_back(b);
        return false;
    };
    AgentWindow() { agent::forget_token_memory(); }
    ~AgentWindow() override { agent::forget_token_memory(); }
};

TEST_F(AgentWindow, AgentAccessIsReadAtThePress) {
    AgentProbes probes(agent_sources(*window), rec.outlets(), runner);
    probes.list_local_clients();
    EXPECT_EQ(boxes.back().text, "Could not read the registry: agent access is not wired in this session");
    orvane::test::AgentAccessSet access;
    access.reg = reg;
    window->attach_agent_access(access, access);
    probes.register_test_client();
    EXPECT_EQ(boxes.back().title, "Throwaway test client registered");
    EXPECT_EQ(reg->list_clients().size(), 1u);
    probes.show_declared_activity();
    EXPECT_EQ(boxes.back().text,
              "This Orvane session has no declared activity store. It is attached by main at startup.");
}

TEST_F(AgentWindow, TheKnockReachesTheDeskAndTheProofHoldsTheCardWatch) {
    orvane::test::AgentAccessSet access;
    access.reg = reg;
    access.pairing = desk;
    window->attach_agent_access(access, access);
    PairingSources s = pairing_sources(*window);
    s.hold_cards(true);
    EXPECT_TRUE(window->agent_access_settings()->card_open());
    s.hold_cards(false);
    EXPECT_FALSE(window->agent_access_settings()->card_open());
    PairingProbes probes(window->ui(), std::move(s), rec.outlets(), runner);
    probes.knock("Chrome", false);
    ASSERT_TRUE(desk->pending());
    EXPECT_EQ(desk->pending()->install_id, DEV_PAIR_INSTALL);
}

TEST_F(AgentWindow, TheStoreAddressIsWrittenWhereSettingsReadsIt) {
    FakeUiPorts ui;
    ui.prompts = {QString("https://store.example/x")};
    BrowserProbes probes(ui, browser_sources(*window), rec.outlets(), runner);
    probes.set_store_url();
    EXPECT_EQ(agent::browser_discovery::store_url(&config), "https://store.example/x");
    probes.show_browser_focus();
    EXPECT_EQ(boxes.back().text, "The browser is not telling me anything right now.");
}

// The window's sources carry the program's own loopback calls; a probe
// handed sources without them is refused when it is built.
TEST_F(AgentWindow, TheProbesAreHandedTheProgramsLoopbackCalls) {
    using Call = BridgeReply (*)(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const json&);
    using Knock = BridgeReply (*)(const std::string&, const std::string&, const json&, const std::string&,
                                  const std::string&, const std::string&);
    AgentSources agent = agent_sources(*window);
    PairingSources pairing = pairing_sources(*window);
    NudgeSources nudge = nudge_sources(*window);
    for (const BridgeCaller* call : {&agent.bridge, &pairing.bridge, &nudge.bridge}) {
        ASSERT_NE(call->target<Call>(), nullptr);
        EXPECT_EQ(*call->target<Call>(), &program_bridge_call);
    }
    ASSERT_NE(pairing.knock.target<Knock>(), nullptr);
    EXPECT_EQ(*pairing.knock.target<Knock>(), &pair_knock);

    agent.bridge = {};
    EXPECT_THROW(AgentProbes(agent, rec.outlets(), runner), std::invalid_argument);
    nudge.bridge = {};
    EXPECT_THROW(NudgeProbes(window->ui(), nudge, rec.outlets(), runner), std::invalid_argument);
    PairingSources no_knock = pairing;
    no_knock.knock = {};
    EXPECT_THROW(PairingProbes(window->ui(), no_knock, rec.outlets(), runner), std::invalid_argument);
    pairing.bridge = {};
    EXPECT_THROW(PairingProbes(window->ui(), pairing, rec.outlets(), runner), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::test
