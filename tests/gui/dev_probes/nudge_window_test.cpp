// "Send a browser nudge, as the companion would" through a real main
// window's change dispatcher wired to the queue the way the start-up wires
// it: the first press queues for the connected browser, a second within 30
// seconds is turned away by the dispatcher's gap and queues nothing.
#include <gtest/gtest.h>

#include "agent/browser_message.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "app/browser_wiring.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "dev_outlets_rig.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/nudge_probes.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;

TEST(NudgeWindow, TheCompanionSendTwiceWithin30SecondsQueuesOnlyTheFirst) {
    os::fake::ScopedFakePlatform os;
    agent::forget_token_memory();
    TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    auto window = std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    agent::BrowserNudgeStore nudges(dir.file("browser_nudges.json"), &config);
    auto reg = agent::get_registry(config);
    const auto code = reg->connect_browser();
    ASSERT_TRUE(reg->claim_browser(code.client.id, "install-one", "Google Chrome"));
    const auto browsers = agent::connected(reg->browser_clients());
    ASSERT_EQ(browsers.size(), 1u);
    const QString label = QString::fromStdString(browsers[0].label());
    window->dispatcher().set_browser(
        std::make_shared<app::BrowserMessagesOnQueue>(config, window->browsers(), &nudges));

    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    NudgeSources s;
    s.config = &config;
    s.queue = [&] { return &nudges; };
    s.registry = [&] { return reg; };
    s.apply_changes = [&](const json& changes) { window->dispatcher().apply_ai_changes(changes, "companion"); };
    s.bridge = program_bridge_call;
    // Each press: the browser by name, then the offered words.
    AskingPorts ui;
    ui.keep_offered = true;
    NudgeProbes probes(ui, std::move(s), rec.outlets(), [&](const DetailBox& b) {
        boxes.push_back(b);
        return false;
    });

    ui.prompts = {label};
    probes.send_browser_message();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Queued one for " + label + ".") << boxes[0].details.toStdString();
    EXPECT_TRUE(boxes[0].details.contains("queued for: " + label));
    EXPECT_TRUE(boxes[0].details.contains("open in that queue: 1"));
    ui.prompts = {label};
    probes.send_browser_message();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Nothing was queued.") << boxes[1].details.toStdString();
    EXPECT_EQ(nudges.items().size(), 1u);
    window.reset();
    agent::forget_token_memory();
}

}  // namespace
}  // namespace orvane::test
