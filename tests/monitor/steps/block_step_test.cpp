#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/block_step.h"
#include "monitor/steps/program_steps.h"
#include "monitor/nudge_reason.h"

using namespace orvane;
namespace bm = orvane::block_modes;
namespace bs = orvane::block_step;

namespace {

// An engine with fixed words that remembers what it was asked for.
class BlockScriptedAI final : public AIEngine {
public:
    std::string get_message(const json&, const std::string& event_type, const json&) override {
        std::lock_guard lock(mu);
        asked.push_back(event_type);
        return event_type == "hard_block" ? "Model says it is closed." : "Model heads up.";
    }
    std::optional<bool> screen_matches(const std::string&, const std::optional<json>&) override {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string&) override { return {}; }
    std::vector<std::string> asked;
    std::mutex mu;
};

struct BlockStep : ::testing::Test, test::MonitorRig {
    std::shared_ptr<BlockScriptedAI> ai = std::make_shared<BlockScriptedAI>();
    monitor_steps::ProgramSteps program;
    std::unique_ptr<QSignalSpy> overlay, countdown, friction;

    // The monitor with the program's steps; only the hosts reconcile is
    // left out (it has its own tests).
    void make(bool with_missions = false) {
        if (with_missions) open_missions();
        build(ai);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        overlay = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
        countdown = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::block_countdown);
        friction = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::prompt_friction);
    }
    // Puts `app` in front with `seconds` already on its timer; the next tick adds one interval.
    void on_app_for(const std::string& shown, double seconds) {
        const std::string app = QString::fromStdString(shown).toLower().toStdString();
        presence->show(shown);
        monitor->update_state([&](MonitorAppState& s) {
            s.last_app = app;
            s.app_timers[app] = seconds - 10;
        });
    }
    json reason(int i) const { return overlay->at(i).at(2).value<orvane::json>(); }
    std::string message(int i) const { return overlay->at(i).at(0).toString().toStdString(); }
    std::string severity(int i) const { return overlay->at(i).at(1).toString().toStdString(); }
    MonitorAppState state() const { return monitor->state(); }
};

json row(const bm::Row& r) { return json::array({r.first, r.second}); }

}  // namespace

// ------------------------------------------------------- blocked application

TEST_F(BlockStep, BlockedAppFirstTickPerModeAndGamePause) {
    struct Case {
        const char* mode;
        bool fullscreen;  // in a game, with input going on
        const char* answer_log;
        int countdowns, kills, overlays;
    };
    const Case cases[] = {
        {"warn_first", false, "block warning for steam.exe: closing in 5 min", 1, 0, 0},
        {"warn_first", true, "block warning for steam.exe held for a pause in the game (up to 45 min)", 1, 0, 0},
        {"close_now", false, "", 0, 1, 1},
        {"close_now", true, "closing steam.exe waits for a pause in the game (up to 45 min)", 1, 0, 0},
        {"never_close", false, "never close: nudged about steam.exe instead of closing it", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.fullscreen ? " in a game" : ""));
        monitor.reset();
        enforcer->kills.clear();
        config.set({"apps", "blocked"}, json::array({"Steam.exe"}));
        settings({{"block_behavior", c.mode}});
        make();
        presence->show("Steam.exe", "Store", c.fullscreen);
        tick();
        EXPECT_EQ(countdown->count(), c.countdowns);
        if (c.countdowns) {
            EXPECT_EQ(countdown->at(0).at(0).toString(), "steam");
        }
        EXPECT_EQ(static_cast<int>(enforcer->kills.size()), c.kills);
        EXPECT_EQ(overlay->count(), c.overlays);
        if (*c.answer_log) {
            EXPECT_TRUE(logged.has(c.answer_log));
        }
        EXPECT_EQ(state().hard_blocked_apps.count("steam"), c.countdowns ? 0u : 1u);
        // Later ticks while it stays in front do nothing more.
        tick();
        tick();
        EXPECT_EQ(countdown->count(), c.countdowns);
        EXPECT_EQ(static_cast<int>(enforcer->kills.size()), c.kills);
        EXPECT_EQ(overlay->count(), c.overlays);
    }
}

TEST_F(BlockStep, BlockedAppCountdownRecordAndJournal) {
    config.set({"apps", "blocked"}, json::array({"steam"}));
    make();
    presence->show("steamwebhelper.exe", "Library");
    tick();
    const auto cd = program.block_ctl->get("steam");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->kind, "blocked_app");
    EXPECT_EQ(cd->app, "steamwebhelper.exe");
    EXPECT_EQ(cd->target, "steam");
    EXPECT_EQ(cd->phase, "running");
    const std::string label = bm::display_name("steam");
    EXPECT_EQ(cd->label, label);
    const json& r = cd->reason;
    EXPECT_EQ(r["v"], 2);
    EXPECT_EQ(r["kind"], "blocked_app");
    EXPECT_EQ(r["headline"], label + " is on your blocked list.");
    EXPECT_EQ(r["detail"], "I'll close it when the countdown runs out.");
    EXPECT_EQ(r["app"], "steamwebhelper.exe");
    EXPECT_EQ(r["pattern"], "steam");
    EXPECT_EQ(r["window_title"], "Library");
    EXPECT_EQ(r["allow"], false);
    EXPECT_EQ(r["state"], "blocked_activity");
    EXPECT_FALSE(r.contains("block_row"));
    const auto thread = monitor->context_thread();
    bool noted = false;
    for (const auto& line : thread)
        if (line.find("Orvane warned: closing " + label + " in 5 min") != std::string::npos) noted = true;
    EXPECT_TRUE(noted);
}

TEST_F(BlockStep, CloseNowClosesShowsTheCardAndIsHandledAfreshAfterLeaving) {
    config.set({"apps", "blocked"}, json::array({"steam"}));
    settings({{"block_behavior", "close_now"}});
    make();
    on_app_for("steam.exe", 100);  // in front for a while already (a rule added just now)
    tick();
    EXPECT_EQ(state().app_timers["steam.exe"], 0.0);  // set to 0 at the close
    tick();
    EXPECT_EQ(enforcer->kills, (std::vector<std::string>{"steam"}));
    ASSERT_EQ(overlay->count(), 1);
    EXPECT_EQ(message(0), "Model says it is closed.");  // the engine's words, asked before the close
    EXPECT_EQ(severity(0), "block");
    EXPECT_EQ(reason(0)["detail"],
              "I closed it because you asked me to keep this one off limits. You can change that in Apps & Sites.");
    EXPECT_EQ(reason(0)["kind"], "blocked_app");
    EXPECT_EQ(ai->asked, (std::vector<std::string>{"hard_block"}));

    presence->show("code.exe");
    tick();  // no blocked rule: the closed set empties
    EXPECT_TRUE(state().hard_blocked_apps.empty());
    presence->show("steam.exe");
    tick();
    EXPECT_EQ(enforcer->kills.size(), 2u);
    EXPECT_EQ(overlay->count(), 2);
}

TEST_F(BlockStep, CloseCardOnlyWhenSomethingWasClosed) {
    struct Case {
        KillResult result;
        int overlays;
    };
    const Case cases[] = {{{1, 0, 0}, 1}, {{0, 2, 0}, 0}, {{0, 0, 0}, 0}, {{1, 1, 0}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.result.closed) + " closed, " + std::to_string(c.result.refused) + " refused");
        monitor.reset();
        enforcer->kill_result = c.result;
        config.set({"apps", "blocked"}, json::array({"steam"}));
        settings({{"block_behavior", "close_now"}});
        make();
        presence->show("steam.exe");
        tick();
        tick();
        EXPECT_EQ(overlay->count(), c.overlays);
        // Either way it is not tried again while it stays in front.
        EXPECT_EQ(state().hard_blocked_apps, (std::set<std::string>{"steam"}));
    }
    EXPECT_TRUE(logged.has("blocked app close closed nothing (2 left running), no card shown"));
}

TEST_F(BlockStep, NeverCloseRenudgesEvery600SecondsAndAtOnceAfterLeaving) {
    config.set({"apps", "blocked"}, json::array({"steam"}));
    settings({{"block_behavior", "never_close"}});
    make();
    presence->show("steam.exe");
    tick();
    ASSERT_EQ(overlay->count(), 1);
    const std::string label = bm::display_name("steam");
    EXPECT_EQ(message(0), bm::never_close_message("blocked_app", label));
    EXPECT_EQ(reason(0)["block_row"], row(bm::NEVER_CLOSE_ROW));
    EXPECT_EQ(reason(0)["block_nudge"], true);
    EXPECT_EQ(reason(0)["detail"], bm::NEVER_CLOSE_ROW.second);
    tick(590);
    EXPECT_EQ(overlay->count(), 1);
    tick(10);  // 600 seconds since the nudge
    EXPECT_EQ(overlay->count(), 2);
    presence->show("notes.exe");
    tick(10);
    presence->show("steam.exe");
    tick(10);
    EXPECT_EQ(overlay->count(), 3);
    EXPECT_TRUE(enforcer->kills.empty());
}

TEST_F(BlockStep, ClosedAgainAfterAWarningAtMostOnceAMinute) {
    config.set({"apps", "blocked"}, json::array({"steam"}));
    make();
    program.block_ctl->mark_warned("steam");  // its countdown closed it earlier today
    presence->show("steam.exe");
    tick();
    const std::string label = bm::display_name("steam");
    ASSERT_EQ(overlay->count(), 1);
    EXPECT_EQ(message(0), "I closed " + label + " again. I warned you about it earlier today, so it stays closed.");
    EXPECT_EQ(reason(0)["block_row"], row(bm::WARNED_AGAIN_ROW));
    EXPECT_EQ(reason(0)["detail"], bm::WARNED_AGAIN_ROW.second);
    EXPECT_FALSE(reason(0).contains("block_nudge"));
    EXPECT_TRUE(logged.has("closed steam.exe again: it was closed after a warning earlier today"));
    EXPECT_TRUE(ai->asked.empty());  // the fixed sentence, no model words

    // Reopened within the minute: nothing; a minute after the re-close: closed again.
    presence->show("notes.exe");
    tick(10);
    presence->show("steam.exe");
    tick(10);
    EXPECT_EQ(enforcer->kills.size(), 1u);
    presence->show("notes.exe");
    tick(30);
    presence->show("steam.exe");
    tick(10);
    EXPECT_EQ(enforcer->kills.size(), 2u);
    EXPECT_EQ(overlay->count(), 2);
}

TEST_F(BlockStep, NeverBlockListWinsOverEveryBlock) {
    for (const char* mode : {"warn_first", "close_now", "never_close"}) {
        SCOPED_TRACE(mode);
        monitor.reset();
        config.set({"apps", "blocked"}, json::array({"steam"}));
        config.set({"apps", "moderated"}, json::array({"discord"}));
        config.set({"never_block", "apps"}, json::array({"steam.exe", "discord"}));
        settings({{"block_behavior", mode}, {"hard_block_after_minutes", 10}});
        make();
        program.block_ctl->mark_warned("steam");
        presence->show("steam.exe");
        tick();
        tick();
        on_app_for("discord.exe", 700);  // past its hard limit
        tick();
        EXPECT_EQ(countdown->count(), 0);
        EXPECT_EQ(overlay->count(), 0);
        EXPECT_TRUE(enforcer->kills.empty());
        EXPECT_TRUE(program.block_ctl->pending().empty());
    }
}

TEST_F(BlockStep, RuleHoursClosedNowMatchNothing) {
    config.set({"apps", "blocked"}, json::array({"Steam", "steamweb"}));
    config.set({"apps", "block_windows"},
               json{{"Steam", {{"enabled", true}, {"start", "01:00"}, {"end", "02:00"}}}});
    make();
    presence->show("steamwebhelper.exe");
    tick();  // 10:00: the first rule's hours are closed, the second has none
    ASSERT_EQ(countdown->count(), 1);
    EXPECT_EQ(countdown->at(0).at(0).toString(), "steamweb");
    config.set({"apps", "blocked"}, json::array({"Steam"}));
    presence->show("steam.exe");
    tick();
    EXPECT_EQ(countdown->count(), 1);
}

// ------------------------------------------------------ limited application

TEST_F(BlockStep, FrictionPromptOnFirstTickThrottledPerAppAndSwitchable) {
    config.set({"apps", "moderated"}, json::array({"discord"}));
    make();
    // Comes back to Discord with its timer at 0 (the tick that switches adds nothing).
    auto enter_fresh = [&](double advance) {
        monitor->update_state([](MonitorAppState& s) {
            s.last_app = "notes.exe";
            s.app_timers["discord.exe"] = 0;
        });
        presence->show("Discord.exe");
        tick(advance);
    };
    presence->show("Discord.exe");
    tick();
    ASSERT_EQ(friction->count(), 1);
    EXPECT_EQ(friction->at(0).at(0).toString(), "discord.exe");
    tick();  // time on it now: no prompt
    enter_fresh(10);  // at 0 again, but within the hour
    EXPECT_EQ(friction->count(), 1);
    enter_fresh(3600);
    EXPECT_EQ(friction->count(), 2);

    for (const char* off : {"friction_prompts_enabled", "contextual_nudges_enabled"}) {
        settings({{off, false}});
        enter_fresh(3600);
        EXPECT_EQ(friction->count(), 2) << off;
        settings({{off, true}});
    }
    enter_fresh(3600);
    EXPECT_EQ(friction->count(), 3);
}

TEST_F(BlockStep, HeadsUpAndHardLimitFollowTheMatchedRuleEntry) {
    // Limits kept under the rule entry as written; the hard limit of 10 moves to 35.
    config.set({"apps", "moderated"}, json::array({"Discord.exe"}));
    config.set({"apps", "thresholds"}, json{{"Discord.exe", {{"warn_min", 30}}}});
    make();
    on_app_for("discord.exe", 30 * 60 - 10);
    tick();
    EXPECT_EQ(overlay->count(), 0);
    tick();
    ASSERT_EQ(overlay->count(), 1);
    EXPECT_EQ(severity(0), "warn");
    EXPECT_EQ(message(0), "Model heads up.");
    const json r = reason(0);
    EXPECT_EQ(r["kind"], "time_limit");
    EXPECT_EQ(r["state"], "approaching_limit");
    EXPECT_EQ(r["detail"], "Just a heads up, your check in point is 30 min.");
    EXPECT_EQ(r["limit_minutes"], 30);
    EXPECT_EQ(r["allow"], true);
    EXPECT_EQ(r["pattern"], "discord");
    EXPECT_EQ(r["headline"], "You've spent about 0 min on " + bm::display_name("discord.exe") + " today.");
    EXPECT_TRUE(logged.has("Warning on discord.exe after 1800s (limit 1800s)"));
    EXPECT_EQ(logged.count("discord.exe: the hard limit was at or before the 30 min heads up, so it applies at "
                           "35 min instead"),
              1);
    tick();
    EXPECT_EQ(overlay->count(), 1);  // once

    on_app_for("discord.exe", 35 * 60 - 10);
    tick();
    EXPECT_EQ(countdown->count(), 0);
    tick();  // at 35 minutes: warn first registers a countdown
    ASSERT_EQ(countdown->count(), 1);
    const auto cd = program.block_ctl->get("discord");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->kind, "time_limit");
    EXPECT_EQ(cd->limit_min, 35);
    EXPECT_EQ(cd->reason["state"], "over_limit");
    EXPECT_EQ(cd->reason["limit_minutes"], 35);
    EXPECT_EQ(cd->reason["detail"], "I'll close it when the countdown runs out.");
    EXPECT_EQ(logged.count("the hard limit was at or before"), 1);  // once per run
}

TEST_F(BlockStep, HardStopPerModeResetsTheApplication) {
    struct Case {
        const char* mode;
        KillResult result;
        int overlays, kills;
        std::string message;
        bool allow;
    };
    const std::string label = bm::display_name("discord");
    const Case cases[] = {
        {"close_now", {1, 0, 0}, 1, 1, "Model says it is closed.", true},
        {"close_now", {0, 1, 0}, 0, 1, "", true},
        {"never_close", {1, 0, 0}, 1, 0,
         "You're past the 10 minutes you set for " + label +
             ". I'm leaving it open, since you asked me to just nudge you, but it's time to wrap up.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        monitor.reset();
        enforcer->kills.clear();
        enforcer->kill_result = c.result;
        config.set({"apps", "moderated"}, json::array({"discord"}));
        settings({{"block_behavior", c.mode}});
        make();
        on_app_for("discord.exe", 600);
        monitor->update_state([](MonitorAppState& s) {
            s.snooze_extra["discord.exe"] = 0;
            s.warned_apps.insert("discord.exe");
        });
        tick();
        EXPECT_EQ(static_cast<int>(enforcer->kills.size()), c.kills);
        ASSERT_EQ(overlay->count(), c.overlays);
        if (c.overlays) {
            EXPECT_EQ(message(0), c.message);
            EXPECT_EQ(severity(0), "block");
            EXPECT_EQ(reason(0)["state"], "over_limit");
            EXPECT_EQ(reason(0)["limit_minutes"], 10);
            EXPECT_EQ(reason(0)["allow"], c.allow);
        }
        const MonitorAppState s = state();
        EXPECT_EQ(s.app_timers.at("discord.exe"), 0.0);
        EXPECT_EQ(s.warned_apps.count("discord.exe"), 0u);  // the heads-up can come again
        EXPECT_TRUE(s.hard_blocked_apps.empty());          // a limit never joins the closed set
    }
    EXPECT_TRUE(logged.has("Hard-blocking discord.exe after 600s (limit 600s)"));
    EXPECT_TRUE(logged.has("never close: nudged about discord.exe past its limit instead of closing it"));
}

TEST_F(BlockStep, ClosedLimitDetailAndNeverCloseRow) {
    config.set({"apps", "moderated"}, json::array({"discord"}));
    settings({{"block_behavior", "close_now"}, {"hard_block_after_minutes", 12.5}, {"warn_after_minutes", 5}});
    make();
    on_app_for("discord.exe", 750);
    tick();
    ASSERT_EQ(overlay->count(), 1);
    EXPECT_EQ(reason(0)["detail"], "That's past the 12 minute limit you set for it.");
    EXPECT_FALSE(reason(0).contains("block_row"));

    settings({{"block_behavior", "never_close"}});
    on_app_for("discord.exe", 750);
    tick();
    ASSERT_EQ(overlay->count(), 2);
    EXPECT_EQ(reason(1)["block_row"], row(bm::NEVER_CLOSE_ROW));
    EXPECT_EQ(reason(1)["block_nudge"], true);
    EXPECT_EQ(reason(1)["allow"], false);
}

TEST_F(BlockStep, SnoozeIntentHoldAndQuietMoveTheLimits) {
    config.set({"apps", "moderated"}, json::array({"discord"}));
    settings({{"warn_after_minutes", 5}, {"hard_block_after_minutes", 10}});
    make();
    on_app_for("discord.exe", 300);
    tick();
    ASSERT_EQ(overlay->count(), 1);  // heads-up at 5 min

    monitor->snooze_current_app(5);  // heads-up again 5 minutes later, hard limit at 15
    on_app_for("discord.exe", 590);
    tick();
    EXPECT_EQ(overlay->count(), 1);
    on_app_for("discord.exe", 600);
    tick();
    EXPECT_EQ(overlay->count(), 2);
    on_app_for("discord.exe", 890);
    tick();
    EXPECT_EQ(countdown->count(), 0);

    // A declared intent adds its 10 minutes (hard limit at 25) and clears the warned mark.
    monitor->mark_intentional(10, "discord.exe");
    on_app_for("discord.exe", 1490);
    tick();
    EXPECT_EQ(countdown->count(), 0);
    EXPECT_EQ(overlay->count(), 3);
    on_app_for("discord.exe", 1500);
    tick();
    EXPECT_EQ(countdown->count(), 1);

    // The companion's hold: nothing at all, however long.
    program.block_ctl->cancel("discord");
    program.block_ctl->hold("discord", 30);
    on_app_for("discord.exe", 5000);
    tick();
    EXPECT_EQ(countdown->count(), 1);
    program.block_ctl->release("discord");
    tick();
    EXPECT_EQ(countdown->count(), 2);

    // While everything is quiet the heads-up waits and the app stays unmarked.
    program.block_ctl->cancel("discord");
    monitor->clear_intentional("discord.exe");
    monitor->reset_current_app();
    settings({{"dnd_all", true}});
    on_app_for("discord.exe", 300);
    tick();
    EXPECT_EQ(overlay->count(), 3);
    EXPECT_EQ(state().warned_apps.count("discord.exe"), 0u);
    settings({{"dnd_all", false}});
    tick();
    EXPECT_EQ(overlay->count(), 4);
}

TEST_F(BlockStep, TripsTimeLimitTable) {
    make();
    program.block_ctl->mark_warned("warned");
    struct Case {
        const char* mode;
        const char* pattern;
        double spent;
        bool trips;
    };
    const Case cases[] = {
        {"warn_first", "fresh", 599, false},  {"warn_first", "fresh", 600, true},
        {"warn_first", "warned", 10, true},   {"close_now", "warned", 0, true},
        {"never_close", "warned", 599, false}, {"never_close", "warned", 600, true},
    };
    for (const auto& c : cases) {
        settings({{"block_behavior", c.mode}});
        EXPECT_EQ(program.blocks->block_trips_time_limit(c.pattern, std::string(c.pattern) + ".exe", c.spent, 600),
                  c.trips)
            << c.mode << " " << c.pattern << " " << c.spent;
    }
}

// ------------------------------------------------------ mission rule block

TEST_F(BlockStep, MissionBlockKeysBrowsersBySiteAndNeverClosesThem) {
    make(/*with_missions=*/true);
    DailyMission d;
    d.main_goal = "Ship the report";
    missions->set_mission(d);
    ForegroundContext browser;
    browser.app = " Chrome.exe ";
    browser.window_title = "Videos";
    EXPECT_EQ(program.blocks->block_mission_decision(browser, /*force_close_ok=*/false), "warn");
    ASSERT_EQ(countdown->count(), 1);
    EXPECT_EQ(countdown->at(0).at(0).toString(), "site:chrome");
    const auto cd = program.block_ctl->get("site:chrome");
    ASSERT_TRUE(cd);
    EXPECT_TRUE(cd->is_site);
    EXPECT_EQ(cd->kind, "mission_block");
    EXPECT_EQ(cd->reason["kind"], "mission_drift");
    EXPECT_EQ(cd->reason["app"], "Chrome.exe");
    EXPECT_EQ(cd->reason["headline"], "This doesn't look like today's mission: Ship the report.");
    EXPECT_EQ(cd->reason["detail"], "I'll block it when the countdown runs out.");
    EXPECT_EQ(cd->reason["state"], "blocked_activity");
    // A day with a goal: the panel names the goal, not the list.
    EXPECT_EQ(cd->reason["task_in_hand"], "");
    EXPECT_EQ(cd->reason["list_state"], "");
    EXPECT_TRUE(enforcer->kills.empty());
    EXPECT_TRUE(logged.has("block warning for Chrome.exe: closing in 5 min"));

    // Seen while the site stays in front.
    clock.advance(50);
    program.blocks->block_note_seen(browser);
    EXPECT_DOUBLE_EQ(program.block_ctl->get("site:chrome")->last_seen, now());

    settings({{"block_behavior", "close_now"}});
    ForegroundContext game;
    game.app = "Game.exe";
    EXPECT_EQ(program.blocks->block_mission_decision(game, true), "close");  // the drift judgement closes
    EXPECT_TRUE(enforcer->kills.empty());
    config.set({"never_block", "apps"}, json::array({"game"}));
    EXPECT_EQ(program.blocks->block_mission_decision(game, true), "held");

    // Without a goal the record carries the day facts instead.
    DailyMission no_goal;
    Task finished;
    finished.title = "Draft";
    finished.status = "completed";
    no_goal.tasks = {finished};
    missions->set_mission(no_goal);
    settings({{"block_behavior", "warn_first"}});
    ForegroundContext other;
    other.app = "Other.exe";
    EXPECT_EQ(program.blocks->block_mission_decision(other, true), "warn");
    const auto facts = program.block_ctl->get("other");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->reason["headline"], "This doesn't look like what's on your list.");
    EXPECT_EQ(facts->reason["list_state"], "done");
}

// ------------------------------------------------------------ small helpers

TEST(BlockStepHelpers, DriftHeadlineAndDayFacts) {
    auto task = [](const std::string& title, const std::string& status) {
        Task t;
        t.title = title;
        t.status = status;
        return t;
    };
    DailyMission done_list;
    for (const char* t : {"a", "b", "c"}) done_list.tasks.push_back(task(t, "done"));
    DailyMission in_hand;
    in_hand.tasks = {task("Write intro", "pending")};
    DailyMission finished_day = in_hand;
    finished_day.status = "Completed";
    DailyMission with_goal;
    with_goal.main_goal = "  Ship it ";

    struct Case {
        std::optional<DailyMission> mission;
        std::string given_goal, headline, task, list;
    };
    const Case cases[] = {
        {std::nullopt, "", "Nothing's on today's list yet, and this looks like a drift.", "", "empty"},
        {DailyMission{}, "", "Nothing's on today's list yet, and this looks like a drift.", "", "empty"},
        {done_list, "", "This doesn't look like what's on your list.", "", "done"},
        {in_hand, "", "This doesn't look like the task in hand: Write intro.", "Write intro", ""},
        {finished_day, "", "This doesn't look like what's on your list.", "", "done"},
        {with_goal, "", "This doesn't look like today's mission: Ship it.", "", "empty"},
        {with_goal, " Given goal ", "This doesn't look like today's mission: Given goal.", "", "empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bs::drift_headline(c.mission, c.given_goal), c.headline);
        const auto f = bs::drift_day_facts(c.mission);
        EXPECT_EQ(f.task_in_hand, c.task);
        EXPECT_EQ(f.list_state, c.list);
    }
    EXPECT_EQ(bs::drift_headline(done_list.to_json()), "This doesn't look like what's on your list.");
    EXPECT_EQ(bs::drift_headline(json()), "Nothing's on today's list yet, and this looks like a drift.");
}

TEST(BlockStepHelpers, SameWindowTitle) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Inbox  -  Mail", "inbox - mail - extra", true},
        {"Inbox", "", true},
        {"   ", "Inbox", true},
        {"Inbox", "Outbox", false},
        {"\u00c9T\u00c9\tnotes", "\u00e9t\u00e9 notes today", true},
    };
    for (const auto& c : cases) EXPECT_EQ(bs::same_window_title(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(BlockStepHelpers, SummariesOffStillCountButKeepNoWords) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    MissionStore store(dir.file("missions.json"));
    ForegroundContext ctx;
    ctx.app = " firefox.exe ";
    BrowserFocus site;
    site.known = true;
    site.hostname = "news.example";

    EXPECT_EQ(bs::stat_source(config, ctx), "firefox.exe");
    EXPECT_EQ(bs::stat_source(config, ctx, site), "news.example");
    BrowserFocus unknown = site;
    unknown.known = false;
    EXPECT_EQ(bs::stat_source(config, ctx, unknown), "firefox.exe");
    bs::count_minutes(store, "distracted", 0.5, bs::stat_source(config, ctx, site));
    bs::count_nudge(store, config, "Back to it?", "news.example", "off task", "warn");

    config.set({"settings", "store_activity_summaries"}, false);
    EXPECT_FALSE(bs::keeps_summaries(config));
    EXPECT_EQ(bs::stat_source(config, ctx, site), "");
    bs::count_minutes(store, "focused", 1.0, bs::stat_source(config, ctx, site));
    bs::count_nudge(store, config, "Back to it?", "news.example", "off task", "warn");

    const DailyStats stats = store.today_stats();
    EXPECT_DOUBLE_EQ(stats.distracted_minutes, 0.5);
    EXPECT_DOUBLE_EQ(stats.focused_minutes, 1.0);
    EXPECT_EQ(stats.nudges_sent, 2);
    const json b = store.today_breakdown();
    EXPECT_EQ(b["distracted"], (json{{"news.example", 0.5}}));
    EXPECT_TRUE(b["focused"].empty());
    ASSERT_EQ(b["nudges"].size(), 2u);
    EXPECT_EQ(b["nudges"][0]["said"], "Back to it?");
    EXPECT_EQ(b["nudges"][1]["said"], "");
    EXPECT_EQ(b["nudges"][1]["for"], "");
    EXPECT_EQ(b["nudges"][1]["why"], "");
    EXPECT_EQ(b["nudges"][1]["kind"], "warn");
}

TEST(BlockStepHelpers, NudgeReasonRecordShape) {
    NudgeReasonFields f;
    f.pattern = " Steam ";
    f.allow = true;
    const json r = nudge_reason("blocked_app", f);
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"v", "kind", "headline", "detail", "app", "pattern", "window_title",
                                              "allow", "mission", "seconds_today", "state", "confidence", "doing",
                                              "cache_age_s", "limit_minutes", "note", "titles_hidden",
                                              "task_in_hand", "list_state"}));
    EXPECT_EQ(r["app"], " Steam ");
    EXPECT_EQ(r["pattern"], "steam");
    EXPECT_EQ(r["allow"], true);
    EXPECT_TRUE(r["cache_age_s"].is_null());
    NudgeReasonFields empty;
    empty.allow = true;
    EXPECT_EQ(nudge_reason("x", empty)["allow"], false);  // nothing to allow it for
}
