// The companion's browser messages as the start-up wires them: the real
// client registry, the real nudge queue, one message per browser per 30 s.
#include <gtest/gtest.h>

#include "agent/browser_clients.h"
#include "agent/browser_focus.h"
#include "agent/browser_message.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/declared_activity.h"
#include "browser_wiring.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "monitor/browser_seam.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

using gui::companion::BrowserPlan;

struct BrowserWiring : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    ManualClock clock{1'765'000'000.0};
    ScopedClock use{clock};
    test::TempDir dir;
    ConfigManager config{std::string(), json::object()};
    agent::BrowserNudgeStore queue{dir.file("browser_nudges.json"), &config};
    BrowserServices browsers = with_defaults({});
    BrowserMessagesOnQueue messages{config, browsers, &queue};

    BrowserWiring() {
        agent::forget_token_memory();
    }
    ~BrowserWiring() override {
        agent::forget_token_memory();
    }

    // A browser whose extension has claimed its client.
    void connect(const std::string& browser) {
        agent::LocalClientRegistry reg(config);
        agent::LocalClient c = reg.register_client("Orvane for " + browser, "extension").first;
        c.extra["install_id"] = "install-" + browser;
        c.extra["browser"] = browser;
        c.extra[agent::EXTRA_SOURCE] = agent::source_slug(browser);
        ASSERT_TRUE(reg.replace(c));
    }
};

TEST_F(BrowserWiring, ShowMeACodeRunsTheManualCodeWhenThereIsOne) {
    int asked = 0;
    BrowserMessagesOnQueue with_code{config, browsers, &queue, [&asked] { ++asked; }};
    with_code.connect_by_code();
    EXPECT_EQ(asked, 1);
    messages.connect_by_code();  // none given: nothing happens
    EXPECT_EQ(asked, 1);
}

TEST_F(BrowserWiring, NothingConnectedIsSaidSoAndNothingIsQueued) {
    const BrowserPlan p = messages.plan("Back to the report.", "Firefox");
    EXPECT_EQ(p.status, agent::plan_status::NOTHING_CONNECTED);
    EXPECT_EQ(messages.refusal_sentence(p, std::nullopt),
              "No browser is connected yet, so there is nowhere to put that.");
    EXPECT_EQ(queue.pending_count(), 0u);
}

TEST_F(BrowserWiring, AMessageForANamedBrowserIsQueuedOnceInThirtySeconds) {
    connect("Firefox");
    connect("Chrome");
    const BrowserPlan p = messages.plan("Back to the report.", "firefox");
    ASSERT_EQ(p.status, agent::plan_status::READY);
    EXPECT_EQ(p.browser, "Firefox");
    const auto sent = messages.send(p);
    ASSERT_TRUE(sent.ok) << sent.status;
    EXPECT_EQ(queue.pending_count(sent.source), 1u);
    EXPECT_EQ(queue.pending_count(), 1u);
    EXPECT_NE(messages.sent_sentence(sent).find("on its way to Firefox"), std::string::npos)
        << messages.sent_sentence(sent);

    clock.advance(10);
    const BrowserPlan again = messages.plan("And again.", "Firefox");
    const auto refused = messages.send(again);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(messages.refusal_sentence(again, refused),
              "I sent Firefox one a few seconds ago. Give that one a moment to land before I send another.");
    EXPECT_EQ(queue.pending_count(), 1u);

    // Another browser is not held back by the first one's gap.
    EXPECT_TRUE(messages.send(messages.plan("Over here too.", "Chrome")).ok);
    EXPECT_EQ(queue.pending_count(), 2u);
}

TEST_F(BrowserWiring, WithNoBrowserInFrontThePersonChoosesAndTheChoiceIsSent) {
    connect("Firefox");
    connect("Chrome");
    BrowserPlan p = messages.plan("Back to the report.", "me");
    ASSERT_EQ(p.status, agent::plan_status::ASK);
    EXPECT_EQ(messages.ask_sentence(p), agent::ASK_ONE);
    ASSERT_EQ(p.choices.size(), 2u);
    const std::string second = p.choices[1];
    p = messages.choose(p, 1);
    EXPECT_EQ(p.status, agent::plan_status::READY);
    EXPECT_EQ(p.browser, second);
    EXPECT_TRUE(messages.send(p).ok);
    EXPECT_EQ(queue.pending_count(), 1u);

    const BrowserPlan unknown = messages.plan("x", "Opera");
    EXPECT_EQ(unknown.status, agent::plan_status::NOT_CONNECTED);
    EXPECT_NE(messages.refusal_sentence(unknown, std::nullopt).find("Orvane does not have Opera connected"),
              std::string::npos);
}

// "This browser" goes to the browser whose extension says a site of it is
// in front, as the site focus installed at start-up sees it.
TEST_F(BrowserWiring, ThisBrowserIsTheOneTheSiteFocusSeesInFront) {
    connect("Firefox");
    connect("Chrome");
    agent::DeclaredActivityStore reports(dir.file("declared_activity.json"));
    agent::browser_focus::reset();
    browsers = agent::make_browser_services(&reports);
    const json in_front = {{"kind", "site"}, {"label", "example.org"}};
    reports.record("chrome", json::array(), "site", 0, 0, in_front, clock.now() - 400);  // a stale claim
    reports.record("firefox", json::array(), "site", 0, 0, in_front, clock.now() - 10);
    BrowserPlan p = messages.plan("Back to the report.", "this browser");
    EXPECT_EQ(p.status, agent::plan_status::READY);
    EXPECT_EQ(p.browser, "Firefox");
    // Once both claims are stale neither is in front: the person is asked.
    clock.advance(400);
    p = messages.plan("Back to the report.", "this browser");
    EXPECT_EQ(p.status, agent::plan_status::ASK);
    agent::browser_focus::reset();
}

}  // namespace
}  // namespace orvane::app
