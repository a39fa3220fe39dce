#include "ai/usage_ledger.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <ctime>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"

namespace usage = orvane::ai::usage_stats;
using orvane::json;
using orvane::ManualClock;
using orvane::ScopedClock;

namespace {

struct LedgerTest : ::testing::Test {
    orvane::test::TempDir dir;
    std::string file = dir.file("usage_stats.json");
    ManualClock clock;
    ScopedClock scoped{clock};

    LedgerTest() {
        clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    }
    json on_disk() const { return orvane::parse_or_discarded(orvane::test::read_bytes(file).toStdString()); }
    static json use(long long in, long long out, long long read = 0, long long create = 0) {
        return json{{"input_tokens", in},
                    {"output_tokens", out},
                    {"cache_read_input_tokens", read},
                    {"cache_creation_input_tokens", create}};
    }
};

TEST(UsageCost, PriceTable) {
    struct Case {
        usage::UsageRow row;
        double dollars;
    } cases[] = {
        {{"claude-sonnet-5-5", 1000, 500, 2000, 100}, 0.00745},
        {{"claude-haiku-5-5", 1'000'000, 0, 0, 0}, 0.10},
        {{"claude-haiku-5-5", 0, 1'000'000, 0, 0}, 0.50},
        // Any other model is priced by the _default row, cache reads at 0.1.
        {{"claude-future-9", 1'000'000, 0, 0, 0}, 3.0},
        {{"claude-future-9", 0, 1'000'000, 0, 0}, 15.0},
        {{"claude-future-9", 0, 0, 1'000'000, 0}, 0.3},
        {{"claude-future-9", 0, 0, 0, 1'000'000}, 3.75},
        {{"", 1'000'000, 0, 0, 0}, 3.0},
        {{"claude-sonnet-5-5", 0, 0, 0, 0}, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(usage::estimate_cost(c.row), c.dollars, 1e-12) << c.row.model;
}

TEST_F(LedgerTest, ZeroUsageAndMissingPartsAddNothing) {
    usage::record_usage(file, "claude-haiku-5-5", use(0, 0));
    usage::record_usage(file, "claude-haiku-5-5", json{{"input_tokens", nullptr}});
    usage::record_usage(file, "", use(5, 5));
    usage::record_usage(file, "claude-haiku-5-5", nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_TRUE(usage::current_month_summary(file).by_model.empty());
}

TEST_F(LedgerTest, RecordsByMonthAndModelAndTheDailyCost) {
    usage::record_usage(file, "claude-sonnet-5-5", use(1000, 500, 2000, 100));
    usage::record_usage(file, "claude-sonnet-5-5", use(1000, 500, 2000, 100));
    usage::record_usage(file, "claude-haiku-5-5", json{{"input_tokens", 10}, {"output_tokens", 2}});

    const json disk = on_disk();
    const json& sonnet = disk["by_month"]["2026-12"]["claude-sonnet-5-5"];
    EXPECT_EQ(sonnet, (json{{"calls", 2},
                            {"input_tokens", 2000},
                            {"output_tokens", 1000},
                            {"cache_read_tokens", 4000},
                            {"cache_creation_tokens", 200}}));
    EXPECT_EQ(disk["_version"], 1);
    EXPECT_NEAR(disk["daily"]["2026-12-14"].get<double>(), 2 * 0.00745 + 10 * 0.1e-6 + 2 * 0.5e-6, 1e-12);

    const auto s = usage::current_month_summary(file);
    EXPECT_EQ(s.month, "2026-12");
    ASSERT_EQ(s.by_model.size(), 2u);
    EXPECT_EQ(s.by_model.at("claude-sonnet-5-5").calls, 2);
    EXPECT_NEAR(s.by_model.at("claude-sonnet-5-5").cost_usd, 0.0149, 1e-12);
    EXPECT_NEAR(s.total_cost_usd, 0.0149 + 0.000002, 1e-12);

    // Written with an indent of 2, keys in the file's order.
    const std::string text = orvane::test::read_bytes(file).toStdString();
    EXPECT_EQ(text.rfind("{\n  \"by_month\": {\n    \"2026-12\": {\n      \"claude-sonnet-5-5\": {\n        \"calls\"", 0),
              0u)
        << text;
}

TEST_F(LedgerTest, ConcurrentRecordsAddUpExactly) {
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < kEach; ++i) usage::record_usage(file, "claude-haiku-5-5", use(3, 1, 0, 0));
        });
    for (auto& t : threads) t.join();
    const auto s = usage::current_month_summary(file);
    const auto& h = s.by_model.at("claude-haiku-5-5");
    EXPECT_EQ(h.calls, kThreads * kEach);
    EXPECT_EQ(h.input_tokens, 3 * kThreads * kEach);
    EXPECT_EQ(h.output_tokens, kThreads * kEach);
}

TEST_F(LedgerTest, TheNinetyFirstDayKeepsTheLatestSixty) {
    const QDate first(2026, 1, 1);
    for (int d = 0; d < 91; ++d) {
        clock.set_local(QDateTime(first.addDays(d), QTime(12, 0)));
        usage::record_usage(file, "claude-haiku-5-5", use(1000, 0));
    }
    const json daily = on_disk()["daily"];
    ASSERT_EQ(daily.size(), 60u);
    EXPECT_TRUE(daily.contains(first.addDays(90).toString(Qt::ISODate).toStdString()));
    EXPECT_TRUE(daily.contains(first.addDays(31).toString(Qt::ISODate).toStdString()));
    EXPECT_FALSE(daily.contains(first.addDays(30).toString(Qt::ISODate).toStdString()));
    // Months are never pruned.
    EXPECT_EQ(on_disk()["by_month"].size(), 4u);
}

TEST_F(LedgerTest, DailyCostsOnAnEmptyLedger) {
    const auto days = usage::daily_costs(file, 30);
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.back().first, "2026-12-14");
    EXPECT_EQ(days.front().first, "2026-11-15");
    for (const auto& [d, cost] : days) EXPECT_EQ(cost, 0.0) << d;
    EXPECT_TRUE(usage::daily_costs(file, 0).empty());
}

TEST_F(LedgerTest, DailyCostsStepByCalendarDaysAcrossADaylightSavingChange) {
    orvane::test::ScopedEnv tz("TZ", std::string("Europe/Berlin"));
    ::tzset();
    // Half past midnight after the night the clocks went forward: going back
    // in steps of 24 hours would skip 29 March.
    clock.set_local(QDateTime(QDate(2026, 3, 30), QTime(0, 30)));
    usage::record_usage(file, "claude-haiku-5-5", use(1'000'000, 0));
    const auto days = usage::daily_costs(file, 4);
    std::vector<std::string> dates;
    for (const auto& d : days) dates.push_back(d.first);
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-03-27", "2026-03-28", "2026-03-29", "2026-03-30"}));
    EXPECT_NEAR(days.back().second, 0.1, 1e-12);
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(LedgerTest, AnUnreadableFileIsSetAsideAndTheLedgerStartsFresh) {
    orvane::test::write_bytes(file, "{ not json");
    orvane::test::LogCapture log;
    usage::record_usage(file, "claude-haiku-5-5", use(100, 10));
    EXPECT_EQ(orvane::test::read_bytes(file + ".bad").toStdString(), "{ not json");
    EXPECT_EQ(log.warnings("set aside"), 1);
    EXPECT_EQ(log.infos("usage_stats: load failed (not valid JSON) - starting fresh"), 1);
    const json disk = on_disk();
    EXPECT_EQ(disk["by_month"]["2026-12"].size(), 1u);
    EXPECT_EQ(disk["by_month"]["2026-12"]["claude-haiku-5-5"]["calls"], 1);
}

TEST_F(LedgerTest, AFileWithoutItsKeysGetsThem) {
    orvane::test::write_bytes(file, "{\"by_month\": {\"2026-11\": {\"m\": {\"calls\": 4}}}}");
    usage::record_usage(file, "claude-haiku-5-5", use(1, 1));
    const json disk = on_disk();
    EXPECT_EQ(disk["by_month"]["2026-11"]["m"]["calls"], 4);
    EXPECT_TRUE(disk["daily"].is_object());
    EXPECT_EQ(disk["_version"], 1);
}

TEST_F(LedgerTest, AFailedSaveLosesOnlyThatRequest) {
    usage::record_usage(file, "claude-haiku-5-5", use(1, 1));
    const QByteArray before = orvane::test::read_bytes(file);
    // The file's folder cannot be written: a file stands where the folder should be.
    orvane::test::LogCapture log;
    usage::record_usage(file + "/inside.json", "claude-haiku-5-5", use(1, 1));
    EXPECT_EQ(log.infos("usage_stats: save failed"), 1);
    EXPECT_EQ(orvane::test::read_bytes(file), before);
}

}  // namespace
