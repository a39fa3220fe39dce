// The handlers' sources in a real main window: the anywhere tools the
// start-up installs as the window's members, the window's own change
// dispatcher (both companion changes really land), dictation's handles on
// the window, and the monitor's holds handed over by the start-up.
#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "dev_outlets_rig.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/anywhere/dictation/window_handles.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;

struct Window : ::testing::Test {
    TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::unique_ptr<gui::dashboard::Dashboard> window =
        std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    OutletRecorder rec;
};

TEST_F(Window, ThePreviewsReachTheWindowsToolsAndItsDispatcher) {
    std::vector<std::string> called;
    auto* members = gui::anywhere_flows::WindowMembers::of(window.get());
    members->_show_quick_add = [&] { called.push_back("quick add"); };
    members->_show_clipboard = [&] { called.push_back("clipboard"); };
    SurfacePreviews previews(window->ui(), preview_sources(*window), rec.outlets());
    previews.preview_quick_add();
    previews.preview_clipboard();
    previews.preview_text_transform();  // not installed: nothing
    // A member filled after the section was made is still found at the press.
    members->_show_text_transform = [&] { called.push_back("transform"); };
    previews.preview_text_transform();
    EXPECT_EQ(called, (std::vector<std::string>{"quick add", "clipboard", "transform"}));

    previews.test_companion_changes();
    EXPECT_EQ(rec.last().text, "Companion test applied: accent \u2192 rose, focus nudges quiet 5 min.");
    EXPECT_EQ(settings::ui_palette.get(config), "rose");
}

TEST_F(Window, TheBenchReachesDictationsHandlesAndTheReadoutsTheHolds) {
    int toggles = 0;
    gui::dictation::DictationHandles::of(window.get())->toggle = [&] { ++toggles; };
    DictationBench bench(window->ui(), dictation_sources(*window), rec.outlets());
    bench.toggle_dictation();
    EXPECT_EQ(toggles, 1);
    // No gesture bound: dictation anywhere is off.
    bench.dictation_gesture_readout();
    EXPECT_EQ(rec.last().text,
              "Dictation anywhere is switched off, so the key is not bound. Turn it on in Settings, Voice input.");
    EXPECT_TRUE(rec.last().error);

    EXPECT_EQ(drift_holds_of(*window), nullptr);
    MonitorReadouts bare(window->ui(), monitor_sources(*window, drift_holds_of(*window)), rec.outlets());
    bare.busy_status();
    EXPECT_EQ(rec.last().text, "Busy-wait OFF \u2014 no build/download detected right now.");
    bare.dump_context_thread();
    EXPECT_EQ(rec.last().text, "Monitor not running.");
    bare.mcp_selftest();
    EXPECT_EQ(rec.last().text, "Hooks not wired (running headless?).");

    auto holds = std::make_shared<drift_holds::DriftHolds>(drift_holds::HoldSources{});
    set_drift_holds(*window, holds);
    EXPECT_EQ(drift_holds_of(*window), holds);
    MonitorReadouts wired(window->ui(), monitor_sources(*window, drift_holds_of(*window)), rec.outlets());
    wired.roadmap_focus_tokens();
    EXPECT_EQ(rec.last().text, "No goal focus words yet. Add a goal, or a step to one, on the Calendar.");
}

}  // namespace
}  // namespace orvane::test
