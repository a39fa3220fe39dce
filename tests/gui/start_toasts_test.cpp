// The toasts a start arms: the welcome back after an unclean run at 3.5 s,
// the low-disk warning at 6.5 s, on a timer the test drives.
#include <gtest/gtest.h>

#include <QMainWindow>

#include "fakes/ui_ports.h"
#include "gui/day/startup_appearance/start_toasts.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::startup_appearance;

TEST(StartToasts, WhatIsArmedAndWhen) {
    struct Case {
        bool unclean, low;
        std::vector<int> delays;
    };
    for (const Case& c : std::vector<Case>{{false, false, {}}, {true, false, {3500}}, {false, true, {6500}}, {true, true, {3500, 6500}}}) {
        QMainWindow window;
        test::FakeUiPorts timers;
        arm_start_toasts(timers, window, {.previous_unclean = c.unclean, .disk_low = c.low});
        EXPECT_EQ(timers.timer_delays(), c.delays);
    }
}

TEST(StartToasts, TheirWordsWhenTheTimersFire) {
    os::fake::ScopedFakePlatform fp;
    fp.fake.system.free_bytes = std::uint64_t{123} * 1048576 + 5000;
    QMainWindow window;
    window.resize(900, 660);
    window.show();
    test::FakeUiPorts timers;
    arm_start_toasts(timers, window, {.previous_unclean = true, .disk_low = true, .data_dir = "/data"});
    ASSERT_EQ(timers.timer_delays().size(), 2u);
    timers.run_one();
    ASSERT_EQ(timers.toasts.size(), 1u);
    EXPECT_EQ(timers.toasts[0],
              (std::pair<std::string, std::string>{
                  "info", "Welcome back. Orvane didn't close cleanly last time, but your data's safe."}));
    EXPECT_EQ(timers.toast_options[0].position, QStringLiteral("top"));
    EXPECT_EQ(low_disk_text(123.4),
              QStringLiteral("Low disk space (123 MB free).  Your data is saved locally. Free up some room so nothing is lost."));
    // Said (a toast or the capsule), with the free space read when it shows.
    fp.fake.system.free_bytes = std::uint64_t{45} * 1048576;
    timers.run_one();
    ASSERT_EQ(timers.said.size(), 1u);
    EXPECT_EQ(timers.said[0].first, low_disk_text(45));
    EXPECT_EQ(timers.said[0].second.kind, QStringLiteral("warning"));
    EXPECT_EQ(timers.said[0].second.position, QStringLiteral("top"));
}

TEST(StartToasts, AWindowGoneBeforeTheTimerIsNoFailure) {
    test::FakeUiPorts timers;
    {
        QMainWindow window;
        arm_start_toasts(timers, window, {.previous_unclean = true, .disk_low = true});
    }
    EXPECT_EQ(timers.run_timers(), 0) << "timers whose window has gone do not run";
}
