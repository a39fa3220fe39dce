// The notice that a credential is kept in memory for this run only, as the
// start-up arms it over a bare main window on the fake UI ports.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/window/dashboard/dashboard.h"
#include "outreach_wiring.h"

namespace orvane::app {
namespace {

TEST(CredentialNotices, AKeyKeptInMemoryIsSaidOnceOverTheWindow) {
    test::FakeUiPorts ui;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    gui::dashboard::Dashboard window(ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{},
                                     orvane::test::placeholder_pages());
    arm_credential_notices(window);
    EXPECT_EQ(ui.timer_delays(), std::vector<int>{kCredentialStartNoticeMs});

    // A refusal while the window is up is said on the window's own thread.
    warn_kept_in_memory_once(CredentialKind::LocalClientToken);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.said.size(), 1u);
    EXPECT_EQ(ui.said[0].first, gui::kept_in_memory_text(CredentialKind::LocalClientToken));
    EXPECT_EQ(ui.said[0].second.kind, QStringLiteral("warning"));
    EXPECT_EQ(ui.said[0].second.duration_ms, kCredentialNoticeMs);

    // The start's look at what was refused before the window says nothing
    // the person was already told.
    ui.run_timers();
    warn_kept_in_memory_once(CredentialKind::LocalClientToken);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.said.size(), 1u);
}

}  // namespace
}  // namespace orvane::app
