#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <deque>
#include <future>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/block_categories.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/drift.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/steps_fakes.h"
#include "monitor/quieting.h"

using namespace orvane;
using test::ScriptedAI;
using test::ScriptedProvider;
using test::verdict;

namespace {

class Goals final : public GoalReader {
public:
    std::vector<json> goals;
    std::vector<json> all() const override { return goals; }
};

struct DriftRig : test::MonitorRig {
    std::shared_ptr<ScriptedAI> ai = std::make_shared<ScriptedAI>();
    Goals goals;
    monitor_steps::ProgramSteps program;
    std::unique_ptr<QSignalSpy> overlays;

    // The local verdict of the next tick.
    ClassificationResult next = ClassificationResult::make(states::ON_TASK, 0.9, "editor");
    bool classify_throws = false;

    DriftRig() {
        quiet::reset_gate_memory();
        enforcer->kill_result = {};  // closes nothing
        open_missions();
        DailyMission d;
        d.main_goal = "Ship the report";
        missions->set_mission(d);
        build(ai);
        program = monitor_steps::install_program_steps(*monitor, &goals);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        program.drift->hooks().classify = [this](const json&, const json&) {
            if (classify_throws) throw std::runtime_error("bad allow list");
            return next;
        };
        overlays = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
    }

    // One tick judged `state`, `advance` seconds after the last one.
    void judge(const std::string& state, double advance = 10, const std::string& app = "chrome.exe",
               const std::string& title = "Cat videos", bool followup = false) {
        next = ClassificationResult::make(state, 0.8, "looks like entertainment", followup);
        presence->show(app, title);
        clock.advance(advance);
        monitor->tick();
    }
    int nudges() const { return static_cast<int>(overlays->count()); }
    json last_reason() const { return overlays->last().at(2).value<json>(); }
    QString last_message() const { return overlays->last().at(0).toString(); }
    QString last_severity() const { return overlays->last().at(1).toString(); }
    bool journal_has(const std::string& part) const {
        for (const auto& line : monitor->context_thread(600, 40))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

struct Drift : ::testing::Test, DriftRig {};

}  // namespace

// The turn from focus to drift nudges once; the next needs a focused tick
// and the re-nudge gap (90 s times the firmness scale) to have passed.
TEST_F(Drift, RenudgeGapScaledByFirmness) {
    struct Step {
        double advance;
        const char* state;
        bool nudge;
    };
    struct Case {
        const char* name;
        std::function<void(DriftRig&)> arrange;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"plain 90 s gap",
         [](DriftRig&) {},
         {{10, states::ON_TASK, false},
          {10, states::DISTRACTED, true},
          {10, states::DISTRACTED, false},  // drift goes on: no new turn
          {10, states::ON_TASK, false},
          {40, states::DISTRACTED, false},  // 60 s after the nudge
          {10, states::ON_TASK, false},
          {30, states::PROBABLY_DISTRACTED, true}}},  // 100 s after it
        {"roast at level 3 scales the gap to 36 s",
         [](DriftRig& t) {
             t.config.set({"settings", "nudge_persona"}, "roast");
             t.config.set({"state", "firmness_history"}, json{{"2026-03-01", 3}, {"2026-03-02", 8}});
         },
         {{10, states::ON_TASK, false},
          {10, states::DISTRACTED, true},
          {10, states::ON_TASK, false},
          {20, states::DISTRACTED, false},  // 30 s
          {5, states::UNCLEAR, false},
          {5, states::DISTRACTED, true}}},  // 40 s
        {"an unreadable firmness history keeps 90 s",
         [](DriftRig& t) {
             t.config.set({"settings", "nudge_persona"}, "roast");
             t.config.set({"state", "firmness_history"}, json{{"2026-03-02", "lots"}});
         },
         {{10, states::ON_TASK, false},
          {10, states::DISTRACTED, true},
          {10, states::ON_TASK, false},
          {30, states::DISTRACTED, false},  // 40 s
          {10, states::ON_TASK, false},
          {50, states::DISTRACTED, true}}},  // 100 s
    };
    for (const auto& c : cases) {
        DriftRig t;
        c.arrange(t);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const int before = t.nudges();
            t.judge(c.steps[i].state, c.steps[i].advance);
            EXPECT_EQ(t.nudges() - before, c.steps[i].nudge ? 1 : 0) << c.name << " step " << i;
        }
    }
}

// What the engine answers decides the card: a sentence, the benefit of the
// doubt, or the template when it fails.
TEST_F(Drift, EngineAnswers) {
    struct Case {
        const char* name;
        const char* state;
        std::function<std::string()> reply;
        bool card;
        std::string message;  // empty: not checked
        std::string log;
    };
    const std::vector<Case> cases = {
        {"a sentence, trimmed", states::DISTRACTED, [] { return std::string("  Back to the report?  "); }, true,
         "Back to the report?", ""},
        {"skip in lower case on a warn", states::DISTRACTED, [] { return std::string(" skip "); }, false, "",
         "drift nudge skipped: AI judged 'chrome.exe' as part of the recent work thread"},
        {"SKIP on a block is not the engine's to give", states::BLOCKED_ACTIVITY,
         [] { return std::string("SKIP"); }, true,
         "This is on your blocked list while you're working on 'Ship the report'. Close it and take the next step.",
         "ignored a SKIP on a hard block: that rule is the user's own, not mine to overrule"},
        {"a failure gives the template", states::DISTRACTED,
         []() -> std::string { throw std::runtime_error("model down"); }, true,
         "Looks like you may have drifted. Today's mission is Ship the report. Want to get back to it?",
         "AI nudge generation failed, using template: model down"},
        {"an empty answer gives the template", states::DISTRACTED, [] { return std::string("   "); }, true,
         "Looks like you may have drifted. Today's mission is Ship the report. Want to get back to it?", ""},
    };
    for (const auto& c : cases) {
        DriftRig t;
        t.config.set({"settings", "block_behavior"}, "never_close");  // a block shows its card at once
        t.ai->reply = [&](const json&, const std::string&) { return c.reply(); };
        t.judge(states::ON_TASK);
        t.judge(c.state);
        ASSERT_EQ(t.nudges(), c.card ? 1 : 0) << c.name;
        if (c.card && !c.message.empty()) { EXPECT_EQ(t.last_message().toStdString(), c.message) << c.name; }
        if (!c.log.empty()) { EXPECT_TRUE(t.logged.has(c.log)) << c.name; }
        // Either way the gap starts again: a new turn 60 s later raises nothing.
        EXPECT_DOUBLE_EQ(t.program.drift->last_nudge_at(), now()) << c.name;
        t.ai->reply = [](const json&, const std::string&) { return std::string("Back?"); };
        t.judge(states::ON_TASK, 50);
        t.judge(c.state);
        EXPECT_EQ(t.nudges(), c.card ? 1 : 0) << c.name;
    }
    // The benefit of the doubt is written into the thread of work.
    DriftRig t;
    t.ai->reply = [](const json&, const std::string&) { return std::string("Skip"); };
    t.judge(states::ON_TASK);
    t.judge(states::DISTRACTED);
    EXPECT_TRUE(t.journal_has("Orvane gave benefit of the doubt (recent thread explains chrome.exe)"));
    EXPECT_EQ(t.missions->today_stats().nudges_sent, 0);
}

TEST_F(Drift, WhatTheEngineIsAskedWith) {
    DailyMission d = *missions->today_mission();
    d.why = "the board meets Friday";
    d.energy_level = 3;
    Task task;
    task.title = "Draft the summary";
    d.tasks = {task};
    missions->set_mission(d);
    judge(states::ON_TASK);
    judge(states::DISTRACTED);
    judge(states::ON_TASK);
    ASSERT_EQ(ai->calls.size(), 1u);
    EXPECT_EQ(ai->calls[0].first, "warn");
    const json& c = ai->calls[0].second;
    EXPECT_EQ(c["app"], "chrome.exe");
    EXPECT_EQ(c["main_goal"], "Ship the report");
    EXPECT_EQ(c["no_goal_day"], false);
    EXPECT_EQ(c["task_in_hand"], "Draft the summary");
    EXPECT_EQ(c["mission_why"], "the board meets Friday");
    EXPECT_EQ(c["energy_level"], 3);
    ASSERT_EQ(c["tasks"].size(), 1u);
    EXPECT_EQ(c["tasks"][0]["title"], "Draft the summary");
    EXPECT_TRUE(c.contains("window_context"));
    EXPECT_EQ(c["verdict"]["state"], "distracted");
    EXPECT_TRUE(c["verdict"]["cache_age_s"].is_null());

    // While every notification type is quiet no model is asked and no soft nudge goes out.
    quiet::set_all(config, true);
    judge(states::DISTRACTED, 200);
    EXPECT_EQ(nudges(), 1);
    EXPECT_EQ(ai->calls.size(), 1u);
}

// The monitor lock is free while the engine and the providers are called.
TEST_F(Drift, MonitorLockIsNotHeldDuringModelCalls) {
    std::vector<bool> lock_free;
    auto probe = [&] {
        auto f = std::async(std::launch::async, [&] { return monitor->state().last_classification; });
        lock_free.push_back(f.wait_for(std::chrono::seconds(2)) == std::future_status::ready);
    };
    ai->reply = [&](const json&, const std::string&) {
        probe();
        return std::string("Back?");
    };
    ai->providers = {std::make_shared<ScriptedProvider>("vision", [&]() -> std::optional<Verdict> {
        probe();
        return verdict(states::DISTRACTED, "chrome.exe", "a cat video");
    })};
    judge(states::ON_TASK);
    judge(states::UNCLEAR, 10, "chrome.exe", "Cat videos", true);
    EXPECT_EQ(lock_free, (std::vector<bool>{true, true}));
    EXPECT_EQ(nudges(), 1);
}

// A screen reading replaces an unclear local verdict unless it was made on
// another application, or replayed for a window that has moved on, and a
// stale reading never nudges.
TEST_F(Drift, ScreenReadings) {
    struct Case {
        const char* name;
        std::optional<Verdict> answer;
        std::string title;
        bool nudge;
        std::string event_state;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"fresh, same application", verdict(states::DISTRACTED, "Chrome.exe ", "a cat video"), "Cat videos", true,
         "distracted", ""},
        {"replayed and young, title a prefix",
         verdict(states::DISTRACTED, "chrome.exe", "a cat video", 30.0, "cat  VIDEOS"), "Cat videos - part 2", true,
         "distracted", ""},
        {"replayed and stale", verdict(states::DISTRACTED, "chrome.exe", "a cat video", 90.0, "Cat videos"),
         "Cat videos", false, "distracted", ""},
        {"replayed for another window", verdict(states::DISTRACTED, "chrome.exe", "a cat video", 30.0, "Inbox"),
         "Cat videos", false, "unclear",
         "discarded a replayed vision verdict: the window has moved on since it was computed"},
        {"made on another application", verdict(states::DISTRACTED, "slack.exe", "a chat"), "Cat videos", false,
         "unclear", "discarded a vision verdict computed on slack.exe while chrome.exe is in front"},
        {"no answer", std::nullopt, "Cat videos", false, "unclear", ""},
    };
    for (const auto& c : cases) {
        DriftRig t;
        auto answer = c.answer;
        t.ai->providers = {std::make_shared<ScriptedProvider>("vision", [answer] { return answer; })};
        t.judge(states::ON_TASK);
        t.judge(states::UNCLEAR, 10, "chrome.exe", c.title, true);
        EXPECT_EQ(t.nudges(), c.nudge ? 1 : 0) << c.name;
        const auto events = t.missions->today_events(1);
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].classification, c.event_state) << c.name;
        if (c.event_state == "distracted") {
            EXPECT_EQ(events[0].notes, "a cat video") << c.name;
            EXPECT_TRUE(t.journal_has("screen: a cat video")) << c.name;
        }
        if (c.nudge) {
            EXPECT_EQ(t.last_reason()["doing"], "a cat video") << c.name;
            EXPECT_EQ(t.last_reason()["cache_age_s"], c.answer->cache_age_s ? json(*c.answer->cache_age_s) : json())
                << c.name;
        }
        if (!c.log.empty()) { EXPECT_TRUE(t.logged.has(c.log)) << c.name; }
    }
}

TEST_F(Drift, ProviderChainSkipsRuleBasedUnavailableAndFailing) {
    auto rule = std::make_shared<ScriptedProvider>("rule_based", [] { return verdict(states::ON_TASK, "", ""); });
    auto off = std::make_shared<ScriptedProvider>(
        "local", [] { return verdict(states::ON_TASK, "", ""); }, false);
    auto failing = std::make_shared<ScriptedProvider>("cloud", []() -> std::optional<Verdict> {
        throw std::runtime_error("timeout");
    });
    auto passing = std::make_shared<ScriptedProvider>("second", []() -> std::optional<Verdict> { return std::nullopt; });
    auto last = std::make_shared<ScriptedProvider>("third", [] {
        Verdict v = verdict(states::DISTRACTED, "", "a cat video");
        v.completed_tasks = {"draft the"};
        return v;
    });
    ai->providers = {rule, off, failing, passing, last};
    DailyMission d = *missions->today_mission();
    Task task;
    task.title = "Draft the summary";
    d.tasks = {task};
    d = missions->set_mission(d);
    QSignalSpy offers(monitor.get(), &MonitorThread::confirm_autocomplete);

    judge(states::ON_TASK);
    judge(states::UNCLEAR, 10, "chrome.exe", "Cat videos", true);
    EXPECT_EQ(rule->asked + off->asked, 0);
    EXPECT_EQ(failing->asked + passing->asked + last->asked, 3);
    EXPECT_TRUE(logged.has("provider cloud.classify_activity error: timeout"));
    EXPECT_EQ(nudges(), 1);
    ASSERT_EQ(offers.count(), 1);
    EXPECT_EQ(offers.last().at(0).value<json>(),
              json::array({{{"task_id", d.tasks[0].id}, {"title", "Draft the summary"}}}));

    // No follow-up asked for, or background AI quiet: no screen reading.
    judge(states::UNCLEAR, 10, "chrome.exe", "Cat videos", false);
    quiet::set_all(config, true);
    judge(states::UNCLEAR, 10, "chrome.exe", "Cat videos", true);
    EXPECT_EQ(ai->chain_asks, 1);
}

// In a game a soft nudge waits for a pause in play, or at most 600 s.
TEST_F(Drift, ImmersionHoldAndRelease) {
    presence->set_idle(0.5);
    judge(states::ON_TASK, 10, "game.exe", "Arena", false);
    presence->show("game.exe", "Arena", true);
    next = ClassificationResult::make(states::DISTRACTED, 0.9, "a game");
    clock.advance(10);
    monitor->tick();
    EXPECT_EQ(nudges(), 0);
    EXPECT_TRUE(logged.has("nudge held for a break (immersed in game.exe)"));
    const double held_at = now();
    EXPECT_EQ(program.drift->immersion_hold().pending_app, "game.exe");

    // Still playing: held; elsewhere in the meantime: still pending.
    clock.advance(10);
    monitor->tick();
    judge(states::ON_TASK, 10, "code.exe", "main.cpp");
    presence->show("game.exe", "Arena", true);
    next = ClassificationResult::make(states::DISTRACTED, 0.9, "a game");
    clock.advance(10);
    monitor->tick();
    EXPECT_EQ(nudges(), 0);
    EXPECT_DOUBLE_EQ(program.drift->immersion_hold().since, held_at);
    EXPECT_EQ(logged.count("nudge held for a break"), 1);

    // A lull of 2.5 s reads as a pause: the held nudge goes out at once.
    presence->set_idle(2.5);
    clock.advance(10);
    monitor->tick();
    EXPECT_EQ(nudges(), 1);
    EXPECT_EQ(program.drift->immersion_hold().pending_app, "");

    // If input never pauses it goes out 600 s after the hold began.
    DriftRig t;
    t.presence->set_idle(0);
    t.judge(states::ON_TASK, 10, "game.exe", "Arena");
    t.presence->show("game.exe", "Arena", true);
    t.next = ClassificationResult::make(states::DISTRACTED, 0.9, "a game");
    double waited = 0;
    while (t.nudges() == 0 && waited < 1000) {
        t.clock.advance(10);
        t.monitor->tick();
        waited += 10;
    }
    EXPECT_DOUBLE_EQ(waited, 610);  // the hold began on the first of these ticks

    // With immersion-aware nudges off nothing waits.
    DriftRig u;
    u.config.set({"settings", "immersion_aware_nudges"}, false);
    u.judge(states::ON_TASK, 10, "game.exe", "Arena");
    u.presence->show("game.exe", "Arena", true);
    u.next = ClassificationResult::make(states::DISTRACTED, 0.9, "a game");
    u.clock.advance(10);
    u.monitor->tick();
    EXPECT_EQ(u.nudges(), 1);
}

// Done for the day (or a finished mission) stops nudges, not the counting.
TEST_F(Drift, DoneForTheDayStillCountsAndLogs) {
    struct Case {
        const char* name;
        std::function<void(DriftRig&)> arrange;
    };
    const std::vector<Case> cases = {
        {"done for the day", [](DriftRig& t) { t.config.set({"state", "done_for_day"}, "2026-03-02"); }},
        {"mission complete", [](DriftRig& t) { t.missions->mark_today_complete(true); }},
    };
    for (const auto& c : cases) {
        DriftRig t;
        c.arrange(t);
        t.judge(states::ON_TASK, 10, "code.exe", "main.cpp");
        t.judge(states::DISTRACTED);
        t.judge(states::ON_TASK, 200, "code.exe", "main.cpp");
        t.judge(states::DISTRACTED);
        EXPECT_EQ(t.nudges(), 0) << c.name;
        const DailyStats s = t.missions->today_stats();
        EXPECT_NEAR(s.focused_minutes, 20.0 / 60, 1e-9) << c.name;
        EXPECT_NEAR(s.distracted_minutes, 20.0 / 60, 1e-9) << c.name;
        EXPECT_EQ(t.missions->today_events(10).size(), 5u) << c.name;  // the goal line and four ticks
    }
    // Yesterday's mark does not count today.
    DriftRig t;
    t.config.set({"state", "done_for_day"}, "2026-03-01");
    t.judge(states::ON_TASK);
    t.judge(states::DISTRACTED);
    EXPECT_EQ(t.nudges(), 1);
    EXPECT_TRUE(drift::is_done_for_day(t.config) == false);
}

TEST_F(Drift, ReasonRecordOfADriftNudge) {
    ai->reply = [](const json&, const std::string&) { return std::string("Back to it?"); };
    judge(states::ON_TASK);
    judge(states::DISTRACTED);
    judge(states::DISTRACTED);
    judge(states::ON_TASK, 100);  // 40 s on chrome.exe today, counted from the second tick
    judge(states::DISTRACTED);
    ASSERT_EQ(nudges(), 2);
    EXPECT_EQ(last_severity(), "warn");
    const json expected = {{"v", 2},
                           {"kind", "mission_drift"},
                           {"headline", "This doesn't look like today's mission: Ship the report."},
                           {"detail", "looks like entertainment"},
                           {"app", "chrome.exe"},
                           {"pattern", "chrome.exe"},
                           {"window_title", "Cat videos"},
                           {"allow", true},
                           {"mission", "Ship the report"},
                           {"seconds_today", 40.0},
                           {"state", "distracted"},
                           {"confidence", 0.8},
                           {"doing", ""},
                           {"cache_age_s", nullptr},
                           {"limit_minutes", 0},
                           {"note", ""},
                           {"titles_hidden", false},
                           {"task_in_hand", ""},
                           {"list_state", ""}};
    EXPECT_EQ(last_reason(), expected);
    EXPECT_EQ(last_reason().dump(), expected.dump());  // key order too
    EXPECT_TRUE(journal_has("Orvane nudged: possible drift in chrome.exe"));
    const json nudged = missions->today_breakdown()["nudges"];
    ASSERT_EQ(nudged.size(), 2u);
    EXPECT_EQ(nudged[1]["said"], "Back to it?");
    EXPECT_EQ(nudged[1]["for"], "chrome.exe");
    EXPECT_EQ(nudged[1]["why"], "looks like entertainment");
    EXPECT_EQ(nudged[1]["kind"], "warn");
}

TEST_F(Drift, ReasonRecordWithoutAGoalTitlesOffAndSummariesOff) {
    DailyMission d = *missions->today_mission();
    d.main_goal.clear();
    missions->set_mission(d);
    config.set({"settings", "window_title_tracking_enabled"}, false);
    config.set({"settings", "store_activity_summaries"}, false);
    next = ClassificationResult::make(states::ON_TASK, 0.9, "");
    judge(states::ON_TASK);
    next = ClassificationResult::make(states::DISTRACTED, 0.9, "");
    presence->show("Chrome.exe", "Cat videos");
    clock.advance(10);
    monitor->tick();
    ASSERT_EQ(nudges(), 1);
    const json r = last_reason();
    EXPECT_EQ(r["headline"], "Nothing's on today's list yet, and this looks like a drift.");
    EXPECT_EQ(r["detail"], "You're in Google Chrome, which seems off task right now.");
    EXPECT_EQ(r["app"], "Chrome.exe");
    EXPECT_EQ(r["pattern"], "chrome.exe");
    EXPECT_EQ(r["window_title"], "");
    EXPECT_EQ(r["titles_hidden"], true);
    EXPECT_EQ(r["mission"], "");
    EXPECT_EQ(r["task_in_hand"], "");
    EXPECT_EQ(r["list_state"], "empty");
    const json nudged = missions->today_breakdown()["nudges"];
    ASSERT_EQ(nudged.size(), 1u);
    EXPECT_EQ(nudged[0]["said"], "");
    EXPECT_EQ(nudged[0]["for"], "");
    EXPECT_EQ(nudged[0]["why"], "");
    EXPECT_TRUE(missions->today_breakdown()["distracted"].empty());
}

// The task in hand and the state of the list speak in the record only on a
// day without a mission goal; with a goal the mission names the day (the
// engine is still told the task in hand).
TEST_F(Drift, DayFactsInTheRecordOnlyWithoutAGoal) {
    struct Case {
        const char* name;
        std::string goal;
        bool with_task;
        std::string task_in_hand, list_state;
    };
    const std::vector<Case> cases = {
        {"a goal and a task in hand", "Ship the report", true, "", ""},
        {"a goal and no tasks", "Ship the report", false, "", ""},
        {"no goal, a task in hand", "  ", true, "Draft the summary", ""},
        {"no goal, no tasks", "", false, "", "empty"},
    };
    for (const auto& c : cases) {
        DriftRig t;
        DailyMission d = *t.missions->today_mission();
        d.main_goal = c.goal;
        if (c.with_task) {
            Task task;
            task.title = "Draft the summary";
            d.tasks = {task};
        }
        t.missions->set_mission(d);
        t.judge(states::ON_TASK);
        t.judge(states::DISTRACTED);
        ASSERT_EQ(t.nudges(), 1) << c.name;
        EXPECT_EQ(t.last_reason()["task_in_hand"], c.task_in_hand) << c.name;
        EXPECT_EQ(t.last_reason()["list_state"], c.list_state) << c.name;
        ASSERT_EQ(t.ai->calls.size(), 1u) << c.name;
        EXPECT_EQ(t.ai->calls[0].second["task_in_hand"], c.with_task ? "Draft the summary" : "") << c.name;
    }
}

// A mission rule that blocks: the block controller's answer decides.
TEST_F(Drift, MissionBlocks) {
    struct Case {
        const char* name;
        const char* app;
        std::string answer;
        bool card;
        std::vector<std::string> killed;
        std::string log;
        std::string nudge_kind;  // counted kind, or empty for none
    };
    const std::vector<Case> cases = {
        {"close an application", "Steam.exe", "close", true, {"steam"}, "Force-closed Steam.exe (mission block)",
         "block"},
        {"close on a browser shows the card", "chrome.exe", "close", true, {},
         "hard block on chrome.exe: showing the overlay instead of closing it, so the other tabs survive", "block"},
        // A browser by a Linux distribution's name is just as much a browser.
        {"close on a Debian browser shows the card", "firefox-esr", "close", true, {},
         "hard block on firefox-esr: showing the overlay instead of closing it, so the other tabs survive", "block"},
        {"never close", "Steam.exe", "nudge", true, {}, "never close: nudged about Steam.exe instead of closing it",
         "block"},
        {"a countdown began", "Steam.exe", "warn", false, {}, "", "block warning"},
        {"a hold covers it", "Steam.exe", "held", false, {}, "", ""},
        {"a failing decision shows the card", "Steam.exe", "!", true, {},
         "block decision failed, showing the card without closing anything: gone", "block"},
    };
    for (const auto& c : cases) {
        DriftRig t;
        std::vector<bool> close_ok;
        t.program.drift->hooks().block_decision = [&](const json&, bool ok) -> std::string {
            close_ok.push_back(ok);
            if (c.answer == "!") throw std::runtime_error("gone");
            return c.answer;
        };
        t.judge(states::ON_TASK, 10, c.app);
        t.judge(states::BLOCKED_ACTIVITY, 10, c.app);
        EXPECT_EQ(close_ok, std::vector<bool>{!browsers::is_browser_process(c.app)}) << c.name;
        EXPECT_EQ(t.nudges(), c.card ? 1 : 0) << c.name;
        EXPECT_EQ(t.enforcer->kills, c.killed) << c.name;
        if (!c.log.empty()) { EXPECT_TRUE(t.logged.has(c.log)) << c.name; }
        if (c.card) {
            EXPECT_EQ(t.last_severity(), "block") << c.name;
            EXPECT_EQ(t.last_reason()["allow"], false) << c.name;
            // A failing decision reads as the never-close answer.
            EXPECT_EQ(t.last_reason().contains("block_nudge"), c.answer == "nudge" || c.answer == "!") << c.name;
        }
        const json nudged = t.missions->today_breakdown()["nudges"];
        EXPECT_EQ(nudged.size(), c.nudge_kind.empty() ? 0u : 1u) << c.name;
        if (!c.nudge_kind.empty() && !nudged.empty()) { EXPECT_EQ(nudged[0]["kind"], c.nudge_kind) << c.name; }
        if (c.answer == "warn") { EXPECT_TRUE(t.journal_has("Orvane warned: blocking Steam.exe after a countdown")); }
        // A quiet block asks the engine nothing; a close asks for the close card's words.
        if (!c.card) {
            EXPECT_TRUE(t.ai->calls.empty()) << c.name;
        } else {
            ASSERT_EQ(t.ai->calls.size(), 1u) << c.name;
            EXPECT_EQ(t.ai->calls[0].first, c.killed.empty() ? "warn" : "hard_block") << c.name;
        }
    }
}

// With the monitor's own decision and the default warn-first behaviour a
// mission block starts a countdown: no card yet, one counted warning.
TEST_F(Drift, MissionBlockWithTheInstalledDecision) {
    QSignalSpy countdowns(monitor.get(), &MonitorThread::block_countdown);
    judge(states::ON_TASK, 10, "Steam.exe");
    judge(states::BLOCKED_ACTIVITY, 10, "Steam.exe");
    EXPECT_EQ(nudges(), 0);
    ASSERT_EQ(countdowns.count(), 1);
    EXPECT_EQ(countdowns.last().at(0).toString(), "steam");
    const json nudged = missions->today_breakdown()["nudges"];
    ASSERT_EQ(nudged.size(), 1u);
    EXPECT_EQ(nudged[0]["kind"], "block warning");
    EXPECT_EQ(nudged[0]["why"], "a hard block, with a countdown before it closes");
    EXPECT_TRUE(journal_has("Orvane warned: blocking Steam.exe after a countdown"));
    EXPECT_TRUE(ai->calls.empty());
    EXPECT_TRUE(enforcer->kills.empty());
}

TEST_F(Drift, SiteBlockResidualIsLoggedOncePerRun) {
    program.drift->hooks().block_decision = [](const json&, bool) { return std::string("close"); };
    for (int i = 0; i < 3; ++i) {
        judge(states::ON_TASK, 100);
        judge(states::BLOCKED_ACTIVITY);
    }
    EXPECT_EQ(nudges(), 3);
    EXPECT_EQ(logged.count("hosts file blocking is off and the site stays reachable behind the overlay"), 1);
}

// Goal work and busy waiting change what is counted and whether a nudge goes out.
TEST_F(Drift, GoalWorkBusyWaitingAndIntent) {
    struct Case {
        const char* name;
        const char* state;
        bool goal_work, busy, productive, intent;
        double focused_s, distracted_s;
        bool nudge;
        std::string event_state;
        std::string notes;
    };
    const std::vector<Case> cases = {
        {"goal work", states::PROBABLY_DISTRACTED, true, false, false, false, 10, 0, false, "probably_on_task",
         "looks like entertainment | goal work"},
        {"busy on productive work", states::DISTRACTED, false, true, true, false, 10, 0, false, "distracted", ""},
        {"busy on a streaming site", states::DISTRACTED, false, true, false, false, 0, 0, false, "distracted", ""},
        {"busy does not hold a block", states::BLOCKED_ACTIVITY, false, true, false, false, 0, 10, true,
         "blocked_activity", ""},
        {"declared intent", states::DISTRACTED, false, false, false, true, 0, 10, false, "distracted", ""},
        {"plain drift", states::DISTRACTED, false, false, false, false, 0, 10, true, "distracted", ""},
    };
    for (const auto& c : cases) {
        DriftRig t;
        t.config.set({"settings", "block_behavior"}, "never_close");  // a block shows its card at once
        auto& h = t.program.drift->hooks();
        h.goal_work = [&](const json&) { return c.goal_work; };
        h.busy_waiting = [&] { return c.busy; };
        h.productive = [&](const json&) { return c.productive; };
        t.judge(states::ON_TASK);
        if (c.intent) t.monitor->mark_intentional(10, "chrome.exe");
        const DailyStats before = t.missions->today_stats();
        t.judge(c.state);
        const DailyStats s = t.missions->today_stats();
        EXPECT_NEAR((s.focused_minutes - before.focused_minutes) * 60, c.focused_s, 1e-6) << c.name;
        EXPECT_NEAR((s.distracted_minutes - before.distracted_minutes) * 60, c.distracted_s, 1e-6) << c.name;
        EXPECT_EQ(t.nudges(), c.nudge ? 1 : 0) << c.name;
        const auto ev = t.missions->today_events(1);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].classification, c.event_state) << c.name;
        if (!c.notes.empty()) { EXPECT_EQ(ev[0].notes, c.notes) << c.name; }
        EXPECT_EQ(t.monitor->state().last_classification, c.event_state) << c.name;
    }
}

// A hold on nudges is logged once when it begins and once when it ends,
// with its reason and never the window's title.
TEST_F(Drift, HoldsAreLoggedWhenTheyBeginAndEnd) {
    bool busy = false, goal = false;
    auto& h = program.drift->hooks();
    h.busy_waiting = [&] { return busy; };
    h.goal_work = [&](const json&) { return goal; };
    judge(states::ON_TASK);
    busy = true;
    for (int i = 0; i < 3; ++i) judge(states::DISTRACTED, 10, "chrome.exe", "Secret plans");
    EXPECT_EQ(nudges(), 0);
    EXPECT_EQ(logged.count("nudges held back: busy waiting"), 1);
    EXPECT_EQ(logged.count("nudges no longer held back"), 0);
    busy = false;
    goal = true;  // the hold changes its reason: one end, one start
    judge(states::DISTRACTED, 10, "chrome.exe", "Secret plans");
    EXPECT_EQ(logged.count("nudges no longer held back: busy waiting"), 1);
    EXPECT_EQ(logged.count("nudges held back: goal work"), 1);
    goal = false;
    judge(states::ON_TASK, 10, "code.exe", "Secret plans");
    judge(states::ON_TASK, 10, "code.exe", "Secret plans");
    EXPECT_EQ(logged.count("nudges no longer held back: goal work"), 1);
    EXPECT_EQ(logged.count("nudges held back"), 2);
    EXPECT_EQ(logged.count("Secret plans"), 0);

    // A game holds until a good moment; the release ends the hold.
    presence->set_idle(0.5);
    judge(states::ON_TASK, 10, "game.exe", "Arena");
    presence->show("game.exe", "Arena", true);
    next = ClassificationResult::make(states::DISTRACTED, 0.9, "a game");
    clock.advance(10);
    monitor->tick();
    EXPECT_EQ(logged.count("nudges held back: waiting for a good moment (immersed in game.exe)"), 1);
    presence->set_idle(2.5);
    clock.advance(100);
    monitor->tick();
    EXPECT_EQ(nudges(), 1);
    EXPECT_EQ(logged.count("nudges no longer held back: waiting for a good moment"), 1);
}

// The program's own holds: the goal words, the process table and the
// productive lists reach the judgement.
TEST(DriftProgramHolds, GoalWorkAndABuildHoldTheNudge) {
    {
        DriftRig t;
        t.goals.goals = {json{{"id", "g"}, {"title", "Send the invoices"}, {"status", "active"}}};
        t.judge(states::ON_TASK);
        t.judge(states::PROBABLY_DISTRACTED, 10, "firefox", "invoices - Mail");
        EXPECT_EQ(t.nudges(), 0);
        EXPECT_EQ(t.missions->today_events(1).at(0).classification, "probably_on_task");
    }
    {
        DriftRig t;
        t.os_fake.fake.processes.add(7, "cc1plus");
        t.judge(states::ON_TASK);
        const DailyStats before = t.missions->today_stats();
        t.judge(states::DISTRACTED, 10, "code", "main.cpp - editor");  // productive while the build runs
        EXPECT_EQ(t.nudges(), 0);
        EXPECT_NEAR((t.missions->today_stats().focused_minutes - before.focused_minutes) * 60, 10, 1e-6);
        t.os_fake.fake.processes.remove(7);
        t.judge(states::ON_TASK, 85);
        t.judge(states::DISTRACTED, 10);  // the build was last seen 95 s ago
        EXPECT_EQ(t.nudges(), 1);
    }
}

TEST_F(Drift, NothingIsJudgedWhenTheVerdictOrTheWindowCannotBeRead) {
    judge(states::DISTRACTED);
    ASSERT_EQ(monitor->state().last_classification, "distracted");
    const std::size_t events = missions->today_events(10).size();
    classify_throws = true;
    presence->show("chrome.exe", "Cat videos");
    clock.advance(10);
    monitor->tick();
    EXPECT_TRUE(logged.has("LocalClassifier error: bad allow list"));
    EXPECT_EQ(missions->today_events(10).size(), events);
    EXPECT_EQ(monitor->state().last_classification, "distracted");

    // A window whose process cannot be read counts as private.
    classify_throws = false;
    judge(states::DISTRACTED, 10, "", "Cat videos");
    EXPECT_EQ(missions->today_events(10).size(), events);
    EXPECT_FALSE(monitor->state().last_classification);
    EXPECT_EQ(ai->calls.size(), 1u);

    // Sensitive or paused verdicts end the judgement with nothing written.
    judge(states::SENSITIVE_CONTEXT);
    judge(states::MONITORING_PAUSED);
    EXPECT_EQ(missions->today_events(10).size(), events);
    for (const auto& line : logged.lines) EXPECT_EQ(line.find("Cat videos"), std::string::npos) << line;
}

TEST_F(Drift, AutoEnforceOnRepeatDrift) {
    config.set({"settings", "auto_enforce_enabled"}, true);
    config.set({"settings", "auto_enforce_level"}, 1);
    config.set({"state", "firmness_history"}, json{{"2026-03-02", 3}});  // a bad day: level 1
    QSignalSpy countdowns(monitor.get(), &MonitorThread::enforce_countdown);
    judge(states::ON_TASK);
    judge(states::DISTRACTED);
    ASSERT_EQ(countdowns.count(), 1);
    EXPECT_EQ(countdowns.last().at(0).toString(), "chrome.exe");
    EXPECT_EQ(countdowns.last().at(1).toString(), "chrome.exe");
    EXPECT_EQ(countdowns.last().at(2).toString(), "Back to the report?");
    judge(states::ON_TASK, 100);
    judge(states::DISTRACTED);  // a second nudge, inside 300 s of the countdown
    EXPECT_EQ(nudges(), 2);
    EXPECT_EQ(countdowns.count(), 1);
}

TEST(DriftRecord, ContextualHeadlinesAndDoneTests) {
    EXPECT_EQ(drift::contextual_reason_headline("idle_return"),
              "You stepped away and came back, so here is a quick check in.");
    EXPECT_EQ(drift::contextual_reason_headline("return_from_idle"),
              "You stepped away and came back, so here is a quick check in.");
    EXPECT_EQ(drift::contextual_reason_headline("whatever"), "A quick check in based on what you are working on.");

    DailyMission day;
    EXPECT_FALSE(drift::mission_is_done(std::nullopt));
    EXPECT_FALSE(drift::mission_is_done(day));
    day.status = "Completed";
    EXPECT_TRUE(drift::mission_is_done(day));
    Task open;
    open.title = "Write intro";
    day.status = "active";
    day.tasks = {open};
    EXPECT_EQ(drift::task_in_hand(day), "Write intro");
    day.status = "done";
    EXPECT_EQ(drift::task_in_hand(day), "");  // a finished day has nothing in hand
}
