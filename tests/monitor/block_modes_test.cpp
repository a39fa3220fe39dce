#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "core/app_names.h"
#include "core/clock.h"
#include "monitor/block_modes.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::block_modes;
using orvane::test::TempConfig;

TEST(BlockSettings, StoredValuesReadAsTheirDefaultsWhenOdd) {
    const struct { json in; int out; } warn[] = {
        {3.5, 2}, {7.5, 5}, {"abc", 5}, {0, 5}, {-4, 5}, {1.4, 1}, {1.5, 1}, {8, 10}, {100, 10}, {"2", 2}, {json(), 5},
    };
    for (const auto& c : warn) EXPECT_EQ(normalize_warning_minutes(c.in), c.out) << c.in.dump();
    const struct { json in; int out; } wait_max[] = {{500, 120}, {0, 1}, {45.9, 45}, {"x", 45}, {-3, 1}, {json(), 45}};
    for (const auto& c : wait_max) EXPECT_EQ(normalize_wait_max_minutes(c.in), c.out) << c.in.dump();
    const struct { json in; bool out; } wait[] = {
        {true, true}, {false, false}, {json(), true}, {" OFF ", false}, {"no", false}, {"0", false}, {"", false},
        {"maybe", true}, {"yes", true}, {0, false}, {2, true}, {json::array(), false},
    };
    for (const auto& c : wait) EXPECT_EQ(normalize_wait_for_break(c.in), c.out) << c.in.dump();
    EXPECT_EQ(normalize_mode(" Close_Now "), "close_now");
    EXPECT_EQ(normalize_mode("sometimes"), "warn_first");
    EXPECT_EQ(normalize_mode(3), "warn_first");

    TempConfig cfg;
    auto s = settings_from_config(*cfg);
    EXPECT_EQ(s.mode, "warn_first");
    EXPECT_EQ(s.warning_s(), 300);
    EXPECT_TRUE(s.wait_for_break);
    EXPECT_EQ(s.wait_max_s(), 45 * 60);
    EXPECT_TRUE(cuts_sites_off(*cfg));
    cfg->set({"settings", "block_behavior"}, "NEVER_CLOSE");
    EXPECT_FALSE(cuts_sites_off(*cfg));
    EXPECT_EQ(mode_label("never_close"), "Never close it, just nudge me");
}

TEST(BlockSettings, TimeLimitsKeepTheHeadsUpBeforeTheClose) {
    const struct { json w, h; double warn, hard; bool adjusted; } cases[] = {
        {30, 10, 30, 35, true}, {5, 10, 5, 10, false}, {"x", 0, 5, 10, false}, {10, 10, 10, 15, true},
        {7.5, json(), 7.5, 10, false}, {12.5, 12, 12.5, 17.5, true},
    };
    for (const auto& c : cases) {
        const auto t = resolve_time_limits(c.w, c.h);
        EXPECT_EQ(t.warn, c.warn);
        EXPECT_EQ(t.hard, c.hard);
        EXPECT_EQ(t.adjusted, c.adjusted);
    }
    EXPECT_EQ(minutes_text(35), "35");
    EXPECT_EQ(minutes_text(17.5), "17.5");
}

TEST(BlockDecision, TestsRunInTheirFixedOrder) {
    const struct { const char* mode; bool held, pending, warned, wait, play; const char* out; } cases[] = {
        {"never_close", true, true, true, true, true, HELD},
        {"warn_first", false, true, true, true, true, PENDING},
        {"never_close", false, false, true, true, true, NUDGE},
        {"warn_first", false, false, true, true, true, CLOSE},
        {"close_now", false, false, false, true, true, DEFER_CLOSE},
        {"close_now", false, false, false, false, true, CLOSE},
        {"warn_first", false, false, false, true, true, HOLD_WARNING},
        {"warn_first", false, false, false, true, false, WARN},
        {"bogus", false, false, false, false, false, WARN},
    };
    for (const auto& c : cases) EXPECT_EQ(decide(c.mode, c.held, c.pending, c.warned, c.wait, c.play), c.out) << c.mode;
    EXPECT_EQ(reminder_at_s(300), 60);
    EXPECT_EQ(reminder_at_s(120), 60);
    EXPECT_EQ(reminder_at_s(60), 20);
    EXPECT_EQ(reminder_at_s(2), 1);
}

TEST(BlockNames, KeysTargetsAndDisplayNames) {
    app_names::forget_learned();
    EXPECT_EQ(norm_name("  Site:Steam.EXE "), "steam");
    EXPECT_EQ(site_key("Chrome.exe"), "site:chrome");
    EXPECT_EQ(norm_key(" SITE:Firefox.exe"), "site:firefox");
    EXPECT_EQ(norm_key("Steam.exe"), "steam");
    EXPECT_TRUE(same_target("steam", "steamwebhelper.exe"));
    EXPECT_FALSE(same_target("e", "steam"));
    EXPECT_TRUE(same_target("e", "E.exe"));
    EXPECT_FALSE(same_target("", ""));
    EXPECT_FALSE(same_target("st", "steam"));
    EXPECT_EQ(display_name("steamwebhelper"), "Steam");
    EXPECT_EQ(display_name("questforge.exe"), "Questforge");
    EXPECT_EQ(display_name(""), "this app");
}

namespace {

// A controller on a manual clock and a settable date.
struct ControllerFixture : ::testing::Test {
    ManualClock clock{1'780'000'000.0};
    ScopedClock use{clock};
    std::string today = "2026-06-01";
    BlockController bc{{}, [this] { return today; }};
    BlockSettings settings;  // warn first, 5 minutes, wait for break, 45 minutes

    BlockRequest req(const std::string& key, bool in_play = false) {
        BlockRequest r;
        r.key = key;
        r.app = key + ".exe";
        r.kind = "blocked_app";
        r.settings = settings;
        r.in_play = in_play;
        return r;
    }
    static AdvanceFacts facts(bool playing = false, bool alive = true, bool rule_ok = true, bool active = true) {
        AdvanceFacts f;
        f.in_play = [playing](const Countdown&) { return playing; };
        f.alive = [alive](const Countdown&) { return alive; };
        f.rule_ok = [rule_ok](const Countdown&) { return rule_ok; };
        f.active = active;
        return f;
    }
    std::vector<std::string> events(const std::vector<CountdownEvent>& evs) {
        std::vector<std::string> out;
        for (const auto& e : evs) out.push_back(e.event);
        return out;
    }
    using V = std::vector<std::string>;
};

}  // namespace

TEST_F(ControllerFixture, WarnRemindCloseAndTheWarnedDay) {
    BlockRequest first = req("Steam.exe");
    first.app = "steamwebhelper.exe";
    first.target = "steam";
    EXPECT_EQ(bc.request(first), WARN);
    EXPECT_EQ(bc.request(req("steam")), PENDING);
    auto cd = bc.get("steam");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->label, "Steam");
    EXPECT_EQ(cd->phase, "running");
    EXPECT_EQ(cd->seconds_left(clock.now()), 300);

    EXPECT_EQ(events(bc.advance(settings, facts())), V{"warn"});
    clock.advance(239);
    EXPECT_TRUE(events(bc.advance(settings, facts())).empty());
    clock.advance(1);  // 60 seconds left
    EXPECT_EQ(events(bc.advance(settings, facts())), V{"remind"});
    clock.advance(61);
    const auto done = bc.advance(settings, facts());
    ASSERT_EQ(events(done), V{"close"});
    EXPECT_TRUE(done[0].countdown.closed_at_break);
    EXPECT_FALSE(bc.get("steam"));
    EXPECT_TRUE(bc.was_warned_today("STEAM.exe"));

    // Warned today: closes at once; a second trip within 60 seconds of that re-close is "recent".
    EXPECT_EQ(bc.request(req("steam")), CLOSE);
    clock.advance(59);
    EXPECT_EQ(bc.request(req("steam")), RECENT);
    clock.advance(1);
    EXPECT_EQ(bc.request(req("steam")), CLOSE);

    today = "2026-06-02";  // local midnight empties the warned set
    EXPECT_FALSE(bc.was_warned_today("steam"));
    EXPECT_EQ(bc.request(req("steam")), WARN);
}

TEST_F(ControllerFixture, CountdownsCanBeAdvancedLateAndCalledOff) {
    bc.request(req("a"));
    clock.advance(400);
    EXPECT_EQ(events(bc.advance(settings, facts())), (V{"warn", "close"}));

    bc.request(req("b"));
    clock.advance(250);
    EXPECT_EQ(events(bc.advance(settings, facts())), (V{"warn", "remind"}));
    clock.advance(1);  // under 2 seconds since the last alive check: not asked
    EXPECT_TRUE(events(bc.advance(settings, facts(false, false))).empty());
    clock.advance(1);
    auto gone = bc.advance(settings, facts(false, false));
    ASSERT_EQ(events(gone), V{"cancel"});
    EXPECT_EQ(gone[0].countdown.cancel_reason, "gone");

    bc.request(req("c"));
    clock.advance(301);
    auto rule = bc.advance(settings, facts(false, true, false));
    EXPECT_EQ(events(rule), (V{"warn", "cancel"}));
    EXPECT_EQ(rule[1].countdown.cancel_reason, "rule");
    EXPECT_FALSE(bc.was_warned_today("c"));

    bc.request(req("d"));
    bc.start_simulation("Demo", 30);
    auto paused = bc.advance(settings, facts(false, true, true, false));
    EXPECT_EQ(events(paused), (V{"cancel", "warn"}));  // the dry run goes on
    EXPECT_EQ(paused[0].countdown.cancel_reason, "paused");
    bc.request(req("e"));
    BlockSettings never = settings;
    never.mode = NEVER_CLOSE;
    auto mode = bc.advance(never, facts());
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].countdown.cancel_reason, "mode");

    // A failing callable counts as not playing, still running, and the rule gone.
    bc.request(req("f"));
    AdvanceFacts throwing;
    throwing.in_play = throwing.alive = throwing.rule_ok = [](const Countdown&) -> bool { throw std::runtime_error("x"); };
    clock.advance(301);
    auto failed = bc.advance(settings, throwing);
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.back().countdown.cancel_reason, "rule");
}

TEST_F(ControllerFixture, GameWaitsHaveTheirOwnLimits) {
    // A warning held for a game waits at most block_wait_max_minutes, then runs.
    EXPECT_EQ(bc.request(req("g", true)), HOLD_WARNING);
    EXPECT_TRUE(events(bc.advance(settings, facts(true))).empty());
    clock.advance(45 * 60);
    EXPECT_EQ(events(bc.advance(settings, facts(true))), V{"warn"});
    clock.advance(300);
    EXPECT_EQ(events(bc.advance(settings, facts(true))), V{"wait"});
    EXPECT_EQ(bc.get("g")->phase, "due");
    clock.advance(599);
    EXPECT_TRUE(events(bc.advance(settings, facts(true))).empty());
    clock.advance(1);  // ten minutes due, whatever the setting says
    auto closed = bc.advance(settings, facts(true));
    ASSERT_EQ(events(closed), V{"close"});
    EXPECT_FALSE(closed[0].countdown.closed_at_break);
    EXPECT_EQ(closed_message(closed[0].countdown), "I closed G, like I said I would.");

    // Close-now mode defers while playing, without a warning.
    BlockSettings now_mode = settings;
    now_mode.mode = CLOSE_NOW;
    now_mode.wait_max_min = 2;
    BlockRequest r = req("h", true);
    r.settings = now_mode;
    EXPECT_EQ(bc.request(r), DEFER_CLOSE);
    clock.advance(60);
    auto at_pause = bc.advance(now_mode, facts(false));
    ASSERT_EQ(events(at_pause), V{"close"});
    EXPECT_TRUE(at_pause[0].countdown.closed_at_break);
    EXPECT_FALSE(at_pause[0].countdown.warned);
    EXPECT_EQ(closed_message(at_pause[0].countdown), "I closed H. I waited for a pause in your game first.");
    EXPECT_FALSE(bc.was_warned_today("h"));
    bc.request(r);
    clock.advance(120);
    auto ran_out = bc.advance(now_mode, facts(true));
    ASSERT_EQ(events(ran_out), V{"close"});
    EXPECT_EQ(closed_message(ran_out[0].countdown), "I closed H. I waited as long as I could for a pause in your game.");
    EXPECT_EQ(closed_row(ran_out[0].countdown), (Row{"the wait", "you asked me to wait for a pause in a game."}));
}

TEST_F(ControllerFixture, SiteCountdownsLeftBehindAreCalledOff) {
    BlockRequest r = req(site_key("chrome.exe"));
    r.app = "chrome.exe";
    r.is_site = true;
    bc.request(r);
    bc.advance(settings, facts());
    clock.advance(250);
    bc.note_seen("site:chrome");
    clock.advance(50);
    EXPECT_EQ(events(bc.advance(settings, facts())), V{"close"});  // seen 50 s before zero: the block goes up
    EXPECT_EQ(bc.request(r), CLOSE);  // warned today: the block goes up at once
    BlockRequest other = req(site_key("firefox"));
    other.app = "firefox";
    other.is_site = true;
    EXPECT_EQ(bc.request(other), WARN);
    clock.advance(301);
    auto left = bc.advance(settings, facts());
    ASSERT_EQ(events(left), (V{"warn", "cancel"}));
    EXPECT_EQ(left.back().countdown.cancel_reason, "left");
    EXPECT_FALSE(bc.was_warned_today("site:firefox"));
}

TEST_F(ControllerFixture, HoldsCoverMatchingNamesAndEndByThemselves) {
    bc.request(req("steamwebhelper"));
    bc.mark_warned("steam");
    auto [minutes, removed] = bc.hold("Steam.exe", 300);
    EXPECT_EQ(minutes, 240);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].cancel_reason, "hold");
    EXPECT_FALSE(bc.was_warned_today("steam"));
    EXPECT_EQ(bc.request(req("steamwebhelper")), HELD);
    EXPECT_TRUE(bc.is_held({"", "steamwebhelper.exe"}));

    EXPECT_EQ(bc.hold("e", json()).first, 60);
    EXPECT_TRUE(bc.is_held({"e.exe"}));
    EXPECT_FALSE(bc.is_held({"notepad"}));
    EXPECT_EQ(bc.hold("x", 0).first, 60);
    EXPECT_EQ(bc.hold("y", "").first, 60);
    EXPECT_EQ(bc.hold("z", 90.7).first, 90);
    EXPECT_EQ(bc.hold("", 30).first, 0);

    EXPECT_EQ(bc.release("steamwebhelper"), 1);
    EXPECT_EQ(bc.release(""), 0);
    clock.advance(60 * 60);
    const auto left = bc.holds();
    for (const auto& [name, secs] : left) EXPECT_NE(name, "e");  // ended
    EXPECT_FALSE(bc.is_held({"e"}));
}

TEST_F(ControllerFixture, ReminderPointsAndShortWarnings) {
    BlockSettings one = settings;
    one.warning_min = 1;
    BlockRequest r = req("a");
    r.settings = one;
    bc.request(r);
    bc.advance(one, facts());
    clock.advance(39);
    EXPECT_TRUE(events(bc.advance(one, facts())).empty());
    clock.advance(1);  // 20 seconds left
    EXPECT_EQ(events(bc.advance(one, facts())), V{"remind"});

    bc.start_simulation("Short Demo", 30);
    std::vector<std::string> all;
    for (int i = 0; i < 40; ++i) {
        for (auto& e : bc.advance(settings, facts())) all.push_back(e.event + ":" + e.countdown.key);
        clock.advance(1);
    }
    EXPECT_EQ(std::count(all.begin(), all.end(), "remind:orvane-dev-short demo"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "close:orvane-dev-short demo"), 1);
}

TEST_F(ControllerFixture, SimulatedPlayHoldsOnlyWhileTheSettingIsOn) {
    auto cd = bc.start_simulation("Demo", 60, 30, "dev-key");
    EXPECT_EQ(cd.phase, "held");
    EXPECT_EQ(cd.app, "dev-key.exe");
    EXPECT_TRUE(events(bc.advance(settings, facts(true, false, false))).empty());
    clock.advance(30);
    EXPECT_EQ(events(bc.advance(settings, facts())), V{"warn"});
    clock.advance(60);
    auto done = bc.advance(settings, facts(false, false, false));  // dry runs never ask the callables
    ASSERT_EQ(events(done), V{"close"});
    EXPECT_FALSE(bc.was_warned_today("dev-key"));

    BlockSettings no_wait = settings;
    no_wait.wait_for_break = false;
    bc.start_simulation("Demo", 60, 30, "dev-key");
    EXPECT_EQ(events(bc.advance(no_wait, facts())), V{"warn"});
}

TEST_F(ControllerFixture, CloseNowAndCancelHandBackCopies) {
    bc.request(req("slack"));
    auto copy = bc.pending();
    copy[0].label = "changed";
    EXPECT_EQ(bc.get("slack")->label, "Slack");
    auto closed = bc.close_now("Slack.exe");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(bc.was_warned_today("slack"));
    EXPECT_FALSE(bc.close_now("slack"));
    EXPECT_EQ(closed_by_user_message(*closed), "Done, I closed Slack.");
    bc.request(req("teams"));
    auto cancelled = bc.cancel("teams", "user");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->cancel_reason, "user");
    EXPECT_FALSE(bc.cancel("teams"));
    EXPECT_TRUE(bc.should_renudge("x", 600));
    bc.note_nudged("x");
    clock.advance(599);
    EXPECT_FALSE(bc.should_renudge("x", 600));
    clock.advance(1);
    EXPECT_TRUE(bc.should_renudge("X.exe", 600));
}

// Two requesters race on the same keys while a third thread advances, holds
// and reads.  Every countdown registered is accounted for exactly once: it is
// still pending (one per key), or it was handed out once as closed, cancelled
// or called off by a hold.  A lost or doubled registration breaks the count.
TEST_F(ControllerFixture, ThreadsShareTheControllerSafely) {
    constexpr int kKeys = 20;
    std::atomic<int> registered{0}, ended{0};
    auto requester = [&] {
        for (int i = 0; i < 500; ++i) {
            const std::string answer = bc.request(req("app" + std::to_string(i % kKeys)));
            if (answer == WARN || answer == HOLD_WARNING || answer == DEFER_CLOSE) ++registered;
            bc.is_held({"app3"});
        }
    };
    std::thread monitor(requester);
    std::thread second(requester);
    std::thread gui([&] {
        for (int i = 0; i < 500; ++i) {
            for (const auto& e : bc.advance(settings, facts(), clock.now() + i))
                if (e.event == "close" || e.event == "cancel") ++ended;
            if (i % 50 == 0) ended += static_cast<int>(bc.hold("app" + std::to_string(i % kKeys), 5).second.size());
            bc.prompt_block();
        }
    });
    monitor.join();
    second.join();
    gui.join();

    const auto left = bc.pending();
    std::set<std::string> keys;
    for (const auto& c : left) EXPECT_TRUE(keys.insert(c.key).second) << "two countdowns for " << c.key;
    EXPECT_LE(left.size(), static_cast<std::size_t>(kKeys));
    EXPECT_GT(registered.load(), 0);
    EXPECT_EQ(registered.load(), ended.load() + static_cast<int>(left.size()));
}

TEST_F(ControllerFixture, PromptBlockTellsTheCompanionNamesAndMinutesOnly) {
    EXPECT_EQ(bc.prompt_block(), "");
    bc.start_simulation("Demo", 60);
    EXPECT_EQ(bc.prompt_block(), "");

    BlockRequest a = req("questforge");
    a.reason = {{"window_title", "Secret title"}};
    bc.request(a);
    BlockRequest site = req(site_key("chrome.exe"));
    site.app = "chrome.exe";
    site.is_site = true;
    bc.request(site);
    BlockRequest g = req("gamey", true);
    bc.request(g);
    bc.hold("Discord.exe", 90);
    clock.advance(150);  // 2.5 minutes left: halves go to even
    const std::string p = bc.prompt_block();
    EXPECT_EQ(p,
              "BLOCKS (live, in memory):\n"
              "About to close or block:\n"
              "  - Questforge (app: \"questforge\"): closing it in about 2 min (warning shown)\n"
              "  - a blocked site in Google Chrome (app: \"chrome\"): blocking it in about 2 min (warning shown)\n"
              "  - Gamey (app: \"gamey\"): warning is waiting for a pause in their game\n"
              "Holds you already agreed (blocks paused on these):\n"
              "  - \"discord\": held for 87 more min\n"
              "If they ask you not to close or block one of these, or for more time on it, propose "
              "{\"action\":\"hold_block\",\"app\":\"<app from this list>\",\"minutes\":N} (60 if they give no time, "
              "240 at most) and reply plainly, e.g. \"Okay, I won't close Questforge for the next hour.\"");
    EXPECT_EQ(p.find("Secret"), std::string::npos);
}

TEST(BlockSentences, CardTextsAreExact) {
    Countdown app;
    app.label = "Questforge";
    app.kind = "blocked_app";
    app.warning_s = 300;
    EXPECT_EQ(warning_message(app),
              "Questforge is on your blocked list. I'm closing it in 5 minutes, so save anything you need.");
    app.kind = "time_limit";
    app.limit_min = 30;
    app.warning_s = 60;
    EXPECT_EQ(warning_message(app),
              "You're past the 30 minutes you set for Questforge. I'm closing it in 1 minute, so save anything you need.");
    app.kind = "mission_block";
    app.warning_s = 30;
    EXPECT_EQ(warning_message(app), "Questforge is blocked while you work. I'm closing it in 30 seconds, so save anything you need.");
    Countdown site = app;
    site.is_site = true;
    EXPECT_EQ(warning_message(site),
              "This site is blocked while you work. I'm blocking it in 30 seconds, so wrap up anything you need there.");
    EXPECT_EQ(warning_footnote(), "Got it won't stop the close. Need more time? Press Talk about it and ask me.");
    EXPECT_EQ(warning_footnote(true, false), "Got it won't stop the block. You can change what blocks do in Apps & Sites.");
    EXPECT_EQ(warning_row(app, "3:45 PM"), (Row{"closing", "at 3:45 PM, unless you close it first."}));
    EXPECT_EQ(warning_row(site, "3:45 PM"), (Row{"blocking", "at 3:45 PM, unless you leave the site first."}));
    EXPECT_EQ(reminder_message(app, 55), "About a minute until I close Questforge. Save anything you need.");
    EXPECT_EQ(reminder_message(site, 20), "20 seconds until I block this site. Wrap up what you need.");
    EXPECT_EQ(reminder_message(app, 1), "1 second until I close Questforge. Save anything you need.");
    EXPECT_EQ(closed_message(site), "The block is up on this site now, like I said it would be.");
    EXPECT_EQ(closed_by_user_message(site), "Done, the block is up on this site.");
    EXPECT_EQ(closed_row(site), (Row{"next time", "come back to it today and the block goes up straight away."}));
    EXPECT_EQ(closed_row(app), (Row{"next time", "open it again today and I'll close it straight away."}));
    EXPECT_EQ(warned_again_message("Questforge"),
              "I closed Questforge again. I warned you about it earlier today, so it stays closed.");
    EXPECT_EQ(warned_again_message("x", true),
              "This site is blocked again. I warned you about it earlier today, so the block goes up straight away.");
    EXPECT_EQ(WARNED_AGAIN_ROW, (Row{"more time?", "ask me, or change what blocks do in Apps & Sites."}));
    EXPECT_EQ(never_close_message("time_limit", "Questforge", 30),
              "You're past the 30 minutes you set for Questforge. I'm leaving it open, since you asked me to just "
              "nudge you, but it's time to wrap up.");
    EXPECT_EQ(never_close_message("blocked_app", "Questforge"),
              "Questforge is on your blocked list. I'm leaving it open, since you asked me to just nudge you, but "
              "this is that nudge.");
    EXPECT_EQ(NEVER_CLOSE_ROW, (Row{"your setting", "never close it, just nudge me. You can change that in Apps & Sites."}));
    EXPECT_EQ(hold_confirmation("Questforge", 60), "Okay, I won't close or block Questforge for the next hour.");
    EXPECT_EQ(hold_confirmation("Questforge", 120), "Okay, I won't close or block Questforge for the next 2 hours.");
    EXPECT_EQ(hold_confirmation("Questforge", 90), "Okay, I won't close or block Questforge for the next 90 minutes.");
    EXPECT_EQ(hold_confirmation("Questforge", 1), "Okay, I won't close or block Questforge for the next 1 minute.");
    EXPECT_EQ(minutes_phrase(2.5), "2 minutes");
    EXPECT_EQ(minutes_phrase("x"), "5 minutes");
    EXPECT_EQ(seconds_phrase(-3), "0 seconds");
    EXPECT_EQ(seconds_phrase(49.5), "about a minute");  // 49.5 rounds to the even 50
    EXPECT_EQ(seconds_phrase(48.5), "48 seconds");
}
