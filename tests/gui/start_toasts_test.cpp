// The toasts a start arms: the welcome back after an unclean run at 3.5 s,
// the low-disk warning at 6.5 s, on a timer the test drives.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>

#include "gui/startup_appearance/start_toasts.h"
#include "gui/surfaces/toast.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::startup_appearance;

namespace {

struct ToastTimers {
    std::vector<std::pair<int, std::function<void()>>> armed;
    std::function<void(int, std::function<void()>)> fn() {
        return [this](int ms, std::function<void()> f) { armed.emplace_back(ms, std::move(f)); };
    }
    std::vector<int> delays() const {
        std::vector<int> out;
        for (const auto& a : armed) out.push_back(a.first);
        return out;
    }
};

}  // namespace

TEST(StartToasts, WhatIsArmedAndWhen) {
    struct Case {
        bool unclean, low;
        std::vector<int> delays;
    };
    for (const Case& c : std::vector<Case>{{false, false, {}}, {true, false, {3500}}, {false, true, {6500}}, {true, true, {3500, 6500}}}) {
        QMainWindow window;
        ToastTimers timers;
        arm_start_toasts({.window = &window, .previous_unclean = c.unclean, .disk_low = c.low, .single_shot = timers.fn()});
        EXPECT_EQ(timers.delays(), c.delays);
    }
}

TEST(StartToasts, TheirWordsWhenTheTimersFire) {
    os::fake::ScopedFakePlatform fp;
    fp.fake.system.free_bytes = std::uint64_t{123} * 1048576 + 5000;
    QMainWindow window;
    window.resize(900, 660);
    window.show();
    ToastTimers timers;
    arm_start_toasts({.window = &window, .previous_unclean = true, .disk_low = true, .data_dir = "/data", .single_shot = timers.fn()});
    ASSERT_EQ(timers.armed.size(), 2u);
    timers.armed[0].second();
    auto* toast = gui::surfaces::current_toast(&window);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message_label()->text(),
              QStringLiteral("Welcome back. Orvane didn't close cleanly last time, but your data's safe."));
    EXPECT_EQ(low_disk_text(123.4),
              QStringLiteral("Low disk space (123 MB free).  Your data is saved locally. Free up some room so nothing is lost."));
    timers.armed[1].second();  // shown through say: a toast or the capsule, never a failure
}

TEST(StartToasts, AWindowGoneBeforeTheTimerIsNoFailure) {
    ToastTimers timers;
    {
        QMainWindow window;
        arm_start_toasts({.window = &window, .previous_unclean = true, .disk_low = true, .single_shot = timers.fn()});
    }
    for (auto& [ms, f] : timers.armed) f();
}
