// The agent-access, pairing and browser buttons of the developer section run
// through the controller against a real main window: the probes are made at
// the first press and kept, they read the window's parts at the press, and
// the browser nudge buttons run against the queue the window was handed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <memory>
#include <vector>

#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/later_parts.h"
#include "fakes/developer_frame.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/agent_probes.h"
#include "gui/developer/dev_probes/agent_window_sources.h"
#include "gui/developer/dev_probes/nudge_probes.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/toolkit/controls/modals.h"
#include "monitor/ai_seam.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

// A probe's detail box as the window's ports ran it.
struct ShownBox {
    QString title;
    QString text;
    QString details;
};

struct AgentRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::DeveloperFrame frame;
    // The window's ports: the probes' questions are answered here.
    test::FakeUiPorts ui;
    std::unique_ptr<gui::dashboard::Dashboard> window = std::make_unique<gui::dashboard::Dashboard>(
        ui, frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    std::shared_ptr<agent::LocalClientRegistry> reg = agent::get_registry(config);
    DevTools* dev = new DevTools(*window);
    // The detail boxes the probes ran, each answered by its destructive
    // button when `take_action`, else closed.
    std::vector<ShownBox> boxes;
    bool take_action = false;
    AgentRows() {
        agent::forget_token_memory();
        ui.dialog_with = [this](QDialog& d) {
            auto* box = qobject_cast<gui::controls::MessageDialog*>(&d);
            if (!box) return static_cast<int>(QDialog::Rejected);
            boxes.push_back({box->windowTitle(), box->text(), box->detailed_text()});
            QString press = QStringLiteral("Close");
            for (QPushButton* b : box->buttons())
                if (take_action && box->button_role(b) == gui::controls::MessageDialog::Role::Destructive)
                    press = b->text();
            return test::FakeUiPorts::press(d, press);
        };
    }
    ~AgentRows() override {
        window.reset();
        agent::forget_token_memory();
    }
};

TEST_F(AgentRows, TheButtonsRunTheProbesOfTheWindowAndKeepThem) {
    ASSERT_TRUE(dev->has_handler("_dev_list_local_clients"));
    ASSERT_TRUE(dev->run_handler("_dev_list_local_clients"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Could not read the registry: agent access is not wired in this session");

    // Agent access handed over after the first press is what the next press reads.
    orvane::test::AgentAccessSet access;
    access.reg = reg;
    window->attach_agent_access(access, access);
    ASSERT_TRUE(dev->run_handler("_dev_register_test_client"));
    EXPECT_EQ(boxes.back().title, "Throwaway test client registered");
    EXPECT_EQ(reg->list_clients().size(), 1u);
    EXPECT_EQ(dev->findChildren<gui::dev_probes::AgentProbes*>().size(), 1);

    ASSERT_TRUE(dev->run_handler("_dev_show_browser_focus"));
    EXPECT_EQ(boxes.back().text, "The browser is not telling me anything right now.");
}

TEST_F(AgentRows, TheNudgeButtonsWaitForTheQueue) {
    const std::string no_queue = "This Orvane session has no browser nudge queue. It is attached by main at startup.";
    for (const char* name : {"_dev_queue_browser_nudge", "_dev_queue_stale_nudge", "_dev_show_browser_nudges"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dev->run_handler(name));
        EXPECT_EQ(boxes.back().text.toStdString(), no_queue);
    }

    // The queue the start-up attaches afterwards is the one the next press fills.
    agent::BrowserNudgeStore queue(dir.file("browser_nudges.json"), &config);
    window->set_browser_nudges(&queue);
    ui.choices = {QStringLiteral("Chrome")};
    ui.prompts = {QStringLiteral("  Back   to the draft ")};
    ASSERT_TRUE(dev->run_handler("_dev_queue_browser_nudge"));
    EXPECT_EQ(boxes.back().text, "Queued one nudge for the browser.");
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(queue.items()[0].text, "Back to the draft");
    EXPECT_EQ(queue.items()[0].source, "chrome");
    EXPECT_TRUE(boxes.back().details.startsWith(QString::fromStdString("id " + queue.items()[0].id)));

    // Backing out of the browser choice queues nothing and says nothing.
    const std::size_t shown = boxes.size();
    ui.choices = {std::nullopt};
    ASSERT_TRUE(dev->run_handler("_dev_queue_page_nudge"));
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_EQ(queue.items().size(), 1u);

    // The readout of the same queue, and its clearing on the destructive answer.
    take_action = true;
    ASSERT_TRUE(dev->run_handler("_dev_show_browser_nudges"));
    ASSERT_EQ(boxes.size(), shown + 2);
    EXPECT_EQ(boxes[shown].text, "1 waiting, 0 shown, 0 dismissed, 0 timed out.");
    EXPECT_EQ(boxes.back().text, "Cleared. 1 row(s) gone.");
    EXPECT_TRUE(queue.items().empty());
    EXPECT_EQ(dev->findChildren<gui::dev_probes::NudgeProbes*>().size(), 1);
}

TEST_F(AgentRows, TheOfferPreviewRunsTheStartUpsHookAndTheSiteSentenceGoesToTheWindowsQueue) {
    agent::BrowserNudgeStore queue(dir.file("browser_nudges.json"), &config);
    window->set_browser_nudges(&queue);
    int previews = 0;
    frame.tools.add_action("_preview_extension_offer", [&previews](gui::dashboard::Dashboard&) { ++previews; });
    ASSERT_TRUE(dev->run_handler("_dev_preview_extension_offer"));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(boxes.empty());

    // No monitor on this window: the cost of a look is the no-engine line.
    ASSERT_TRUE(dev->run_handler("_dev_show_vision_trigger"));
    EXPECT_TRUE(boxes.back().details.contains(
        "  no AI engine in this session, so every notice goes out on the clock alone"));
}

}  // namespace

namespace {

struct StubProvider : Provider {
    std::string id;
    int available;  // 1 yes, 0 no, -1 throws
    StubProvider(std::string n, int a) : id(std::move(n)), available(a) {}
    std::string name() const override { return id; }
    bool is_available() override {
        if (available < 0) throw std::runtime_error("no key store");
        return available == 1;
    }
    std::optional<Verdict> classify_activity(const json&, const json&) override { return std::nullopt; }
};

struct StubEngine : NullAIEngine {
    std::vector<std::shared_ptr<Provider>> chain;
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string& op) override {
        return op == "classify_activity" ? chain : std::vector<std::shared_ptr<Provider>>{};
    }
};

TEST(VisionCost, EachProviderThatCouldLookIsListedAndTheLocalRulesAreNot) {
    StubEngine engine;
    engine.chain = {std::make_shared<StubProvider>("rule_based", 1), std::make_shared<StubProvider>("anthropic", 1),
                    std::make_shared<StubProvider>("", 0), std::make_shared<StubProvider>("local", -1)};
    EXPECT_EQ(gui::dev_probes::vision_cost_lines(engine),
              (QStringList{"  provider anthropic        available",
                           "  provider ?        not available, so no look and no charge",
                           "  provider local        not available, so no look and no charge"}));

    engine.chain = {std::make_shared<StubProvider>("rule_based", 1)};
    EXPECT_EQ(gui::dev_probes::vision_cost_lines(engine),
              (QStringList{"  nothing in the chain can see a screen (Fully local mode does not), so the notice goes "
                           "out on the clock alone"}));
}

}  // namespace
