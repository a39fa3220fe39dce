// The companion's days and hours: the two ways days are stored (names from
// Settings, numbers from the first-run setup), clock texts, hours that run
// past midnight, and when the end-of-day reflection is due.
#include <gtest/gtest.h>

#include "core/companion_schedule.h"

namespace orvane {
namespace {

namespace cs = companion_schedule;

int hm(int h, int m) { return h * 60 + m; }

TEST(CompanionSchedule, DayNumbers) {
    struct Case {
        const char* name;
        json days;
        std::optional<std::vector<int>> want;
    };
    const Case cases[] = {
        {"numbers from setup", json::array({0, 1, 2, 3, 4}), std::vector<int>{0, 1, 2, 3, 4}},
        {"names from Settings", json::array({"monday", "tuesday", "wednesday", "thursday", "friday"}),
         std::vector<int>{0, 1, 2, 3, 4}},
        {"short and mixed case", json::array({"FRIDAY", "Mon", " wed "}), std::vector<int>{0, 2, 4}},
        {"a prefix of three or more letters", json::array({"thurs", "sat"}), std::vector<int>{3, 5}},
        {"two letters is no day", json::array({"tu"}), std::vector<int>{}},
        {"a switch, a number and a digit text out of range", json::array({true, 7, "8"}), std::vector<int>{}},
        {"mixed forms, repeats and order", json::array({6, "sunday", "1", 1, "mo"}), std::vector<int>{1, 6}},
        {"a negative number, a fraction and a record", json::array({-1, 2.5, json::object()}), std::vector<int>{}},
        {"no list at all", nullptr, std::nullopt},
        {"a text instead of a list", "monday", std::nullopt},
        {"an empty list", json::array(), std::vector<int>{}},
    };
    for (const Case& c : cases) EXPECT_EQ(cs::day_numbers(c.days), c.want) << c.name;
}

TEST(CompanionSchedule, ActiveDayNamesAndBoxes) {
    EXPECT_TRUE(cs::active_day(nullptr, 6)) << "no list: every day";
    EXPECT_FALSE(cs::active_day(json::array(), 0)) << "an empty list: never";
    EXPECT_TRUE(cs::active_day(json::array({"sat"}), 5));
    EXPECT_FALSE(cs::active_day(json::array({"sat"}), 4));
    EXPECT_EQ(cs::day_names(json::array({4, "mon"})), (std::vector<std::string>{"monday", "friday"}));
    EXPECT_EQ(cs::names_or_all(nullptr).size(), 7u);
    EXPECT_TRUE(cs::names_or_all(json::array()).empty());
}

TEST(CompanionSchedule, ClockMinutes) {
    struct Case {
        json text;
        const char* fallback;
        std::optional<int> want;
    };
    const Case cases[] = {
        {"9:05", "09:00", 545},       {"24:00", "09:00", 540},     {"09:00:30", "21:00", 540},
        {"12:60", "21:00", hm(21, 0)}, {"", "21:00", hm(21, 0)},    {nullptr, "18:30", hm(18, 30)},
        {"noon", "nine", std::nullopt}, {" 7 : 15 ", "09:00", hm(7, 15)}, {"-1:00", "09:00", 540},
    };
    for (const Case& c : cases) EXPECT_EQ(cs::clock_minutes(c.text, c.fallback), c.want) << c.text.dump();
}

TEST(CompanionSchedule, HoursPastMidnight) {
    EXPECT_TRUE(cs::within_hours(hm(23, 30), hm(22, 0), hm(2, 0)));
    EXPECT_TRUE(cs::within_hours(hm(1, 30), hm(22, 0), hm(2, 0)));
    EXPECT_FALSE(cs::within_hours(hm(3, 0), hm(22, 0), hm(2, 0)));
    EXPECT_TRUE(cs::within_hours(hm(9, 0), hm(9, 0), hm(21, 0))) << "both ends count";
    EXPECT_TRUE(cs::within_hours(hm(21, 0), hm(9, 0), hm(21, 0)));
    EXPECT_FALSE(cs::within_hours(hm(21, 1), hm(9, 0), hm(21, 0)));
}

TEST(CompanionSchedule, ReflectionDue) {
    struct Case {
        const char* name;
        int target;
        std::optional<int> start, end;
        int now;
        bool want;
    };
    const Case cases[] = {
        {"defaults: at the target", hm(21, 0), hm(9, 0), hm(21, 0), hm(21, 0), true},
        {"defaults: end of the grace", hm(21, 0), hm(9, 0), hm(21, 0), hm(21, 15), true},
        {"defaults: after the grace", hm(21, 0), hm(9, 0), hm(21, 0), hm(21, 16), false},
        {"late target moves to the end", hm(21, 0), hm(9, 0), hm(18, 0), hm(18, 0), true},
        {"late target: grace", hm(21, 0), hm(9, 0), hm(18, 0), hm(18, 15), true},
        {"late target: waits for tomorrow", hm(21, 0), hm(9, 0), hm(18, 0), hm(18, 16), false},
        {"late target: before the end", hm(21, 0), hm(9, 0), hm(18, 0), hm(17, 59), false},
        {"early target moves to the start", hm(7, 0), hm(9, 0), hm(18, 0), hm(9, 0), true},
        {"early target: not before the start", hm(7, 0), hm(9, 0), hm(18, 0), hm(8, 59), false},
        {"early target: all day", hm(7, 0), hm(9, 0), hm(18, 0), hm(18, 15), true},
        {"night hours: at the target", hm(23, 0), hm(22, 0), hm(2, 0), hm(23, 0), true},
        {"night hours: to midnight", hm(23, 0), hm(22, 0), hm(2, 0), hm(23, 59), true},
        {"night hours: not yet", hm(23, 0), hm(22, 0), hm(2, 0), hm(22, 30), false},
        {"night hours: not after midnight", hm(23, 0), hm(22, 0), hm(2, 0), hm(0, 30), false},
        {"no hours: from the target on", hm(20, 0), std::nullopt, hm(18, 0), hm(23, 0), true},
        {"no hours: before the target", hm(20, 0), hm(9, 0), std::nullopt, hm(19, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(cs::reflection_due(c.now, c.target, c.start, c.end), c.want) << c.name;
    EXPECT_EQ(cs::reflection_minute(hm(12, 0), hm(9, 0), hm(18, 0)), hm(12, 0));
    EXPECT_EQ(cs::reflection_minute(hm(12, 0), hm(22, 0), hm(2, 0)), hm(12, 0));
}

}  // namespace
}  // namespace orvane
