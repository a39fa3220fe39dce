// The agent-access, pairing and browser buttons of the developer section run
// through the controller against a real main window: the probes are made at
// the first press and kept, they read the window's hooks at the press, and
// the browser nudge buttons stay unavailable while the window has no queue.
#include <gtest/gtest.h>

#include <memory>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/test_util.h"
#include "gui/dashboard/dashboard.h"
#include "gui/dev_probes/agent_probes.h"
#include "gui/dev_tools/agent_probe_handlers.h"
#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/result_dialog.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

struct AgentRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(&config, false, gui::dashboard::WindowStores{});
    std::shared_ptr<agent::LocalClientRegistry> reg = agent::get_registry(config);
    DevTools* dev = new DevTools(*window);
    ScopedProbeBoxes boxes;
    ScopedDevResults results;
    AgentRows() { agent::forget_token_memory(); }
    ~AgentRows() override {
        window.reset();
        agent::forget_token_memory();
    }
};

TEST_F(AgentRows, TheButtonsRunTheProbesOfTheWindowAndKeepThem) {
    ASSERT_TRUE(dev->has_handler("_dev_list_local_clients"));
    ASSERT_TRUE(dev->run_handler("_dev_list_local_clients"));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Could not read the registry: agent access is not wired in this session");

    // The hook attached after the first press is the one the next press reads.
    window->hooks().local_client_registry = [this](gui::dashboard::Dashboard&) { return reg; };
    ASSERT_TRUE(dev->run_handler("_dev_register_test_client"));
    EXPECT_EQ(boxes.boxes.back().title, "Throwaway test client registered");
    EXPECT_EQ(reg->list_clients().size(), 1u);
    EXPECT_EQ(dev->findChildren<gui::dev_probes::AgentProbes*>().size(), 1);

    ASSERT_TRUE(dev->run_handler("_dev_show_browser_focus"));
    EXPECT_EQ(boxes.boxes.back().text, "The browser is not telling me anything right now.");
}

TEST_F(AgentRows, TheNudgeButtonsWaitForTheQueue) {
    for (const char* name : {"_dev_queue_browser_nudge", "_dev_collect_browser_nudge", "_dev_send_browser_message"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dev->has_handler(name));
        EXPECT_FALSE(dev->run_handler(name));
    }
    bool ran = false;
    window->hooks().dev_actions["_dev_queue_browser_nudge"] = [&ran](gui::dashboard::Dashboard&) { ran = true; };
    EXPECT_TRUE(dev->has_handler("_dev_queue_browser_nudge"));
    EXPECT_TRUE(dev->run_handler("_dev_queue_browser_nudge"));
    EXPECT_TRUE(ran);
}

}  // namespace
