#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/config_manager.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/gentle_prompts.h"
#include "monitor/steps/program_steps.h"

using namespace orvane;

namespace {

// The monitor with the program's steps and no mission store, so a tick runs
// up to the self-care check and the rules and stops before the judgement.
struct GentlePromptsRig : test::MonitorRig {
    monitor_steps::ProgramSteps program;
    TickHost* host = nullptr;
    std::unique_ptr<QSignalSpy> toasts;
    std::unique_ptr<QSignalSpy> calm;

    GentlePromptsRig() {
        build(std::make_shared<NullAIEngine>());
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([this](TickHost& h, TickSteps& steps) {
            host = &h;
            steps.reconcile_sites = nullptr;
        });
        presence->show("code.exe", "main.cpp");
        toasts = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::self_care_toast);
        calm = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::calm_down_suggestion);
    }
    double counted(const char* kind) const { return program.self_care->counted(kind); }
    // `n` ticks of 10 s at the given idle seconds.
    void ticks(int n, double idle = 0) {
        presence->set_idle(idle);
        for (int i = 0; i < n; ++i) tick(10);
    }
    std::vector<std::pair<std::string, std::string>> toasts_seen() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& args : *toasts)
            out.emplace_back(args.at(0).toString().toStdString(), args.at(1).toString().toStdString());
        return out;
    }
};

}  // namespace

// The posture reminder comes on the 360th 10-second tick, with its words as
// written, and then every 60 minutes of active use again.
TEST(SelfCare, PostureOnThe360thTick) {
    GentlePromptsRig r;
    r.ticks(359);
    EXPECT_EQ(r.toasts->count(), 0);
    r.ticks(1);
    ASSERT_EQ(r.toasts_seen(), (std::vector<std::pair<std::string, std::string>>{
                                   {"posture", "You've been at it a while.  Stand up and stretch for a sec?"}}));
    EXPECT_TRUE(r.logged.has("self-care toast: posture"));
    EXPECT_EQ(r.counted("posture"), 0.0);
    r.ticks(360);
    EXPECT_EQ(r.toasts->count(), 2);
}

// Idle above 60 s starts the posture count over and keeps the others;
// a switched-off kind keeps its count; the master switch freezes them all.
TEST(SelfCare, CountersAcrossIdleSwitchesAndTheMasterSwitch) {
    GentlePromptsRig r;
    r.settings({{"self_care_water_enabled", true}, {"self_care_eyerest_enabled", true}});
    r.ticks(30);
    r.ticks(1, 60);  // exactly 60 s idle still counts
    EXPECT_EQ(r.counted("posture"), 310.0);
    r.ticks(1, 61);
    EXPECT_EQ(r.counted("posture"), 0.0);
    EXPECT_EQ(r.counted("water"), 310.0);
    EXPECT_EQ(r.counted("eyerest"), 310.0);

    r.settings({{"self_care_eyerest_enabled", false}});
    r.ticks(20);
    EXPECT_EQ(r.counted("eyerest"), 310.0);
    EXPECT_EQ(r.counted("water"), 510.0);
    r.settings({{"self_care_eyerest_enabled", true}});
    r.ticks(88);  // 310 + 880 s: the eye break's 20 minutes are not reached yet
    EXPECT_EQ(r.toasts->count(), 0);
    r.ticks(1);
    ASSERT_EQ(r.toasts->count(), 1);
    EXPECT_EQ(r.toasts_seen()[0],
              std::make_pair(std::string("eyerest"),
                             std::string("Eye break: look at something ~20 ft away for 20 seconds.")));

    r.settings({{"self_care_enabled", false}});
    const double posture = r.counted("posture"), water = r.counted("water");
    r.ticks(5);
    r.ticks(1, 500);
    EXPECT_EQ(r.counted("posture"), posture);
    EXPECT_EQ(r.counted("water"), water);
}

// An interval below a minute reads as the kind's default: a 0 would
// remind on every tick.
TEST(SelfCare, IntervalsBelowAMinuteReadAsTheirDefaults) {
    for (const json& stored : {json(0), json(-5), json(0.5)}) {
        GentlePromptsRig r;
        r.settings({{"self_care_water_enabled", true},
                    {"self_care_water_minutes", stored},
                    {"self_care_posture_enabled", false}});
        r.ticks(539);
        EXPECT_EQ(r.toasts->count(), 0) << stored.dump();
        r.ticks(1);
        ASSERT_EQ(r.toasts->count(), 1) << stored.dump();
        EXPECT_EQ(r.toasts_seen()[0].second, "Hydration check: grab some water.");
    }
    GentlePromptsRig r;
    r.settings({{"calm_down_suggestion_threshold_minutes", 0}, {"calm_down_suggestion_cooldown_minutes", 0}});
    EXPECT_EQ(settings::calm_down_suggestion_threshold_minutes.get(r.config), 25);
    EXPECT_EQ(settings::calm_down_suggestion_cooldown_minutes.get(r.config), 0);
}

// A distracted stretch of 25 minutes brings one offer; the next stretch
// within 180 minutes brings none and starts again from 0.  Time away, a
// focused or unclear tick, or a build the person waits on breaks a stretch.
TEST(CalmDown, StretchesAndTheCooldown) {
    struct Case {
        const char* name;
        std::function<void(GentlePromptsRig&, gentle::CalmDown&, bool& busy)> run;
    };
    const json distracted_ctx = {{"app", "chrome.exe"}, {"idle_seconds", 0}};
    auto checks = [&](gentle::CalmDown& c, GentlePromptsRig& r, int n, const char* state = "distracted", double idle = 0) {
        json ctx = distracted_ctx;
        ctx["idle_seconds"] = idle;
        for (int i = 0; i < n; ++i) {
            r.clock.advance(10);
            c.check(ctx, state);
        }
    };
    const std::vector<Case> cases = {
        {"25 minutes, then a second stretch inside the cooldown",
         [&](GentlePromptsRig& r, gentle::CalmDown& c, bool&) {
             checks(c, r, 149);
             EXPECT_EQ(r.calm->count(), 0);
             checks(c, r, 1, "blocked_activity");
             ASSERT_EQ(r.calm->count(), 1);
             EXPECT_EQ(r.calm->last().at(0).toString().toStdString(),
                       "Rough stretch?  You've been pushing against it for a while.  Want to take a breath?");
             EXPECT_TRUE(r.logged.has("calm-down suggestion offered (R22)"));
             checks(c, r, 150, "probably_distracted");
             EXPECT_EQ(r.calm->count(), 1);
             EXPECT_EQ(c.stretch(), 0.0);
             checks(c, r, 10);
             EXPECT_EQ(c.stretch(), 100.0);
             // 180 minutes after the offer a full stretch is offered again.
             r.clock.advance(180 * 60);
             checks(c, r, 140);
             EXPECT_EQ(r.calm->count(), 2);
         }},
        {"idle above 60 s breaks the stretch",
         [&](GentlePromptsRig& r, gentle::CalmDown& c, bool&) {
             checks(c, r, 100);
             checks(c, r, 1, "distracted", 60);
             EXPECT_EQ(c.stretch(), 1010.0);
             checks(c, r, 1, "distracted", 61);
             EXPECT_EQ(c.stretch(), 0.0);
         }},
        {"a focused or unclear tick breaks it",
         [&](GentlePromptsRig& r, gentle::CalmDown& c, bool&) {
             for (const char* state : {"on_task", "unclear"}) {
                 checks(c, r, 100);
                 checks(c, r, 1, state);
                 EXPECT_EQ(c.stretch(), 0.0) << state;
             }
         }},
        {"waiting on a build breaks it",
         [&](GentlePromptsRig& r, gentle::CalmDown& c, bool& busy) {
             checks(c, r, 100);
             busy = true;
             checks(c, r, 1);
             EXPECT_EQ(c.stretch(), 0.0);
             busy = false;
             checks(c, r, 150);
             EXPECT_EQ(r.calm->count(), 1);
         }},
        {"switched off: the stretch keeps its length",
         [&](GentlePromptsRig& r, gentle::CalmDown& c, bool&) {
             checks(c, r, 100);
             r.settings({{"calm_down_suggestion_enabled", false}});
             checks(c, r, 100, "on_task");
             EXPECT_EQ(c.stretch(), 1000.0);
             r.settings({{"calm_down_suggestion_enabled", true}, {"calm_down_enabled", false}});
             checks(c, r, 100);
             EXPECT_EQ(c.stretch(), 1000.0);
             EXPECT_EQ(r.calm->count(), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GentlePromptsRig r;
        bool busy = false;
        gentle::CalmDown calm(*r.host, [&busy] { return busy; });
        c.run(r, calm, busy);
    }
}

// The developer section's previews emit at once from the GUI thread; an
// unknown kind does nothing.
TEST(GentlePrompts, Previews) {
    GentlePromptsRig r;
    r.program.self_care->preview("water");
    r.program.self_care->preview("nap");
    r.program.calm_down->preview();
    EXPECT_EQ(r.toasts_seen(),
              (std::vector<std::pair<std::string, std::string>>{{"water", "Hydration check: grab some water."}}));
    ASSERT_EQ(r.calm->count(), 1);
    EXPECT_EQ(r.calm->last().at(0).toString().toStdString(), gentle::CALM_SUGGESTION_MESSAGE);
    EXPECT_EQ(r.counted("water"), 0.0);
}
