#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"

using namespace orvane;

namespace {

class ThrowingProfiles final : public ProfileStore {
public:
    json profile() const override { throw std::runtime_error("damaged"); }
    json memory(const std::string&) const override {
        return json::array({{{"content", "likes mornings"}, {"confidence", 0.9}, {"status", "active"},
                             {"type", "habit"}, {"extra", 1}}});
    }
};

struct Monitor : ::testing::Test, test::MonitorRig {
    std::vector<std::string> ran;  // the filled-in steps, in the order they ran
    TickRuleMatch rules;
    bool away = false, on_break = false;

    Monitor() {
        call_state::set_in_call(false);
        nudge_cooldown::reset();
    }
    ~Monitor() override {
        if (monitor) monitor->stop(false);
        call_state::set_in_call(false);
        nudge_cooldown::reset();
    }

    // The monitor with its own steps only (rules and reconcile), none recorded.
    void make_plain() { build(std::make_shared<NullAIEngine>()); }
    void make(bool with_missions = false, ProfileStore* profiles = nullptr) {
        if (with_missions) open_missions();
        build(std::make_shared<NullAIEngine>(), profiles);
        monitor->install_steps([this](TickHost&, TickSteps& s) {
            s.reconcile_sites = [this] { ran.push_back("reconcile"); };
            s.away_active = [this] { return away; };
            s.self_care = [this](const ForegroundContext&, double) { ran.push_back("self_care"); };
            s.log_sensitive_event = [this](const ForegroundContext&) { ran.push_back("sensitive_event"); };
            s.triggered_nudges = [this](const ForegroundContext&, double) { ran.push_back("triggered"); };
            s.wind_down_advance = [this](double) { ran.push_back("wind_down"); };
            s.time_block_advance = [this](double) { ran.push_back("time_block"); };
            s.match_rules = [this](const ForegroundContext&, const std::string&) {
                ran.push_back("rules");
                return rules;
            };
            s.blocked_app = [this](const ForegroundContext&, const std::string&, const std::string&) {
                ran.push_back("blocked");
            };
            s.limited_app = [this](const ForegroundContext&, const std::string&, const std::string&) {
                ran.push_back("limited");
            };
            s.on_break = [this] { return on_break; };
            s.drift = [this](const json&, const DailyMission&, double) { ran.push_back("drift"); };
        });
    }
    void set_mission() {
        DailyMission d;
        d.main_goal = "Ship the report";
        missions->set_mission(d);
    }
    double today(const std::string& app) {
        for (const auto& [k, v] : monitor->stats().get_today())
            if (k == app) return v;
        return 0;
    }
};

}  // namespace

TEST_F(Monitor, TimeCountsOnlyOnRepeatTicksAndSurvivesSwitchingBack) {
    make();
    presence->show("Code.exe", "main.cpp");
    tick();  // the switch: nothing counted
    EXPECT_EQ(monitor->get_stats(), (std::map<std::string, double>{{"code.exe", 0}}));
    tick();
    tick();
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 20);
    EXPECT_DOUBLE_EQ(today("code.exe"), 20);

    presence->show("chrome.exe");
    tick();
    presence->show("Code.exe");
    tick();
    tick();
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 30);
    EXPECT_DOUBLE_EQ(monitor->get_stats()["chrome.exe"], 0);
    EXPECT_DOUBLE_EQ(today("code.exe"), 30);
    EXPECT_EQ(monitor->last_app(), "code.exe");
}

TEST_F(Monitor, FullTickRunsItsStepsInOrder) {
    make(true);
    set_mission();
    presence->show("Code.exe");
    tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"reconcile", "self_care", "triggered", "wind_down", "time_block", "rules",
                                              "drift"}));

    ran.clear();
    rules.limited = "code";
    tick();
    EXPECT_EQ(ran.back(), "drift");  // a limited app still gets the drift judgement
    EXPECT_EQ(ran[ran.size() - 2], "limited");

    ran.clear();
    monitor->update_state([](MonitorAppState& s) { s.hard_blocked_apps = {"steam"}; });
    rules = {};
    rules.blocked = "code";
    tick();
    EXPECT_EQ(ran.back(), "blocked");  // no drift judgement after a block
    EXPECT_EQ(monitor->state().hard_blocked_apps, (std::set<std::string>{"steam"}));
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 20);  // time still counted

    ran.clear();
    rules.exempt = true;  // full-screen-only rule, not full screen
    tick();
    EXPECT_EQ(ran.back(), "drift");
    EXPECT_TRUE(monitor->state().hard_blocked_apps.empty());

    ran.clear();
    on_break = true;  // break block: rules and time, no judgement
    tick();
    EXPECT_EQ(ran.back(), "rules");
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 40);
}

TEST_F(Monitor, EarlyReturnsStopWhereTheyShould) {
    struct Case {
        const char* name;
        std::function<void(Monitor&)> arrange;
        std::vector<std::string> ran;
        int mic_reads;
        int foreground_reads;
    };
    const std::vector<std::string> all = {"reconcile", "self_care", "triggered", "wind_down", "time_block", "rules"};
    const std::vector<Case> cases = {
        {"suppressed", [](Monitor& t) { t.monitor->suppress(); }, {}, 0, 0},
        {"monitoring paused", [](Monitor& t) { t.settings({{"monitoring_paused", true}}); }, {"reconcile"}, 1, 0},
        {"timed pause", [](Monitor& t) { t.settings({{"pause_until", now() + 3600}}); }, {"reconcile"}, 1, 0},
        {"away", [](Monitor& t) { t.away = true; }, {"reconcile"}, 1, 0},
        {"tracking off", [](Monitor& t) { t.settings({{"active_app_tracking_enabled", false}}); }, {"reconcile"}, 1, 0},
        {"nothing in front", [](Monitor& t) { t.presence->show_nothing(); }, {"reconcile"}, 1, 1},
        {"sensitive window", [](Monitor& t) { t.presence->show("KeePassXC.exe", "Vault"); },
         {"reconcile", "self_care", "sensitive_event"}, 1, 1},
        {"no mission today", [](Monitor&) {}, all, 1, 1},
    };
    for (const auto& c : cases) {
        presence = std::make_shared<test::FakePresenceReader>();
        presence->show("Code.exe", "notes");
        make(true);
        ran.clear();
        away = false;
        config.set({"settings", "monitoring_paused"}, false);
        config.set({"settings", "pause_until"}, 0);
        config.set({"settings", "active_app_tracking_enabled"}, true);
        c.arrange(*this);
        tick();
        EXPECT_EQ(ran, c.ran) << c.name;
        EXPECT_EQ(presence->microphone_reads(), c.mic_reads) << c.name;
        EXPECT_EQ(presence->foreground_reads(), c.foreground_reads) << c.name;
        monitor.reset();
        missions.reset();
        call_state::set_in_call(false);
    }
}

TEST_F(Monitor, PassedPauseUntilIsClearedAndTheSameTickGoesOn) {
    make();
    settings({{"pause_until", now() + 5}, {"pause_reason", "Do Not Disturb"}});
    presence->show("Code.exe");
    tick();
    EXPECT_EQ(config.setting("pause_until"), 0);
    EXPECT_EQ(config.setting("pause_reason"), "");
    EXPECT_EQ(presence->foreground_reads(), 1);
    EXPECT_TRUE(logged.has("pause_until expired - resuming monitoring"));

    settings({{"pause_until", "later"}});  // not a number: no pause
    tick();
    EXPECT_EQ(presence->foreground_reads(), 2);
}

TEST_F(Monitor, PauseSkipsTheTickButStatisticsStillSave) {
    make();
    presence->show("Code.exe");
    tick();
    tick();
    monitor->pause();
    double sleep_started = monotonic_now();
    for (int i = 0; i < 6; ++i) {
        clock.advance(10);
        monitor->run_iteration(sleep_started);
        sleep_started = monotonic_now();
    }
    EXPECT_EQ(presence->microphone_reads(), 2);  // no call-state update while paused
    EXPECT_EQ(presence->foreground_reads(), 2);
    ASSERT_TRUE(std::filesystem::exists(stats_path()));

    settings({{"monitoring_paused", true}, {"pause_until", now() + 100}});
    monitor->resume();
    EXPECT_FALSE(monitor->paused());
    EXPECT_EQ(config.setting("pause_until"), 0);
    EXPECT_EQ(config.setting("monitoring_paused"), true);  // resume leaves the setting alone
    tick();
    EXPECT_EQ(presence->foreground_reads(), 2);
}

TEST_F(Monitor, SleepGapForgetsTransientStateOnlyPastTheThreshold) {
    struct Case {
        int interval;
        double gap;
        bool reset;
    };
    for (const auto& c : std::vector<Case>{{10, 59, false}, {10, 61, true}, {30, 89, false}, {30, 91, true}}) {
        config.set({"settings", "check_interval_seconds"}, c.interval);
        make();
        presence->show("Code.exe");
        tick();
        tick();
        const double sleep_started = monotonic_now();
        clock.advance(c.gap);
        presence->show_nothing();
        monitor->run_iteration(sleep_started);
        EXPECT_EQ(monitor->get_stats().empty(), c.reset) << c.interval << " " << c.gap;
        EXPECT_EQ(!monitor->last_app(), c.reset) << c.interval << " " << c.gap;
        monitor.reset();
    }
    EXPECT_TRUE(logged.has("Monitor detected a 61s gap (likely system sleep); resetting transient state"));

    // A full 60 s sleep right after the interval went down to 10 s is no
    // system sleep; 51 s beyond the planned sleep is.
    for (const auto& [slept, reset] : std::vector<std::pair<double, bool>>{{60.5, false}, {111.5, true}}) {
        config.set({"settings", "check_interval_seconds"}, 10);
        make();
        presence->show("Code.exe");
        tick();
        tick();
        const double sleep_started = monotonic_now();
        clock.advance(slept);
        presence->show_nothing();
        monitor->run_iteration(sleep_started, 60);
        EXPECT_EQ(monitor->get_stats().empty(), reset) << slept;
        monitor.reset();
    }
}

TEST_F(Monitor, TickFailureIsLoggedAndTheLoopGoesOn) {
    make();
    presence->show("Code.exe");
    monitor->install_steps([](TickHost&, TickSteps& steps) {
        steps.triggered_nudges = [](const ForegroundContext&, double) { throw std::runtime_error("boom"); };
    });
    clock.advance(10);
    monitor->run_iteration(monotonic_now());
    EXPECT_TRUE(logged.has("Monitor tick error: boom"));
    monitor->install_steps([](TickHost&, TickSteps& steps) {
        steps.self_care = [](const ForegroundContext&, double) { throw std::runtime_error("sore"); };
        steps.triggered_nudges = nullptr;
    });
    tick();
    tick();
    EXPECT_TRUE(logged.has("self-care check failed: sore"));
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 10);  // a guarded step does not end the tick
}

TEST_F(Monitor, SensitiveWindowStopsBeforeCountingAndJournal) {
    make(true);
    set_mission();
    presence->show("Code.exe");
    tick();
    monitor->update_state([](MonitorAppState& s) { s.last_classification = "distracted"; });
    presence->show("chrome.exe", "My Bank - Online Banking");
    tick();
    tick();
    EXPECT_TRUE(monitor->last_was_sensitive());
    EXPECT_EQ(monitor->last_context().app, "chrome.exe");
    EXPECT_EQ(monitor->get_stats().count("chrome.exe"), 0u);
    EXPECT_FALSE(monitor->state().last_classification);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "sensitive_event"), 2);
    for (const auto& line : monitor->context_thread()) EXPECT_EQ(line.find("Bank"), std::string::npos);
    EXPECT_FALSE(logged.has("Bank"));

    settings({{"store_activity_summaries", false}});
    ran.clear();
    tick();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "sensitive_event"), 0);
}

TEST_F(Monitor, TitleAndIdleSettings) {
    make();
    presence->show("Code.exe", "secret plan.txt");
    presence->set_idle(42);
    tick();
    EXPECT_EQ(monitor->last_context().window_title, "secret plan.txt");
    EXPECT_EQ(monitor->last_context().idle_seconds, 42.0);
    EXPECT_DOUBLE_EQ(monitor->last_idle_seconds(), 42);
    settings({{"window_title_tracking_enabled", false}, {"idle_tracking_enabled", false}});
    tick();
    EXPECT_EQ(monitor->last_context().window_title, "");
    EXPECT_EQ(monitor->last_context().idle_seconds, 0.0);
}

TEST_F(Monitor, CallStateAndTimedQuietRunEvenWhilePausedBySettings) {
    make();
    quiet::mute_for(config, quiet::NUDGES, 1);
    settings({{"monitoring_paused", true}});
    presence->set_microphone(true);
    tick();
    EXPECT_TRUE(call_state::is_in_call());
    tick(60);
    EXPECT_FALSE(config.setting("dnd_category_until").contains("nudges"));
    presence->set_microphone(false);
    tick(11);
    EXPECT_TRUE(call_state::is_in_call());  // within the 12 s grace
    tick(5);
    EXPECT_FALSE(call_state::is_in_call());
}

TEST_F(Monitor, SuppressAndUnsuppress) {
    make();
    presence->show("Code.exe");
    tick();
    monitor->suppress();
    EXPECT_FALSE(monitor->last_app());
    tick();
    EXPECT_EQ(presence->foreground_reads(), 1);
    monitor->unsuppress();
    EXPECT_DOUBLE_EQ(monitor->startup_grace_until(), now() + 90);
    tick();
    tick();
    EXPECT_DOUBLE_EQ(monitor->get_stats()["code.exe"], 10);
}

TEST_F(Monitor, SnoozeIntentAndResetThroughTheMonitor) {
    make();
    EXPECT_EQ(monitor->mark_intentional(), 0);  // nothing in front yet
    presence->show("Firefox.exe");
    tick();
    tick();
    monitor->snooze_current_app(5);
    EXPECT_EQ(monitor->mark_intentional(), 15);
    EXPECT_EQ(monitor->mark_intentional(500), 240);
    EXPECT_EQ(monitor->intent_status(), (std::map<std::string, double>{{"firefox.exe", 240 * 60.0}}));
    EXPECT_TRUE(monitor->intent_active("FIREFOX.EXE"));
    EXPECT_DOUBLE_EQ(monitor->intent_limit_bonus("firefox.exe"), 240 * 60.0);

    clock.advance(240 * 60);
    monitor->update_state([](MonitorAppState& s) { s.last_classification = "distracted"; });
    monitor->intent_expire_tick();
    EXPECT_TRUE(monitor->intent_status().empty());
    EXPECT_FALSE(monitor->state().last_classification);

    monitor->reset_current_app();
    const MonitorAppState s = monitor->state();
    EXPECT_DOUBLE_EQ(s.app_timers.at("firefox.exe"), 0);
    EXPECT_DOUBLE_EQ(s.snooze_extra.at("firefox.exe"), 0);

    std::string thread;
    for (const auto& l : monitor->context_thread(300, 14)) thread += l + "\n";
    EXPECT_NE(thread.find("] user snoozed nudges on firefox.exe for 5 min\n"), std::string::npos);
    EXPECT_NE(thread.find("] user said they meant to be in firefox.exe\n"), std::string::npos);
    EXPECT_NE(thread.find("] the hold on firefox.exe ran out\n"), std::string::npos);
}

TEST_F(Monitor, ChurnSignalsOnceAndJournals) {
    make();
    QSignalSpy spy(monitor.get(), &MonitorThread::churn_detected);
    for (int i = 0; i < 7; ++i) {
        presence->show("app" + std::to_string(i) + ".exe");
        tick(60);
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 6);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 8);
    EXPECT_NE(monitor->context_thread().back().find("app6.exe"), std::string::npos);
    bool noted = false;
    for (const auto& l : monitor->context_thread())
        noted |= l.find("churn: 6 apps in 8 min, offered a single-window sprint") != std::string::npos;
    EXPECT_TRUE(noted);
}

TEST_F(Monitor, SituationBundleLeavesOutWhatItCannotRead) {
    make();
    presence->show("Code.exe", "main.cpp");
    tick();
    json s = monitor->gather_situation();
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s["context_thread"].size(), 1u);

    ThrowingProfiles profiles;
    monitor.reset();
    make(true, &profiles);
    ActivityEvent e;
    e.app_name = "code.exe";
    e.classification = "on_task";
    e.window_title = "kept out";
    missions->log_event(e);
    monitor->install_steps([](TickHost&, TickSteps& steps) {
        steps.time_block_status = [] { return json{{"running", true}}; };
        steps.wind_down_status = [] { return json(); };
    });
    s = monitor->gather_situation();
    EXPECT_FALSE(s.contains("profile"));
    EXPECT_FALSE(s.contains("wind_down"));
    EXPECT_EQ(s["memory"], json::array({{{"content", "likes mornings"}, {"confidence", 0.9}, {"status", "active"},
                                         {"type", "habit"}}}));
    EXPECT_EQ(s["recent_activity"],
              json::array({{{"app_name", "code.exe"}, {"classification", "on_task"}, {"notes", ""}}}));
    EXPECT_TRUE(s.contains("today_stats"));
    EXPECT_EQ(s["time_block"]["running"], true);
}

TEST_F(Monitor, ClearUsageStats) {
    make();
    presence->show("Code.exe");
    tick();
    tick();
    monitor->update_state([](MonitorAppState& st) { st.warned_apps = {"code.exe"}; });
    monitor->clear_usage_stats();
    EXPECT_TRUE(monitor->get_stats().empty());
    EXPECT_TRUE(monitor->state().warned_apps.empty());
    EXPECT_TRUE(monitor->stats().get_today().empty());
    EXPECT_EQ(test::read_bytes(stats_path()).toStdString(), "{}");
}

// A damaged interval can neither spin the loop nor overflow its wait: it is
// held to 1 s .. 1 h, and what cannot be read counts as the default 10 s.
TEST_F(Monitor, ExtremeIntervalsAreHeldToTheirRange) {
    const struct {
        json in;
        double out;
    } cases[] = {{1e10, 3600}, {-1e10, 1}, {"NaN", 10}, {1e308, 3600}, {"a string", 10}, {9.5, 9.5}};
    for (const auto& c : cases) {
        settings({{"check_interval_seconds", c.in}});
        make_plain();
        EXPECT_EQ(monitor->interval(), c.out) << c.in.dump();
        EXPECT_EQ(monitor->run_iteration(monotonic_now()), c.out) << c.in.dump();
        monitor.reset();
    }

    settings({{"check_interval_seconds", 1e10}});
    make_plain();
    presence->show("Code.exe");
    // The table above read the foreground too: count from here.
    const int before = presence->foreground_reads();
    monitor->start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (presence->foreground_reads() < before + 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(presence->foreground_reads(), before + 1);
    // Asleep after its first tick, not spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(presence->foreground_reads(), before + 1);
    const auto asked = std::chrono::steady_clock::now();
    monitor->stop(false);
    EXPECT_TRUE(monitor->isFinished());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
}

// The thread itself: an interruptible wait, queued signals, stop and save.
TEST_F(Monitor, ThreadRunsStopsAndHonoursSave) {
    settings({{"check_interval_seconds", 0}});  // clamped to 1 s
    make(true);
    set_mission();
    presence->show("Code.exe");
    // A slow judgement (70 s of model time) must not count as a system sleep.
    monitor->install_steps([this](TickHost& host, TickSteps& steps) {
        steps.drift = [this, &host](const json&, const DailyMission&, double) {
            clock.advance(70);
            host.sink().show_overlay("Back to the report?", "warn", json{{"v", 2}});
        };
    });
    // The signal crosses threads as the window would receive it: queued to
    // this thread, so the list is only ever touched here.
    std::vector<json> overlays;
    QObject receiver;
    QObject::connect(
        monitor.get(), &MonitorThread::show_overlay, &receiver,
        [&](const QString&, const QString&, const json& reason) { overlays.push_back(reason); },
        Qt::QueuedConnection);
    monitor->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlays.size() >= 2; }, 10000));
    EXPECT_EQ(overlays.at(0), (json{{"v", 2}}));
    monitor->stop(false);
    EXPECT_TRUE(monitor->isFinished());
    EXPECT_FALSE(logged.has("gap"));
    EXPECT_GE(monitor->get_stats()["code.exe"], 1.0);
    EXPECT_FALSE(std::filesystem::exists(stats_path()));
    monitor->stop(true);  // after stop(false) nothing writes stats.json
    monitor->clear_usage_stats();  // the wipe empties the live numbers without writing them
    EXPECT_TRUE(monitor->stats().get_today().empty());
    EXPECT_FALSE(std::filesystem::exists(stats_path()));

    monitor.reset();
    settings({{"check_interval_seconds", 60}});
    make();
    presence->show("Code.exe");
    tick(60);
    tick(60);  // a minute on the editor, saved at stop
    monitor->start();
    monitor->stop(true);  // wakes the 60 s wait at once
    EXPECT_TRUE(monitor->isFinished());
    EXPECT_TRUE(std::filesystem::exists(stats_path()));
}

TEST_F(Monitor, OwnRuleStepMatchesBlockedLimitedAndFullScreenOnly) {
    make_plain();
    std::vector<std::string> seen;
    monitor->install_steps([&](TickHost&, TickSteps& steps) {
        steps.blocked_app = [&](const ForegroundContext&, const std::string& app, const std::string& p) {
            seen.push_back("blocked " + app + " " + p);
        };
        steps.limited_app = [&](const ForegroundContext&, const std::string& app, const std::string& p) {
            seen.push_back("limited " + app + " " + p);
        };
    });
    config.set({"apps", "blocked"}, json::array({"Steam"}));
    config.set({"apps", "moderated"}, json::array({"discord.exe"}));
    config.set({"apps", "fullscreen_only"}, json::array({"steam"}));
    presence->show("steamwebhelper.exe", "", /*fullscreen=*/true);
    tick();
    presence->show("steamwebhelper.exe", "", /*fullscreen=*/false);  // exempt: neither rule applies
    tick();
    presence->show("Discord.exe");
    tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"blocked steamwebhelper.exe steam", "limited discord.exe discord"}));
    EXPECT_GE(enforcer->reads, 3);  // the hosts file is reconciled on every tick
}

TEST_F(Monitor, NullEngineNamesAppsForPeople) {
    NullAIEngine engine;
    EXPECT_EQ(engine.fallback_message({{"app", "work_timer.exe"}}, "warn"),
              "You've been on Work Timer for a while. Time to refocus?");
    EXPECT_EQ(engine.fallback_message({{"app", "KeePassXC.exe"}}, "hard_block"),
              privacy::safe_app("KeePassXC.exe", true) + " was closed. Time to get back on track.");
}
