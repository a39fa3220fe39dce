// The browser judgment and discovery buttons over the real declared
// activity store, registry and offer ledger: what they say with no report,
// with the notice switched off and with a browser set up for leisure past
// its limit (reading the trigger never marks the hourly throttle), the
// store address override, and the version pretence pressed twice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "agent/browser_clients.h"
#include "agent/browser_discovery.h"
#include "agent/browser_focus.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/declared_activity.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "dev_outlets_rig.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/browser_probes.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {
namespace {

using gui::dev_probes::BrowserProbes;
using gui::dev_probes::BrowserSources;
using gui::dev_probes::DetailBox;
namespace focus = agent::browser_focus;

struct BrowserProbesTest : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(dir.filePath("config.json").toStdString());
    std::unique_ptr<agent::DeclaredActivityStore> declared =
        std::make_unique<agent::DeclaredActivityStore>(dir.filePath("declared_activity.json").toStdString());
    std::shared_ptr<agent::LocalClientRegistry> reg = agent::get_registry(*config);
    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    int refreshed = 0;
    FakeUiPorts ui;
    std::unique_ptr<BrowserProbes> probes;

    BrowserProbesTest() {
        agent::forget_token_memory();
        focus::reset();
        BrowserSources s;
        s.config = config.get();
        s.mission = [] { return json(); };
        s.declared_activity = [this] { return declared.get(); };
        s.registry = [this] { return reg; };
        s.refresh_local_clients = [this] { ++refreshed; };
        s.refresh_extension_get = [this] { ++refreshed; };
        probes = std::make_unique<BrowserProbes>(ui, std::move(s), rec.outlets(), [this](const DetailBox& b) {
            boxes.push_back(b);
            return false;
        });
    }
    ~BrowserProbesTest() override {
        focus::reset();
        agent::forget_token_memory();
    }
    const DetailBox& last() const { return boxes.back(); }

    // A browser that connected and is set up for leisure, on one site for
    // `minutes` today, in front right now.
    void leisure_browser_on_site(int minutes) {
        const auto code = reg->connect_browser();
        ASSERT_TRUE(reg->claim_browser(code.client.id, "install-one", "Google Chrome"));
        reg->set_browser_character(code.client.id, "personal");
        const std::string source = reg->get(code.client.id)->activity_source();
        ASSERT_FALSE(source.empty());
        const double t = orvane::now();
        declared->record(source, json::array({{{"label", "video.example"}, {"seconds", minutes * 60}}}), "site", t - 60,
                         t, json{{"label", "video.example"}});
    }
};

TEST_F(BrowserProbesTest, NoReportSaysTheBrowserIsSilentAndThereIsNothingToSay) {
    probes->show_browser_focus();
    EXPECT_EQ(last().title, "The site in the decision");
    EXPECT_EQ(last().text, "The browser is not telling me anything right now.");
    EXPECT_TRUE(last().details.contains("    (nothing to say)"));
    EXPECT_TRUE(last().details.contains("the sentence Orvane would queue, at 20 min:"));
    EXPECT_EQ(last().action, "Queue that sentence now");

    probes->show_vision_trigger();
    EXPECT_EQ(last().text, "Nothing to look at: the browser is not telling me anything.");
    EXPECT_TRUE(last().details.contains("  no AI engine in this session, so every notice goes out on the clock alone"));

    probes->browser_report_freshness();
    EXPECT_EQ(last().text, "Nothing has ever been reported to me.");
    EXPECT_TRUE(last().details.startsWith("last report        (never)\ncurrent claim      (none)"));
}

TEST_F(BrowserProbesTest, ANoticeLimitOfZeroReadsSwitchedOffAndTheHourClear) {
    config->set({"settings", "browser_site_notice_minutes"}, 0);
    leisure_browser_on_site(30);
    probes->show_vision_trigger();
    EXPECT_TRUE(
        last().details.contains("  past your limit       no    the per site notice is switched off (0 minutes)"))
        << last().details.toStdString();
    EXPECT_TRUE(last().details.contains("  not said this hour    yes   clear"));
    EXPECT_EQ(last().text, "video.example: no look is due right now");
}

TEST_F(BrowserProbesTest, ReadingTheTriggerNeverMarksTheHourlyThrottle) {
    leisure_browser_on_site(30);
    probes->show_vision_trigger();
    probes->show_vision_trigger();
    EXPECT_EQ(last().text, "video.example: a look is due") << last().details.toStdString();
    EXPECT_TRUE(last().details.contains("  treated as a watch    yes   the browser is set up for personal"));
    EXPECT_TRUE(last().details.contains("  past your limit       yes   30 of 20 min"));
    EXPECT_TRUE(last().details.contains("  not said this hour    yes   clear"));

    // The monitor mentions it: now the hour is spent.
    const auto chars = reg->browser_characters();
    ASSERT_TRUE(focus::due_focus(config.get(), json(), nullptr, focus::Where{declared.get(), 0, &chars}, true));
    probes->show_vision_trigger();
    EXPECT_EQ(last().text, "video.example: no look is due right now");
    EXPECT_TRUE(last().details.contains("  not said this hour    no    already mentioned, so it waits the hour out"));

    probes->browser_report_freshness();
    EXPECT_EQ(last().text, "I believe you are on video.example right now.");
    probes->show_browser_clients();
    EXPECT_EQ(last().text, "1 browser connected.");
    EXPECT_TRUE(last().details.contains("    browser said   Chrome\n    used yet       yes\n    time filed as  chrome"))
        << last().details.toStdString();
    EXPECT_FALSE(last().details.contains("install-one"));
}

TEST_F(BrowserProbesTest, AStoreAddressThatIsNotHttpsIsRefusedAndAnEmptyOneClears) {
    const std::string key = agent::browser_discovery::STORE_URL_SETTING;
    ui.prompts = {QString("https://store.example/detail/orvane")};
    probes->set_store_url();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("prompt: The extension store URL | Paste the Chrome Web Store listing URL.", 0), 0u)
        << ui.boxes[0];
    EXPECT_EQ(config->get({"settings", key}), "https://store.example/detail/orvane");
    EXPECT_TRUE(last().text.startsWith("Set to https://store.example/detail/orvane"));

    for (const char* bad : {"http://store.example/x", "javascript:alert(1)", "https://a b"}) {
        ui.prompts = {QString(bad)};
        probes->set_store_url();
        EXPECT_TRUE(last().warning) << bad;
        EXPECT_TRUE(last().text.startsWith("That is not an https address, so I have left it alone."));
        EXPECT_EQ(config->get({"settings", key}), "https://store.example/detail/orvane") << bad;
    }
    ui.prompts = {QString("   ")};
    probes->set_store_url();
    EXPECT_EQ(config->get({"settings", key}), "");
    EXPECT_EQ(last().text, "Cleared. Every surface is back to the store page this build shipped with.");
    // None scripted: cancelled.
    const auto before = boxes.size();
    probes->set_store_url();
    EXPECT_EQ(boxes.size(), before);
}

TEST_F(BrowserProbesTest, TheDiagnosticsCopiedAreTheOnesShownWithoutTheInstallId) {
    const auto code = reg->connect_browser();
    ASSERT_TRUE(reg->claim_browser(code.client.id, "install-one", "Google Chrome"));
    probes->copy_browser_diagnostics();
    EXPECT_EQ(last().text, "Copied to the clipboard.");
    ASSERT_EQ(ui.copied.size(), 1u);
    EXPECT_FALSE(ui.copied[0].first.isEmpty());
    EXPECT_EQ(ui.copied[0].first, last().details);
    EXPECT_FALSE(ui.copied[0].first.contains("install-one"));
    EXPECT_FALSE(ui.copied[0].second);
}

TEST_F(BrowserProbesTest, ThePretendedVersionPressedTwiceLeavesTheExpectedOne) {
    probes->fake_stale_extension();
    EXPECT_TRUE(last().text.startsWith("No browser has actually connected yet"));
    const auto code = reg->connect_browser();
    ASSERT_TRUE(reg->claim_browser(code.client.id, "install-one", "Google Chrome"));
    reg->note_browser(code.client.id, "0.7.1");
    probes->fake_stale_extension();
    EXPECT_EQ(reg->get(code.client.id)->extension_version(), "0.4.0");
    EXPECT_TRUE(last().text.contains("now reports extension 0.4.0, which I expect to be"));
    probes->fake_stale_extension();
    EXPECT_EQ(reg->get(code.client.id)->extension_version(), agent::EXTENSION_VERSION);
    EXPECT_TRUE(last().text.endsWith(QString("is back to reporting %1.").arg(agent::EXTENSION_VERSION)));
    EXPECT_EQ(refreshed, 2);
}

TEST_F(BrowserProbesTest, TheOfferLedgerReadsAndResetsOnlyOnYes) {
    probes->extension_offer_state();
    EXPECT_EQ(last().title, "The extension offer");
    EXPECT_TRUE(last().details.contains("Blind moments:      0 (I wait for 5)"));
    EXPECT_FALSE(last().informative.isEmpty());
    config->set({"state", "browser_offer"}, json{{"dismissed", true}});
    const auto before = boxes.size();
    probes->reset_extension_offer();  // No
    EXPECT_EQ(boxes.size(), before);
    EXPECT_EQ(config->get({"state", "browser_offer"}), json({{"dismissed", true}}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("confirm: Reset the extension offer | ", 0), 0u) << ui.boxes[0];
    EXPECT_TRUE(QString::fromStdString(ui.boxes[0]).endsWith("[Yes/No]")) << ui.boxes[0];
    ui.confirms = {true};
    probes->reset_extension_offer();
    EXPECT_EQ(last().text,
              "Done. It will offer again once I have been blind 5 times across 2 days, and only if there "
              "is a store page to send you to.");
    EXPECT_TRUE(config->get({"state", "browser_offer"}).empty());
}

}  // namespace
}  // namespace orvane::test
