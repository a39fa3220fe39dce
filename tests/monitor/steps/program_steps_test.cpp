#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/config_manager.h"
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

    // The slot lists name every slot (all of them are std::function), so an
    // added slot cannot slip past this test.
    std::set<std::string> tick_slots, hooks;
    for_each_tick_slot(TickSteps{}, [&](std::string_view name, bool) { tick_slots.emplace(name); });
    drift::for_each_hook(drift::DriftHooks{}, [&](std::string_view name, bool) { hooks.emplace(name); });
    EXPECT_EQ(tick_slots.size(), sizeof(TickSteps) / sizeof(std::function<void()>));
    EXPECT_EQ(hooks.size(), sizeof(drift::DriftHooks) / sizeof(std::function<void()>));

    EXPECT_EQ(program.empty_slots, monitor_steps::awaiting_slots())
        << "a slot the program needs is empty, or a filled slot is still listed as awaiting";
    for (const auto& name : {"reconcile_sites", "match_rules", "log_sensitive_event", "blocked_app", "limited_app",
                             "drift", "drift.classify", "drift.block_decision", "drift.goal_work",
                             "drift.busy_waiting", "drift.productive", "self_care", "drift.calm_down",
                             "drift.extension_offer", "drift.site_notice", "drift.celebrate_focus",
                             "drift.late_day_offer", "drift.idle_return", "drift.stuck_view"})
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
