// The pairing desk on the injected clock: every answer holds exactly its
// listed members, the waits grow as they should, the budget holds, and an
// Allow racing a poll hands a token out once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "agent/browser_clients.h"
#include "agent/claude_desktop.h"
#include "agent/pairing_desk.h"
#include "core/settings.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

using agent::PairingDesk;

constexpr const char* kInstallA = "install-aaaa-0001";
constexpr const char* kInstallB = "install-bbbb-0002";

std::vector<std::string> desk_keys(const json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

struct Desk : RegistryRig {
    std::shared_ptr<agent::LocalClientRegistry> shared{reg.get(), [](auto*) {}};
    std::unique_ptr<PairingDesk> desk = std::make_unique<PairingDesk>(*config, shared);

    ~Desk() override {
        for (const char* secret : {kInstallA, kInstallB}) EXPECT_FALSE(logs.mentions(secret)) << secret;
    }

    std::string knock(const char* install = kInstallA, const std::string& browser = "Chrome") {
        const json a = desk->request(install, browser);
        EXPECT_EQ(a["state"], "pending") << a.dump();
        return a.value("request_id", "");
    }
    // Collects the token once the request was allowed.
    std::string collect(const std::string& id, const char* install = kInstallA) {
        const json a = desk->poll(id, install);
        return remember(a.value("token", ""));
    }
};

TEST_F(Desk, AKnockIsAnsweredPendingWithExactlyItsMembers) {
    const json a = desk->request(kInstallA, "Chrome");
    EXPECT_EQ(desk_keys(a), (std::vector<std::string>{"state", "request_id", "poll_after", "expires_in"}));
    EXPECT_EQ(a["state"], "pending");
    const std::string id = a["request_id"];
    EXPECT_EQ(id.rfind("pr_", 0), 0u);
    EXPECT_EQ(id.size(), 27u);
    EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 3),
              std::string::npos);
    EXPECT_EQ(a["poll_after"], 2);
    EXPECT_EQ(a["expires_in"], 180);
    clock.advance(0.5);
    EXPECT_EQ(desk->poll(id, kInstallA), json({{"state", "pending"}, {"request_id", id}, {"poll_after", 2},
                                               {"expires_in", 179}}));
}

TEST_F(Desk, OnePendingAtATimeAndNoHints) {
    const std::string id = knock(kInstallA, "Chrome");
    clock.advance(30);
    EXPECT_EQ(desk->request(kInstallB, "Edge"), json({{"state", "busy"}, {"retry_after", 151}}));
    // The same browser again: the same request, its name refreshed.
    const json again = desk->request(kInstallA, "Brave");
    EXPECT_EQ(again["request_id"], id);
    EXPECT_EQ(desk->pending()->browser, "Brave");
    // Another install, or no install, with the right id: unknown, no token.
    for (const char* install : {kInstallB, "", "x"})
        EXPECT_EQ(desk->poll(id, install), json({{"state", "unknown"}}));
    EXPECT_EQ(desk->poll("pr_nonsense", kInstallA), json({{"state", "unknown"}}));
    EXPECT_EQ(desk->poll("", kInstallA), json({{"state", "unknown"}}));
    // What the asker sends cannot fail the desk.
    EXPECT_EQ(desk->request("bad id!", "Chrome"), json({{"state", "denied"}, {"retry_after", 600}}));
    EXPECT_EQ(desk->request("", ""), json({{"state", "denied"}, {"retry_after", 600}}));
    EXPECT_EQ(desk->request(kInstallB, "", "notepad"), json({{"state", "off"}}));
}

TEST_F(Desk, AllowHandsTheTokenToTheFirstPollOnly) {
    const std::string id = knock();
    const std::optional<agent::PairingRequest> allowed = desk->allow(id);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->state, "allowed");
    const json first = desk->poll(id, kInstallA);
    EXPECT_EQ(desk_keys(first), (std::vector<std::string>{"state", "client", "scopes", "token"}));
    EXPECT_EQ(first["scopes"], json({"read", "activity", "nudges", "blocks"}));
    const std::string token = remember(first["token"]);
    const std::optional<agent::LocalClient> who = reg->authenticate("Bearer " + token);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->id, first["client"]);
    EXPECT_EQ(who->install_id(), kInstallA);
    EXPECT_EQ(who->browser(), "Chrome");
    const json second = desk->poll(id, kInstallA);
    EXPECT_EQ(desk_keys(second), (std::vector<std::string>{"state", "client", "scopes"}));
    EXPECT_FALSE(desk->allow(id)) << "no longer pending";
    clock.advance(300);
    EXPECT_EQ(desk->poll(id, kInstallA), json({{"state", "unknown"}}));
    EXPECT_EQ(logs.infos("handed its token to the browser that asked"), 1);
}

TEST_F(Desk, RefusalsGrowAndQuietEveryone) {
    const std::vector<double> waits{21600, 259200, 2592000, 2592000};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string id = knock();
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(desk->deny(id));
        EXPECT_EQ(desk->request(kInstallA, "Chrome"), json({{"state", "denied"}, {"retry_after", waits[i] + 1}}));
        EXPECT_EQ(desk->poll(id, kInstallA), json({{"state", "denied"}, {"retry_after", waits[i] + 1}}));
        // Everyone else waits out the quiet.
        clock.advance(100);
        EXPECT_EQ(desk->request(kInstallB, "Edge"), json({{"state", "busy"}, {"retry_after", 501}}));
        EXPECT_EQ(settings::pairing_denied.get(*config)[kInstallA]["count"], i + 1);
        clock.advance(waits[i]);
    }
    EXPECT_EQ(logs.infos("denied, quiet for 360 minute(s)"), 1);
    EXPECT_FALSE(desk->deny("pr_gone"));
}

TEST_F(Desk, AnUnansweredRequestExpiresIntoASoftWait) {
    const std::string id = knock();
    clock.advance(180);
    EXPECT_FALSE(desk->pending());
    EXPECT_EQ(desk->poll(id, kInstallA), json({{"state", "expired"}, {"retry_after", 901}}));
    clock.advance(10);
    EXPECT_EQ(desk->request(kInstallA, "Chrome"), json({{"state", "denied"}, {"retry_after", 891}}));
    EXPECT_EQ(settings::pairing_denied.get(*config)[kInstallA]["count"], 0);
    // Another install is not quieted by an expiry.
    EXPECT_EQ(desk->request(kInstallB, "Edge")["state"], "pending");
    EXPECT_EQ(logs.infos("expired unanswered"), 1);
}

TEST_F(Desk, TheHourlyBudgetHolds) {
    const std::vector<std::string> installs{"install-0000-0001", "install-0000-0002", "install-0000-0003",
                                            "install-0000-0004", "install-0000-0005", "install-0000-0006"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(knock(installs[i].c_str()).empty());
        clock.advance(181);  // expires unanswered
    }
    // 905 s after the first ask: busy until it leaves the hour.
    EXPECT_EQ(desk->request(installs[5], "Chrome"), json({{"state", "busy"}, {"retry_after", 3600 - 905 + 1}}));
    EXPECT_EQ(desk->summary()["asks_this_hour"], 5);
    clock.advance(3600 - 905);
    EXPECT_EQ(desk->request(installs[5], "Chrome")["state"], "pending");
}

TEST_F(Desk, TheApplicationDoorIsOpenOnlyAfterTheAsk) {
    EXPECT_EQ(desk->request(kInstallB, "Claude", agent::APP_CLAUDE), json({{"state", "off"}}));
    desk->open_app_door();
    clock.advance(899);
    EXPECT_EQ(desk->request(kInstallB, "Claude", agent::APP_CLAUDE)["state"], "pending");
    clock.advance(1);
    EXPECT_EQ(desk->request(kInstallB, "Claude", agent::APP_CLAUDE), json({{"state", "off"}}));
    // A browser's door is not that door: it only waits for the pending request.
    EXPECT_EQ(desk->request(kInstallA, "Chrome"), json({{"state", "busy"}, {"retry_after", 180}}));
}

TEST_F(Desk, TheClaudeDoorRaisesTheClaudeCardAndMintsItsClient) {
    desk->open_app_door();
    const json a = desk->request(kInstallB, "Claude Desktop", agent::APP_CLAUDE);
    ASSERT_EQ(a["state"], "pending");
    const agent::PairingRequest r = *desk->pending();
    EXPECT_EQ(r.app, "claude");
    EXPECT_EQ(r.display_browser(), "Claude");
    EXPECT_EQ(desk->card_for(r)["title"], "Claude wants to connect");
    ASSERT_TRUE(desk->allow(r.id));
    const json got = desk->poll(r.id, kInstallB);
    EXPECT_EQ(got["scopes"], json({"*", "planning"}));
    remember(got["token"]);
    const std::optional<agent::LocalClient> claude = agent::desktop_client(*reg);
    ASSERT_TRUE(claude);
    EXPECT_EQ(claude->id, got["client"]);
    EXPECT_EQ(claude->extra["connected_via"], "extension");
    EXPECT_EQ(logs.infos("handed its token to the app that asked"), 1);
}

TEST_F(Desk, ForgettingRefusals) {
    // A refused browser and a refused Claude.
    ASSERT_TRUE(desk->deny(knock(kInstallA)));
    clock.advance(601);
    desk->open_app_door();
    const json c = desk->request(kInstallB, "", agent::APP_CLAUDE);
    ASSERT_TRUE(desk->deny(c["request_id"]));
    EXPECT_EQ(desk->summary()["denied_installs"], 2);
    EXPECT_GT(desk->summary()["quiet_for"], 0);
    EXPECT_EQ(desk->clear_denials("claude"), 1);
    EXPECT_EQ(desk->summary()["quiet_for"], 0);
    EXPECT_EQ(desk->request(kInstallB, "", agent::APP_CLAUDE)["state"], "pending");
    EXPECT_EQ(desk->request(kInstallA, "Chrome")["state"], "denied");
    EXPECT_EQ(desk->clear_denials(), 1);
    EXPECT_EQ(desk->summary()["denied_installs"], 0);
}

TEST_F(Desk, ABrowserThatLostItsTokenIsReKeyed) {
    const std::string id = knock();
    ASSERT_TRUE(desk->allow(id));
    const std::string old_token = collect(id);
    const agent::LocalClient before = *reg->authenticate("Bearer " + old_token);
    clock.advance(301);
    const std::string again = knock();
    ASSERT_TRUE(desk->allow(again));
    const json got = desk->poll(again, kInstallA);
    const std::string new_token = remember(got["token"]);
    EXPECT_EQ(got["client"], before.id);
    EXPECT_NE(new_token, old_token);
    EXPECT_FALSE(reg->authenticate("Bearer " + old_token));
    const agent::LocalClient after = *reg->authenticate("Bearer " + new_token);
    EXPECT_EQ(after.activity_source(), before.activity_source());
}

TEST_F(Desk, AnUncollectedAllowIsPointedAtAtOnce) {
    const std::string id = knock();
    ASSERT_TRUE(desk->allow(id));
    clock.advance(20);
    EXPECT_EQ(desk->request(kInstallA, "Chrome"),
              json({{"state", "pending"}, {"request_id", id}, {"poll_after", 2}, {"expires_in", 1}}));
    EXPECT_FALSE(collect(id).empty());
}

TEST_F(Desk, AFailedMintLeavesTheRequestPending) {
    PairingDesk lonely(*config, nullptr);
    const json a = lonely.request(kInstallA, "Chrome");
    EXPECT_FALSE(lonely.allow(a["request_id"]));
    EXPECT_EQ(lonely.pending()->id, a["request_id"]);
    EXPECT_EQ(logs.warnings("pairing could not mint a token: std::runtime_error"), 1);
}

TEST_F(Desk, SummaryCountsAndClocks) {
    EXPECT_EQ(desk->summary(), json({{"pending", false},
                                     {"pending_browser", ""},
                                     {"pending_app", ""},
                                     {"pending_expires_in", 0},
                                     {"asks_this_hour", 0},
                                     {"asks_allowed_per_hour", 5},
                                     {"denied_installs", 0},
                                     {"quiet_for", 0}}));
    knock(kInstallA, "Firefox");
    clock.advance(40);
    const json s = desk->summary();
    EXPECT_EQ(s["pending"], true);
    EXPECT_EQ(s["pending_browser"], "Firefox");
    EXPECT_EQ(s["pending_expires_in"], 140);
    EXPECT_EQ(s["asks_this_hour"], 1);
}

TEST_F(Desk, BothCards) {
    knock(kInstallA, "Chrome");
    clock.advance(30);
    const json b = desk->card_for(*desk->pending(), 0);
    EXPECT_EQ(desk_keys(b), (std::vector<std::string>{"title", "headline", "body", "allow", "deny", "detail", "allowed",
                                                 "denied"}));
    EXPECT_EQ(b["title"], "A browser wants to connect");
    EXPECT_EQ(b["headline"], "Chrome on this PC is asking to connect to Orvane.");
    EXPECT_EQ(b["allow"], "Allow this browser");
    EXPECT_EQ(b["deny"], "Not now");
    EXPECT_NE(b["body"].get<std::string>().find("This is between Chrome and the copy of Orvane"), std::string::npos);
    EXPECT_EQ(b["detail"], json({"Asking to be allowed: your status, report where your time went, pass on Orvane's "
                                 "nudges, keep you off the parts of sites you blocked",
                                 "Browser says it is: Chrome", "Reached Orvane on: http://127.0.0.1:8377/pair",
                                 "Request expires in: 150 seconds",
                                 "Nothing was read or sent to make this request. It can only ask."}));
    EXPECT_EQ(b["allowed"], "Chrome is connected. It appears in Connected software, where you can switch it off on "
                            "its own.");
    EXPECT_EQ(b["denied"], "Chrome was not connected, and I will not ask you about it again for a while.");

    agent::PairingRequest unnamed = *desk->pending();
    unnamed.browser.clear();
    const json u = desk->card_for(unnamed, 9000);
    EXPECT_EQ(u["headline"], "A browser on this PC is asking to connect to Orvane.");
    EXPECT_NE(u["body"].get<std::string>().find("This is between that browser and"), std::string::npos);
    EXPECT_EQ(u["detail"][1], "Browser says it is: not saying");
    EXPECT_EQ(u["detail"][2], "Reached Orvane on: http://127.0.0.1:9000/pair");
    EXPECT_EQ(u["allowed"].get<std::string>().rfind("That browser is connected.", 0), 0u);

    agent::PairingRequest app = unnamed;
    app.app = "claude";
    app.browser = "Claude 1.0";
    const json c = desk->card_for(app, 8377);
    EXPECT_EQ(desk_keys(c), desk_keys(b));
    EXPECT_EQ(c["headline"], "The Claude app on this PC is asking to connect to Orvane.");
    EXPECT_EQ(c["allow"], "Allow Claude");
    EXPECT_EQ(c["deny"], "Don't allow");
    EXPECT_EQ(c["detail"], json({"Asking to be allowed: everything, plan your days", "It says it is: Claude 1.0",
                                 "Reached Orvane on: http://127.0.0.1:8377/pair/app",
                                 "Request expires in: 150 seconds",
                                 "Nothing was read or sent to make this request. It can only ask."}));
    EXPECT_EQ(c["denied"], "Claude was not connected, and I will not ask you about it again for a while. If you "
                           "change your mind, press Connect Claude.");
    clock.advance(500);
    EXPECT_EQ(desk->card_for(app)["detail"][3], "Request expires in: 0 seconds");
}

TEST_F(Desk, AnAllowRacingPollsHandsTheTokenOutOnce) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string install = "install-race-" + std::to_string(1000 + round);
        const json a = desk->request(install, "Chrome");
        ASSERT_EQ(a["state"], "pending");
        const std::string id = a["request_id"];
        std::atomic<bool> go{false};
        std::atomic<int> tokens{0};
        std::vector<std::thread> pollers;
        for (int t = 0; t < 4; ++t)
            pollers.emplace_back([&] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < 200; ++i) {
                    const json p = desk->poll(id, install);
                    if (p.contains("token")) {
                        remember(p["token"]);
                        ++tokens;
                    }
                }
            });
        go = true;
        ASSERT_TRUE(desk->allow(id));
        for (auto& t : pollers) t.join();
        const json last = desk->poll(id, install);
        if (last.contains("token")) {
            remember(last["token"]);
            ++tokens;
        }
        EXPECT_EQ(tokens.load(), 1);
        clock.advance(721);  // keeps within the hourly budget
    }
}

}  // namespace
}  // namespace orvane::test
