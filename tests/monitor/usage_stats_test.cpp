#include <gtest/gtest.h>

#include <QDate>
#include <filesystem>
#include <limits>

#include "core/clock.h"
#include "core/json.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "monitor/usage_stats.h"

using namespace orvane;

namespace {

struct Stats : ::testing::Test {
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    std::string path = dir.file("stats.json");

    Stats() { clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(12, 0))); }
    static std::string day(int back) {
        return QDate(2026, 3, 2).addDays(-back).toString(Qt::ISODate).toStdString();
    }
    void write(const json& j) { test::write_bytes(path, QByteArray::fromStdString(j.dump())); }
};

}  // namespace

TEST_F(Stats, RecordsAddUpUnderTodayAndSaveAsIndentedAscii) {
    StatsManager s(path);
    s.record("code.exe", 10);
    s.record("code.exe", 10);
    s.record("caf\u00e9.exe", 1.5);
    const auto today = s.get_today();
    ASSERT_EQ(today.size(), 2u);
    EXPECT_EQ(today[0], (std::pair<std::string, double>{"code.exe", 20.0}));
    EXPECT_TRUE(s.get_date(day(1)).empty());

    ASSERT_TRUE(s.save());
    const std::string text = test::read_bytes(path).toStdString();
    EXPECT_EQ(text, "{\n  \"2026-03-02\": {\n    \"code.exe\": 20.0,\n    \"caf\\u00e9.exe\": 1.5\n  }\n}");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    StatsManager again(path);
    EXPECT_EQ(again.get_today(), today);
}

TEST_F(Stats, LoadKeepsTodayAndThirtyDaysBefore) {
    write({{day(31), {{"old.exe", 5}}}, {day(30), {{"kept.exe", 7}}}, {day(0), {{"a.exe", 1}}}});
    StatsManager s(path);
    EXPECT_TRUE(s.get_date(day(31)).empty());
    EXPECT_EQ(s.get_date(day(30)).size(), 1u);
    EXPECT_EQ(s.get_today().size(), 1u);
}

TEST_F(Stats, MalformedFileIsSetAsideAndTheNextSaveWritesFresh) {
    for (const std::string bad : {"not json {", "[1, 2]", "{\"2026-03-02\": 5}"}) {
        test::write_bytes(path, QByteArray::fromStdString(bad));
        StatsManager s(path);
        EXPECT_TRUE(s.get_today().empty()) << bad;
        ASSERT_FALSE(damaged_copies(path).empty());
        EXPECT_EQ(test::read_bytes(damaged_copies(path).back()).toStdString(), bad);  // beside the earlier ones
        EXPECT_FALSE(std::filesystem::exists(path));
        s.record("a.exe", 10);
        ASSERT_TRUE(s.save());
        EXPECT_TRUE(parse_or_discarded(test::read_bytes(path).toStdString()).is_object());
    }
}

TEST_F(Stats, RangesTopAppsAndTotals) {
    json doc = json::object();
    for (int back = 0; back < 9; ++back) doc[day(back)] = {{"d" + std::to_string(back) + ".exe", 60}};
    doc[day(0)]["b.exe"] = 60;  // ties keep today's order
    doc[day(1)]["b.exe"] = 100;
    write(doc);
    StatsManager s(path);
    EXPECT_EQ(s.get_range(1), s.get_today());
    const auto week = s.get_range(7);
    EXPECT_EQ(week.size(), 8u);  // d0..d6 and b.exe
    EXPECT_DOUBLE_EQ(s.total_seconds(7), 7 * 60 + 160);
    const auto top = s.top_apps(7, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].first, "b.exe");
    EXPECT_EQ(top[1].first, "d0.exe");
    EXPECT_EQ(top[2].first, "d1.exe");
}

TEST_F(Stats, SummariesCountListedAppsByPattern) {
    StatsManager s(path);
    EXPECT_EQ(s.build_daily_summary({}, {}), "No usage recorded today.");
    EXPECT_EQ(s.build_weekly_summary({}, {}), "No usage recorded this week.");
    s.record("code.exe", 3725);
    s.record("steam.exe", 1200);
    s.record("Discord.exe", 59);
    // "steam" covers steam.exe; "DISCORD.EXE " covers Discord.exe.
    EXPECT_DOUBLE_EQ(s.focused_seconds_today({"steam"}, {"DISCORD.EXE "}), 3725);
    EXPECT_DOUBLE_EQ(s.distracted_seconds_today({"steam"}, {"DISCORD.EXE "}), 1259);
    EXPECT_EQ(s.build_daily_summary({"steam"}, {"discord"}),
              "Total: 1h 23m  |  Focused: 1h 2m  |  Distracted: 20m\n"
              "code.exe (1h 2m)  \u2022  steam.exe (20m)  \u2022  Discord.exe (0m)");
    EXPECT_EQ(s.build_weekly_summary({"steam"}, {}),
              "This week - Total: 1h 23m, Focused: 1h 3m\n"
              "  \u2022 code.exe: 1h 2m\n  \u2022 steam.exe: 20m\n  \u2022 Discord.exe: 0m");
}

// A count read from a damaged file can be any double: shown held to the
// largest whole number of seconds, never wrapped to a negative one.
TEST_F(Stats, DurationsBeyondAnyWholeNumber) {
    EXPECT_EQ(StatsManager::format_duration(1e300), "2562047788015215h 30m");
    EXPECT_EQ(StatsManager::format_duration(std::numeric_limits<double>::quiet_NaN()), "0m");
    EXPECT_EQ(StatsManager::format_duration(3725), "1h 2m");
}

TEST_F(Stats, ClearEmptiesAndSavesAtOnce) {
    StatsManager s(path);
    s.record("a.exe", 10);
    ASSERT_TRUE(s.save());
    s.clear();
    EXPECT_TRUE(s.get_today().empty());
    EXPECT_EQ(test::read_bytes(path).toStdString(), "{}");
}

TEST_F(Stats, FailedSaveKeepsTheMapAndSaysWhy) {
    test::write_bytes(dir.file("plain"), "x");  // a file where the folder should be
    StatsManager s(dir.file("plain/stats.json"));
    s.record("a.exe", 10);
    std::string why;
    EXPECT_FALSE(s.save(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(s.get_today().size(), 1u);
}
