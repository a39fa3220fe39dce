#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/config_manager.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"

using namespace orvane;

namespace {

// The monitor over a mission store with the program's own step set.
struct ProgramStepsRig : test::MonitorRig {
    monitor_steps::ProgramSteps program;

    void make() {
        open_missions();
        build(std::make_shared<NullAIEngine>());
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
    }
};

struct ProgramSteps : ::testing::Test, ProgramStepsRig {};

}  // namespace

// The assembled program fills every slot it has a step for; only the slots
// of parts not built yet stay empty, and each of them is on the list that
// says so.
TEST_F(ProgramSteps, EverySlotTheProgramNeedsIsFilled) {
    make();

    // The census reads every slot (all of them are std::function), so an
    // added slot cannot slip past this test.
    wiring::Census tick_slots, hooks;
    tick_slots.read("TickSteps", TickSteps{});
    hooks.read("DriftHooks", drift::DriftHooks{});
    EXPECT_EQ(static_cast<std::size_t>(tick_slots.slot_count()), sizeof(TickSteps) / sizeof(std::function<void()>));
    EXPECT_EQ(static_cast<std::size_t>(hooks.slot_count()), sizeof(drift::DriftHooks) / sizeof(std::function<void()>));

    EXPECT_EQ(program.empty_slots, monitor_steps::awaiting_slots())
        << "a slot the program needs is empty, or a filled slot is still listed as awaiting";
    for (const auto& name : {"TickSteps.match_rules", "TickSteps.log_sensitive_event", "TickSteps.blocked_app",
                             "TickSteps.limited_app", "TickSteps.drift", "TickSteps.self_care",
                             "DriftHooks.classify", "DriftHooks.block_decision", "DriftHooks.goal_work",
                             "DriftHooks.busy_waiting", "DriftHooks.productive", "DriftHooks.calm_down",
                             "DriftHooks.extension_offer", "DriftHooks.site_notice", "DriftHooks.celebrate_focus",
                             "DriftHooks.late_day_offer", "DriftHooks.idle_return", "DriftHooks.stuck_view"})
        EXPECT_EQ(program.empty_slots.count(name), 0u) << name;
}

// A sensitive window leaves the redacted event in today's activity log,
// unless activity summaries are off; its real name and title never do.
TEST(ProgramStepsSensitive, SensitiveWindowLeavesTheRedactedEvent) {
    for (const bool summaries : {true, false}) {
        ProgramStepsRig r;
        r.settings({{"store_activity_summaries", summaries}});
        r.make();
        r.presence->show("chrome.exe", "My Bank - Online Banking");
        r.tick();
        ASSERT_TRUE(r.monitor->last_was_sensitive());
        const auto events = r.missions->today_events();
        if (!summaries) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        const ActivityEvent& e = events[0];
        EXPECT_EQ(e.app_name, "[sensitive app]");
        EXPECT_EQ(e.window_title, "[sensitive content]");
        EXPECT_EQ(e.classification, "sensitive_context");
        EXPECT_DOUBLE_EQ(e.confidence, 1.0);
        EXPECT_EQ(e.notes, "Sensitive activity detected. Monitoring limited.");
        EXPECT_FALSE(e.nudge_sent);
    }
}
