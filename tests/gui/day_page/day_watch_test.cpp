// The day watch with the date, the idle time and the clock in the test's
// hands: when a waiting morning arrives, when it waits for the window, and
// what never counts as the person coming back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gui/day/day_watch/day_watch.h"

namespace orvane::gui::day_watch {
namespace {

struct Rig {
    std::string today = "2025-01-07";
    double idle = 2;
    double clock = 1'000'000;
    bool needs = true;
    bool fail_needs = false;
    bool arrive_opens = true;
    bool arrive_throws = false;
    bool window_opens = true;
    std::vector<std::pair<std::string, bool>> arrivals;
    std::vector<std::pair<std::string, bool>> openings;
    std::vector<std::string> new_days;
    std::function<void()> during_arrival;
    std::unique_ptr<DayWatch> watch;

    Rig() {
        Callbacks cb;
        cb.needs_starting = [this] {
            if (fail_needs) throw std::runtime_error("no reading");
            return needs;
        };
        cb.arrive = [this](const std::string& day, bool forced) {
            arrivals.emplace_back(day, forced);
            if (during_arrival) during_arrival();
            if (arrive_throws) throw std::runtime_error("no page");
            return arrive_opens;
        };
        cb.open_in_window = [this](const std::string& day, bool forced) {
            openings.emplace_back(day, forced);
            return window_opens;
        };
        cb.new_day = [this](const std::string& day) { new_days.push_back(day); };
        cb.today = [this] { return today; };
        cb.idle = [this] { return idle; };
        cb.clock = [this] { return clock; };
        watch = std::make_unique<DayWatch>(std::move(cb));
        // The start dealt with yesterday's morning.
        watch->morning_waits(false);
    }
    // One look of the timer, `seconds` after the last, with this idle reading.
    void look(double seconds, double idle_now) {
        clock += seconds;
        idle = idle_now;
        watch->tick();
    }
    // Awake past midnight: the new date is seen at an ordinary look.
    void midnight_awake(double idle_now) {
        today = "2025-01-08";
        look(20, idle_now);
    }
};

TEST(DayWatch, AnOvernightSleepArrivesAtTheFirstTickAfterWaking) {
    Rig r;
    r.today = "2025-01-08";
    r.look(8 * 3600, 5);  // the machine slept; the key press woke it
    ASSERT_EQ(r.arrivals.size(), 1u);
    EXPECT_EQ(r.arrivals[0], std::make_pair(std::string("2025-01-08"), false));
    EXPECT_EQ(r.new_days, std::vector<std::string>{"2025-01-08"});
    EXPECT_TRUE(r.watch->waiting_day().empty()) << "the page opened, so the morning is delivered";
    EXPECT_EQ(r.watch->arrived_day(), "2025-01-08");
    // It arrives once a day.
    r.look(8 * 3600, 1);
    EXPECT_EQ(r.arrivals.size(), 1u);
}

TEST(DayWatch, WhatCountsAsComingBack) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> looks;  // (seconds since the last look, idle)
        bool arrives;
    } cases[] = {
        {"ten minutes idle is not away", {{20, 300}, {20, 600}, {20, 1}}, false},
        {"fifteen minutes idle, then a key press: back at the next look", {{20, 600}, {20, 900}, {20, 3}}, true},
        {"back only with input within a minute", {{20, 950}, {20, 61}}, false},
        {"a brief sleep is no absence", {{600, 2}}, false},
        {"the wall clock stepping back an hour marks nobody away", {{-3600, 2}, {20, 2}}, false},
        {"idle falling to 0 after a day without input stays away",
         {{20, 86000}, {20, 86330}, {20, 0}, {20, 0}, {20, 0}},
         false},
        {"... until a non-zero reading", {{20, 86000}, {20, 86330}, {20, 0}, {20, 4}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.midnight_awake(2);  // the new date waits; the person was here all along
        ASSERT_EQ(r.watch->waiting_day(), "2025-01-08");
        ASSERT_TRUE(r.arrivals.empty());
        for (const auto& [seconds, idle] : c.looks) r.look(seconds, idle);
        EXPECT_EQ(r.arrivals.size(), c.arrives ? 1u : 0u);
    }
}

TEST(DayWatch, TheBusyGuardKeepsTheShowHookOutOfAnArrival) {
    Rig r;
    r.midnight_awake(2);
    bool shown = true;
    // Showing the window during the arrival asks the watch again.
    r.during_arrival = [&] { shown = r.watch->window_shown(); };
    r.look(20, 1000);
    r.look(20, 1);
    ASSERT_EQ(r.arrivals.size(), 1u);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(r.openings.empty());
    EXPECT_FALSE(r.watch->busy());
}

TEST(DayWatch, ADayThatNoLongerNeedsStartingDropsTheWait) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the reading fails" : "a task came from the phone");
        Rig r;
        r.midnight_awake(2);
        r.needs = false;
        r.fail_needs = fails;
        r.look(20, 1000);
        r.look(20, 1);
        EXPECT_TRUE(r.arrivals.empty());
        EXPECT_TRUE(r.watch->waiting_day().empty());
        EXPECT_FALSE(r.watch->window_shown());
        EXPECT_TRUE(r.openings.empty());
    }
}

TEST(DayWatch, AFailingArrivalCountsAsArrivedAndTheWindowCanStillOpenThePage) {
    Rig r;
    r.midnight_awake(2);
    r.arrive_throws = true;
    r.look(20, 1000);
    r.look(20, 1);
    ASSERT_EQ(r.arrivals.size(), 1u);
    EXPECT_EQ(r.watch->arrived_day(), "2025-01-08");
    EXPECT_EQ(r.watch->waiting_day(), "2025-01-08");
    EXPECT_FALSE(r.watch->busy());
    // Not retried that day ...
    r.look(20, 1000);
    r.look(20, 1);
    EXPECT_EQ(r.arrivals.size(), 1u);
    // ... but the window shown opens the page.
    EXPECT_TRUE(r.watch->window_shown());
    ASSERT_EQ(r.openings.size(), 1u);
    EXPECT_TRUE(r.watch->waiting_day().empty());
}

TEST(DayWatch, AMorningThatArrivedWhileHiddenOpensWithTheWindow) {
    Rig r;
    r.arrive_opens = false;  // hello or tray mode: the page waits
    r.midnight_awake(2);
    r.look(20, 1000);
    r.look(20, 1);
    ASSERT_EQ(r.arrivals.size(), 1u);
    EXPECT_EQ(r.watch->waiting_day(), "2025-01-08");
    r.window_opens = false;
    EXPECT_FALSE(r.watch->window_shown());
    r.window_opens = true;
    EXPECT_TRUE(r.watch->window_shown());
    EXPECT_FALSE(r.watch->window_shown()) << "delivered once";
    EXPECT_EQ(r.openings.size(), 2u);
}

TEST(DayWatch, PretendANewDayDeliversOnAStartedDay) {
    Rig r;
    r.needs = false;
    r.watch->pretend_new_day();
    EXPECT_TRUE(r.watch->came_back());
    ASSERT_EQ(r.arrivals.size(), 1u);
    EXPECT_EQ(r.arrivals[0], std::make_pair(std::string("2025-01-07"), true));
    EXPECT_EQ(r.new_days, std::vector<std::string>{"2025-01-07"});
    EXPECT_TRUE(r.watch->forced_day().empty());
}

TEST(DayWatch, BeginDayReportsTheMorning) {
    Rig r;
    r.watch->morning_waits(true);
    EXPECT_EQ(r.watch->waiting_day(), "2025-01-07");
    EXPECT_EQ(r.watch->arrived_day(), "2025-01-07");
    // Arrived already: coming back does not arrive again; the window opens it.
    EXPECT_FALSE(r.watch->came_back());
    EXPECT_TRUE(r.watch->window_shown());
    // An unreadable date sees no new day.
    r.today = "";
    EXPECT_FALSE(r.watch->check_day());
}

}  // namespace
}  // namespace orvane::gui::day_watch
