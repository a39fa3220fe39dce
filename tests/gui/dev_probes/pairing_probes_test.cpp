// The pairing buttons against the program's own server and desk on a free
// port: the raised knock and what a no does to the next one, the state
// readout and its forgetting, and the tokenless handshake proof with its
// refusals, its skip over a waiting browser code, and its clean-up.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "agent/browser_clients.h"
#include <QRegularExpression>

#include "agent/pairing_desk.h"
#include "core/clock.h"
#include "agent_server_rig.h"
#include "dev_outlets_rig.h"
#include "gui/developer/dev_probes/pairing_probes.h"

namespace orvane::test {
namespace {

using gui::dev_probes::DetailBox;
using gui::dev_probes::PairingProbes;
using gui::dev_probes::PairingSources;

struct PairingProbesTest : ::testing::Test, AgentServerRig {
    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    std::vector<bool> press;
    std::vector<bool> holds;
    AskingPorts ui;
    std::unique_ptr<PairingProbes> probes;

    PairingProbesTest() {
        PairingSources s;
        s.desk = [this] { return access->desk(); };
        s.registry = [this] { return registry(); };
        s.port = [this] { return agent::configured_port(*config); };
        s.hold_cards = [this](bool on) { holds.push_back(on); };
        s.bridge = gui::dev_probes::program_bridge_call;
        s.knock = gui::dev_probes::pair_knock;
        probes = std::make_unique<PairingProbes>(ui, std::move(s), rec.outlets(), [this](const DetailBox& b) {
            boxes.push_back(b);
            if (press.empty()) return false;
            const bool p = press.front();
            press.erase(press.begin());
            return p;
        });
    }
    std::optional<agent::PairingRequest> pending() { return access->desk()->pending(); }
    json denied() { return settings::pairing_denied.get(*config); }
};

TEST_F(PairingProbesTest, AnEmptyNameKnocksAsTestBrowserAndANoTurnsTheNextKnockAwayUntilForgotten) {
    ui.prompts = {QString("  \t ")};
    ui.numbers = {0};
    probes->raise_pairing_request();
    // The name offered is Chrome, the wait 8 seconds of at most two minutes.
    EXPECT_EQ(ui.offered_texts, (std::vector<QString>{"Chrome"}));
    EXPECT_EQ(ui.offered_numbers, (std::vector<std::array<int, 3>>{{8, 0, 120}}));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].rfind("prompt: Raise a pairing request | Which browser should it say is asking?", 0), 0u);
    EXPECT_EQ(ui.boxes[1].rfind("number: Raise a pairing request | Wait how many seconds before raising it?", 0), 0u);
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->browser, "Test Browser");
    EXPECT_EQ(pending()->install_id, "devpairinstall0001");
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_TRUE(rec.last().text.startsWith(
        "Request raised. The consent card should appear within a second or two, naming Test Browser."));

    // Not now on the card.
    ASSERT_TRUE(access->desk()->deny(pending()->id));
    probes->knock("Chrome", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("The desk answered denied rather than raising a card."));
    const QRegularExpression wants("It wants (\\d+) more second\\(s\\)");
    const int seconds = wants.match(boxes[0].text).captured(1).toInt();
    EXPECT_NEAR(seconds, 21600, 60);  // about six hours

    probes->show_pairing_state();
    EXPECT_EQ(boxes.back().text, "The pairing desk, as it stands.");
    EXPECT_EQ(boxes.back().action, "Forget 1 no(es)");
    EXPECT_TRUE(boxes.back().details.contains("browsers turned away 1\n"));
    EXPECT_TRUE(boxes.back().details.contains("  said no             6h, 3d, 30d on the first, second and later noes"));
    EXPECT_FALSE(pending());

    press = {true};
    probes->show_pairing_state();
    EXPECT_EQ(rec.last().text, "Forgotten. 1 browser(s) may ask again.");
    probes->knock("Chrome", false);
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->browser, "Chrome");
}

TEST_F(PairingProbesTest, ADelayedKnockSaysWhenThenRaisesQuietlyAndCancelDoesNothing) {
    // Cancelled at the name, then at the wait: nothing is asked of the desk.
    probes->raise_pairing_request();
    EXPECT_EQ(ui.count("number"), 0);
    ui.prompts = {QString("Chrome")};
    probes->raise_pairing_request();
    EXPECT_EQ(ui.count("number"), 1);
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_TRUE(ui.timer_delays().empty());

    ui.prompts = {QString("Firefox  Nightly")};
    ui.numbers = {1};
    probes->raise_pairing_request();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_TRUE(rec.last().text.startsWith("Raising the card in 1 second(s), as Firefox Nightly."));
    EXPECT_FALSE(pending());
    ui.advance(999);
    EXPECT_FALSE(pending());
    ui.advance(1);
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->browser, "Firefox Nightly");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PairingProbesTest, WithAgentAccessOffTheProofCouldNotRun) {
    probes->prove_pairing();
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The proof could not run.");
    EXPECT_TRUE(boxes[0].warning);
    EXPECT_EQ(boxes[0].details, QString("Nothing is listening on http://127.0.0.1:%1. Switch agent access on and try "
                                        "again.")
                                    .arg(port));
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));
}

TEST_F(PairingProbesTest, TheWholeHandshakeProvesItselfAndLeavesNothingBehind) {
    switch_on();
    probes->prove_pairing();
    EXPECT_TRUE(probes->proof_running());
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 1u);
    const DetailBox& b = boxes[0];
    EXPECT_EQ(b.text, "10 of 10 checks passed.") << b.details.toStdString();
    EXPECT_FALSE(b.warning);
    EXPECT_TRUE(b.details.contains("PASS  and exactly once\n        second poll state"));
    EXPECT_TRUE(
        b.details.contains("PASS  and is still refused everything outside its scopes\n        status 200, code "
                           "-32003"));
    EXPECT_TRUE(b.details.contains("PASS  a web page origin is refused before the desk is asked\n        status 403"));
    EXPECT_TRUE(b.details.endsWith("Cleaned up: the client this proof minted was revoked again."));
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));
    for (const auto& c : registry()->list_clients()) EXPECT_NE(c.name.find("Proving Browser"), 0u) << c.name;
    EXPECT_TRUE(registry()->browser_clients().empty());
}

TEST_F(PairingProbesTest, AWaitingBrowserCodeSkipsTheMintingHalfAndOnlyTheProofsOwnNoIsForgotten) {
    switch_on();
    const auto code = registry()->connect_browser();
    ASSERT_FALSE(code.token.empty());
    // Somebody's earlier no to another browser, remembered for a day.
    const double t = orvane::now();
    settings::pairing_denied.set(*config, json{{"someoneelse01", {{"count", 1}, {"at", t}, {"until", t + 86400}}}});

    probes->prove_pairing();
    ASSERT_TRUE(probes->wait_for_workers());
    const DetailBox& b = boxes.back();
    EXPECT_EQ(b.text, "5 of 5 checks passed.") << b.details.toStdString();
    EXPECT_TRUE(b.details.contains("\n\nSKIPPED the minting half: there is a code waiting to be used"));
    // The waiting code was not handed out.
    ASSERT_TRUE(registry()->pairing_slot());
    EXPECT_EQ(registry()->pairing_slot()->id, code.client.id);
    const json left = denied();
    EXPECT_TRUE(left.contains("someoneelse01"));
    EXPECT_EQ(left.size(), 1u) << left.dump();
}

}  // namespace
}  // namespace orvane::test
