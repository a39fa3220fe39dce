// The previews', readouts' and bench's rows pressed by name in a real
// window's developer section: a bound argument reaches its handler, the
// result dialog is the section's own, and the palette's three readouts
// answer with their toasts.
#include <gtest/gtest.h>

#include <QWidget>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dashboard;
using orvane::gui::dev_tools::DevTools;

namespace {

struct ProbeWindow {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    orvane::test::DeveloperFrame frame;
    orvane::test::FakeUiPorts ui;
    orvane::test::DevResults results{ui};
    std::unique_ptr<Dashboard> window;

    ProbeWindow() {
        settings::dev_mode.set(config, true);
        window = std::make_unique<Dashboard>(ui, frame, &config, false, WindowStores{}, orvane::test::placeholder_pages());
    }
    DevTools& dev() const { return *DevTools::of(*window); }
    // The last toast asked of the window's ports.
    QString toast() const { return ui.toasts.empty() ? QString() : QString::fromStdString(ui.toasts.back().second); }
};

TEST(DevProbeRows, TheRowsReachTheirHandlersThroughTheSection) {
    ProbeWindow w;
    ASSERT_NE(DevTools::of(*w.window), nullptr);
    // Every row of the three areas' families has its handler in this build.
    int rows = 0;
    for (const auto& family : gui::dev_tools::catalogue())
        for (const auto& row : family.rows)
            if (row.handler.rfind("_dev_", 0) == 0 && w.dev().has_handler(row.handler)) ++rows;
    EXPECT_GE(rows, 55);

    ASSERT_TRUE(w.dev().run_handler("_dev_away_status"));
    EXPECT_EQ(w.results.last().title, "Away mode");
    EXPECT_EQ(w.results.last().message, "Away mode is OFF.");
    ASSERT_TRUE(w.dev().run_handler("_dev_mcp_selftest"));
    EXPECT_EQ(w.results.last().message, "Hooks not wired (running headless?).");
    EXPECT_TRUE(w.results.last().error);
    ASSERT_TRUE(w.dev().run_handler("_dev_companion_schedule_today"));
    EXPECT_EQ(w.results.last().title, "Companion schedule today");

    // The bound mode reaches the replay: a tray start in a window with no
    // tray icon would leave no way back, so the window comes back and says so.
    w.window->show();
    ASSERT_TRUE(w.dev().run_handler("_dev_sim_logon_start", json("tray")));
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.toast(), "That's a sign-in that waits in the tray; this window has no tray icon.");

    // The palette's readouts answer with their toasts.
    w.window->show();
    w.window->run_dev_action("_dev_busy_status");
    EXPECT_EQ(w.toast(), "Busy-wait OFF \u2014 no build/download detected right now.");
    w.window->run_dev_action("_dev_roadmap_focus_tokens");
    EXPECT_EQ(w.toast(), "No goal focus words yet. Add a goal, or a step to one, on the Calendar.");
}

}  // namespace
