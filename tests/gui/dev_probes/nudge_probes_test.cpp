// The browser nudge buttons against the program's own server, queue and
// declared activity store: the browser offered with nothing connected, the
// away hold in words, the same words folded into one nudge, the stale one
// timing out unacknowledged, collecting over the bridge with nothing queued
// and with one (acknowledged both ways), the queue readout and its
// clearing, and the routing readout.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "agent/browser_clients.h"
#include "agent_server_rig.h"
#include "core/clock.h"
#include "dev_outlets_rig.h"
#include "gui/developer/dev_probes/nudge_probes.h"

namespace orvane::test {
namespace {

using gui::dev_probes::DetailBox;
using gui::dev_probes::NudgeProbes;
using gui::dev_probes::NudgeSources;
using Variant = NudgeProbes::Variant;

struct NudgeProbesTest : ::testing::Test, AgentServerRig {
    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    std::vector<bool> press;
    // Each question answered with what it offers, unless scripted.
    AskingPorts ui;
    int bridge_calls = 0;
    std::unique_ptr<NudgeProbes> probes;

    NudgeProbesTest() {
        NudgeSources s;
        s.config = config.get();
        s.queue = [this] { return nudges.get(); };
        s.declared_activity = [this] { return declared.get(); };
        s.registry = [this] { return registry(); };
        s.port = [this] { return agent::configured_port(*config); };
        s.bridge = [this](const std::string& u, const std::string& t, const std::string& o, const std::string& tool,
                          const std::string& m, const json& a) {
            ++bridge_calls;
            return gui::dev_probes::dev_bridge_call(u, t, o, tool, m, a);
        };
        ui.keep_offered = true;
        probes = std::make_unique<NudgeProbes>(ui, std::move(s), rec.outlets(), [this](const DetailBox& b) {
            boxes.push_back(b);
            if (press.empty()) return false;
            const bool p = press.front();
            press.erase(press.begin());
            return p;
        });
    }
    const DetailBox& last() const { return boxes.back(); }
    static QString id_of(const DetailBox& b) {
        return QRegularExpression("^id (bn_[0-9a-f]+)$", QRegularExpression::MultilineOption)
            .match(b.details)
            .captured(1);
    }
};

TEST_F(NudgeProbesTest, WithNoBrowserChromeIsOfferedAndTheNudgeFiledUnderChrome) {
    probes->queue_nudge(Variant::Test);
    EXPECT_EQ(ui.offered_items, std::vector<QStringList>{QStringList{"Chrome"}});
    EXPECT_EQ(ui.offered_texts, std::vector<QString>{QString::fromUtf8(gui::dev_probes::DEV_NUDGE_DEFAULT)});
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0], "choice: Browser nudges | Which browser should get it? [Chrome]");
    EXPECT_EQ(last().text, "Queued one nudge for the browser.");
    EXPECT_TRUE(last().details.contains("\nsource chrome\nkind nudge\nexpires in 29"));
    EXPECT_TRUE(last().details.endsWith("open in the queue: 1"));
    EXPECT_TRUE(last().informative.startsWith("Nothing is holding it: it goes out on the next poll.\n\n"));
    ASSERT_EQ(nudges->items().size(), 1u);
    EXPECT_EQ(nudges->items()[0].text,
              "You said the writing was the one thing today, and this is the third time I have seen this tab.");
}

TEST_F(NudgeProbesTest, AwayModeHoldsItInWordsAndTheSameWordsTwiceAreOneLongerLivedNudge) {
    settings::away_active.set(*config, true);
    probes->queue_nudge(Variant::Page);
    EXPECT_TRUE(last().informative.startsWith(
        "Held back, because you are in away mode, so Orvane is holding everything. It waits in the queue"));
    EXPECT_TRUE(last().details.contains("holding away"));
    EXPECT_TRUE(last().details.contains("For the card to be drawn on the page, all three:"));
    const QString first = id_of(last());
    const double expires = nudges->items()[0].expires;
    ManualClock moved{orvane::now() + 20};
    ScopedClock later(moved);
    probes->queue_nudge(Variant::Page);
    EXPECT_EQ(id_of(last()), first);
    ASSERT_EQ(nudges->pending_count(), 1u);
    EXPECT_GT(nudges->items()[0].expires, expires);
}

TEST_F(NudgeProbesTest, TheStaleNudgeTimesOutWithNoAcknowledgement) {
    probes->queue_nudge(Variant::Stale);
    EXPECT_EQ(last().text, "Queued one that runs out in 90 seconds.");
    const auto n = nudges->items()[0];
    EXPECT_NEAR(n.expires - n.created, 90, 1);
    const auto [given, holding] = nudges->deliver("chrome", n.created + 91);
    EXPECT_FALSE(given);
    EXPECT_EQ(nudges->items()[0].status, "expired");
    EXPECT_EQ(nudges->items()[0].shown_at, 0);
    EXPECT_EQ(nudges->items()[0].dismissed_at, 0);
}

TEST_F(NudgeProbesTest, EmptyWordsSendNothingAndCancelSaysNothing) {
    ui.prompts = {QString("   ")};
    probes->queue_nudge(Variant::Return);
    EXPECT_EQ(last().text, "Nothing to say, so nothing was sent.");
    EXPECT_TRUE(nudges->items().empty());

    // Backing out of the browser or of the words queues nothing and says nothing.
    ui.keep_offered = false;
    const std::size_t shown = boxes.size();
    probes->queue_nudge(Variant::Test);
    ui.choices = {QString("Chrome")};
    probes->queue_nudge(Variant::Test);
    EXPECT_EQ(ui.count("prompt"), 2);
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_TRUE(nudges->items().empty());
}

TEST_F(NudgeProbesTest, CollectingWithNothingQueuedMakesNoAcknowledgement) {
    switch_on();
    registry()->connect_extension();
    probes->collect_browser_nudge();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_EQ(last().text, "The bridge answered, with nothing to hand over.");
    EXPECT_TRUE(last().details.startsWith("collect:\n"));
    EXPECT_EQ(bridge_calls, 1);
}

TEST_F(NudgeProbesTest, ACollectedNudgeAcknowledgedShownAndDismissedEndsDismissed) {
    switch_on();
    registry()->connect_extension();
    probes->queue_nudge(Variant::Test);
    probes->collect_browser_nudge();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_EQ(last().text, "Collected one nudge and acknowledged it both ways.") << last().details.toStdString();
    EXPECT_TRUE(last().details.contains("\n\nacknowledge shown:\n"));
    EXPECT_TRUE(last().details.contains("\n\nacknowledge dismissed:\n"));
    EXPECT_EQ(bridge_calls, 3);
    ASSERT_EQ(nudges->items().size(), 1u);
    EXPECT_EQ(nudges->items()[0].status, "dismissed");

    probes->show_browser_nudges();
    // The queue counts a nudge that was shown and then closed under both.
    EXPECT_EQ(last().text, "0 waiting, 1 shown, 1 dismissed, 0 timed out.");
    EXPECT_TRUE(last().details.startsWith("[dismissed] bn_"));
    EXPECT_EQ(last().action, "Clear the queue");
    press = {true};
    probes->show_browser_nudges();
    EXPECT_EQ(last().text, "Cleared. 1 row(s) gone.");
    probes->show_browser_nudges();
    EXPECT_EQ(last().details, "The queue is empty.");
}

TEST_F(NudgeProbesTest, CollectingWithAgentAccessOffSaysNothingListens) {
    registry()->connect_extension();
    probes->collect_browser_nudge();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_TRUE(last().warning);
    EXPECT_TRUE(last().text.startsWith("Nothing is listening on http://127.0.0.1:"));
}

TEST_F(NudgeProbesTest, PresentationAndRoutingReadouts) {
    config->set({"settings", "browser_nudge_presentation"}, "centre");
    probes->queue_presented_nudge();
    EXPECT_TRUE(last().informative.contains("It will be drawn the middle of the screen, over a dimmed page."));
    EXPECT_TRUE(last().details.contains("  \"present\": \"centre\"\n  \"escalate_after\": 60"));

    probes->show_browser_routing();
    EXPECT_EQ(last().text, "Nothing has ever reported, so there is nothing to route.");
    const double t = orvane::now();
    declared->record("chrome", json::array({{{"label", "example.org"}, {"seconds", 120}}}), "site", t - 60, t,
                     json{{"label", "example.org"}});
    probes->show_browser_routing();
    EXPECT_EQ(last().text, "You are in chrome right now, so it gets the nudge.");
    EXPECT_TRUE(last().details.startsWith("> chrome             in front     claim 0s"));
    EXPECT_FALSE(last().details.contains("example.org"));
}

}  // namespace
}  // namespace orvane::test
