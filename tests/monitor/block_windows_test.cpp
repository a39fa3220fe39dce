#include <gtest/gtest.h>

#include "monitor/block_windows.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::block_windows;
using orvane::test::monday_at;

namespace {
std::string iso(int day_offset) {
    return QDate(2026, 12, 14).addDays(day_offset).toString(Qt::ISODate).toStdString();
}
}  // namespace

TEST(BlockWindows, OpenAtTheRightHours) {
    const json overnight = {{"enabled", true}, {"start", "22:00"}, {"end", "02:00"}};
    const json to_midnight = {{"enabled", true}, {"start", "22:00"}, {"end", "00:00"}};
    const json mondays = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", {" Monday", "junk"}}};
    const json friday_night = {{"enabled", true}, {"start", "22:00"}, {"end", "02:00"}, {"days", {"friday"}}};
    const json pinned_gone = {{"enabled", true}, {"start", "10:00"}, {"end", "14:00"}, {"on", iso(-2)}};
    const json pinned_night = {{"enabled", true}, {"start", "22:00"}, {"end", "02:00"}, {"on", iso(-1)}};
    const json not_a_time = {{"enabled", true}, {"start", "9"}, {"end", "17:00"}};
    const json to_24 = {{"enabled", true}, {"start", "20:00"}, {"end", "24:00"}};
    const struct { const json& win; QDateTime at; bool open; } cases[] = {
        {overnight, monday_at(23, 30), true},   {overnight, monday_at(1, 0), true},
        {overnight, monday_at(12, 0), false},   {overnight, monday_at(2, 0), false},
        {to_midnight, monday_at(23, 59), true}, {to_midnight, monday_at(1, 0), false},
        {to_midnight, monday_at(21, 59), false},
        {mondays, monday_at(9, 0), true},       {mondays, monday_at(16, 59), true},
        {mondays, monday_at(17, 0), false},     {mondays, monday_at(10, 0, 1), false},
        {friday_night, monday_at(22, 0, 4), true},   // Friday 22:00
        {friday_night, monday_at(1, 59, 5), true},   // Saturday before 02:00
        {friday_night, monday_at(1, 0, 4), false},   // Friday 01:00 belongs to Thursday night
        {friday_night, monday_at(23, 0, 5), false},
        {pinned_gone, monday_at(11, 0), false},
        {pinned_night, monday_at(1, 59), true},      {pinned_night, monday_at(2, 0), false},
        {not_a_time, monday_at(3, 0), true},
        {to_24, monday_at(23, 59), true},       {to_24, monday_at(19, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_is_open(c.win, c.at), c.open) << c.win.dump() << " at " << c.at.toString().toStdString();
}

TEST(BlockWindows, MalformedOrSwitchedOffMeansAlwaysInForce) {
    for (const json& w : {json{{"enabled", false}, {"start", "10:00"}, {"end", "11:00"}}, json::object(), json(),
                          json::array({1, 2}), json{{"enabled", true}, {"start", "25:00"}, {"end", "11:00"}},
                          json{{"enabled", true}, {"start", 10}, {"end", "11:00"}},
                          json{{"enabled", true}, {"start", "10:00"}, {"end", "10:00"}}}) {
        EXPECT_TRUE(window_is_open(w, monday_at(3, 0))) << w.dump();
        EXPECT_EQ(describe(w, false, monday_at(3, 0)), "") << w.dump();
        EXPECT_FALSE(is_expired(w, monday_at(3, 0))) << w.dump();
    }
    // A missing end reads as midnight in the in-force test: 10:00 to midnight.
    const json no_end = {{"enabled", true}, {"start", "10:00"}};
    EXPECT_TRUE(window_is_open(no_end, monday_at(23, 0)));
    EXPECT_FALSE(window_is_open(no_end, monday_at(9, 0)));
}

TEST(BlockWindows, ExpiryOfDatedWindows) {
    const json gone = {{"enabled", true}, {"start", "10:00"}, {"end", "14:00"}, {"on", iso(-2)}};
    const json night = {{"enabled", true}, {"start", "22:00"}, {"end", "02:00"}, {"on", iso(-1)}};
    const json today = {{"enabled", true}, {"start", "10:00"}, {"end", "14:00"}, {"on", iso(0)}};
    EXPECT_TRUE(is_expired(gone, monday_at(9, 0)));
    EXPECT_FALSE(is_expired(night, monday_at(1, 59)));
    EXPECT_TRUE(is_expired(night, monday_at(2, 0)));
    EXPECT_FALSE(is_expired(today, monday_at(23, 0)));
    EXPECT_FALSE(is_expired(json{{"enabled", true}, {"on", "2026-02-30"}}, monday_at(9, 0)));
}

TEST(BlockWindows, DescribeInBothClockForms) {
    const auto w = [](const char* s, const char* e) { return json{{"enabled", true}, {"start", s}, {"end", e}}; };
    auto on = [&](json x, const std::string& d) { x["on"] = d; return x; };
    auto days = [&](json x, json d) { x["days"] = std::move(d); return x; };
    const QDateTime now = monday_at(1, 0);
    const struct { json win; const char* h24; const char* h12; } cases[] = {
        {on(w("10:00", "14:00"), iso(0)), "10:00 to 14:00 today", "10:00 AM to 2:00 PM today"},
        {on(w("08:00", "08:00"), iso(1)), "all day tomorrow", "all day tomorrow"},
        {on(w("22:00", "02:00"), iso(0)), "22:00 tonight to 02:00", "10:00 PM tonight to 2:00 AM"},
        {on(w("22:00", "02:00"), iso(1)), "22:00 tomorrow night to 02:00", "10:00 PM tomorrow night to 2:00 AM"},
        {on(w("22:00", "02:00"), iso(3)), "22:00 on 2026-12-17 to 02:00 the next morning",
         "10:00 PM on December 17 to 2:00 AM the next morning"},
        {on(w("09:00", "17:00"), iso(3)), "09:00 to 17:00 on 2026-12-17", "9:00 AM to 5:00 PM on December 17"},
        {on(w("10:00", "14:00"), iso(-2)), "finished, it ran on 2026-12-12", "finished, it ran on December 12"},
        {on(w("22:00", "02:00"), iso(-1)), "until 02:00 this morning", "until 2:00 AM this morning"},
        {days(w("09:00", "17:00"), {"monday"}), "09:00 to 17:00 on Mondays", "9:00 AM to 5:00 PM on Mondays"},
        {days(w("09:00", "09:00"), {"monday", "friday"}), "on Monday, Friday", "on Monday, Friday"},
        {days(w("00:00", "24:00"), {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}),
         "00:00 to 24:00 every day", "every day"},
        {w("10:00", "14:00"), "10:00 to 14:00", "10:00 AM to 2:00 PM"},
        {w("12:30", "00:00"), "12:30 to 00:00", "12:30 PM to 12:00 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(c.win, false, now), c.h24) << c.win.dump();
        EXPECT_EQ(describe(c.win, true, now), c.h12) << c.win.dump();
    }
}

TEST(BlockWindows, OnlyLeavesWholeDaysAlone) {
    EXPECT_EQ(only("10:00 AM to 2:00 PM today"), "only 10:00 AM to 2:00 PM today");
    EXPECT_EQ(only(" all day tomorrow "), "all day tomorrow");
    EXPECT_EQ(only("every day"), "every day");
    EXPECT_EQ(only("on Mondays"), "on Mondays");
    EXPECT_EQ(only("09:00 to 17:00 every day"), "only 09:00 to 17:00 every day");
    EXPECT_EQ(only(""), "");
}
