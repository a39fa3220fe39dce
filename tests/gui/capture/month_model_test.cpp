// The month view's arithmetic: local days through the zone the program runs
// in (the TZ tables run once per zone, TZ set before the program starts),
// the six-week grids against Python's calendar, counts, totals and steps.
#include "gui/notes/capture/month_model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cstdlib>
#include <limits>
#include <string>

#include "data/brain_dump_store.h"

namespace orvane::gui::capture {
namespace {

double utc(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch());
}

BrainDumpItem at(double created) {
    BrainDumpItem c;
    c.created_at = created;
    return c;
}

struct ZoneCase {
    const char* what;
    double ts;
    QDate day;
};

// Moments around the clock changes, as UTC stamps, and the local day each
// falls on.  Dividing the seconds by a day would put every one of them on
// the wrong side of midnight.
std::vector<ZoneCase> zone_cases(const std::string& zone) {
    if (zone == "America/New_York")
        return {
            {"23:30 the evening before clocks go forward", utc(2026, 3, 8, 4, 30), QDate(2026, 3, 7)},
            {"23:30 on the day clocks go forward", utc(2026, 3, 9, 3, 30), QDate(2026, 3, 8)},
            {"00:30 on the day clocks go forward", utc(2026, 3, 8, 5, 30), QDate(2026, 3, 8)},
            {"23:30 the evening before clocks go back", utc(2026, 11, 1, 3, 30), QDate(2026, 10, 31)},
            {"23:30 on the day clocks go back", utc(2026, 11, 2, 4, 30), QDate(2026, 11, 1)},
        };
    if (zone == "Europe/Berlin")
        return {
            {"23:30 the evening before clocks go forward", utc(2026, 3, 28, 22, 30), QDate(2026, 3, 28)},
            {"00:30 on the day clocks go forward", utc(2026, 3, 28, 23, 30), QDate(2026, 3, 29)},
            {"23:30 on the day clocks go forward", utc(2026, 3, 29, 21, 30), QDate(2026, 3, 29)},
            {"23:30 the evening before clocks go back", utc(2026, 10, 24, 21, 30), QDate(2026, 10, 24)},
            {"23:30 on the day clocks go back", utc(2026, 10, 25, 22, 30), QDate(2026, 10, 25)},
        };
    return {};
}

TEST(MonthModelZones, ACaptureLateInTheEveningCountsOnItsOwnDay) {
    const char* tz = std::getenv("TZ");
    const auto cases = zone_cases(tz ? tz : "");
    if (cases.empty()) GTEST_SKIP() << "runs under TZ=America/New_York and TZ=Europe/Berlin";
    std::vector<BrainDumpItem> items;
    for (const ZoneCase& c : cases) {
        EXPECT_EQ(local_day(c.ts), c.day) << c.what;
        items.push_back(at(c.ts));
    }
    // The counting pass (which reuses a day's bounds between captures) puts
    // them on the same days, in time order and out of it.
    for (const bool reversed : {false, true}) {
        if (reversed) std::reverse(items.begin(), items.end());
        MonthModel model(2026, 3, items);
        for (const ZoneCase& c : cases) {
            int want = 0;
            for (const ZoneCase& other : cases) want += other.day == c.day;
            EXPECT_EQ(model.count_for(c.day), want) << c.what << (reversed ? " (reversed)" : "");
        }
    }
}

TEST(MonthModel, LocalDayRefusesWhatIsNoTime) {
    EXPECT_FALSE(local_day(0.0).isValid());
    EXPECT_FALSE(local_day(-5.0).isValid());
    EXPECT_FALSE(local_day(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(local_day(1e300).isValid());
    EXPECT_FALSE(local_day(json("1780000000")).isValid());
    EXPECT_FALSE(local_day(json()).isValid());
    EXPECT_TRUE(local_day(json(1'780'000'000.0)).isValid());
    // A capture that cannot be placed is simply not counted.
    MonthModel model(2026, 6, {at(0), at(-1), at(std::numeric_limits<double>::infinity())});
    EXPECT_EQ(model.total(), 0);
}

TEST(MonthModel, EveryGridOf2024To2030MatchesPythonsCalendar) {
    QFile file(QStringLiteral(ORVANE_CAPTURE_GOLDEN "/month_grids.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int months = 0;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 4) continue;
        const QDate first_of = QDate::fromString(f[0] + QStringLiteral("-01"), Qt::ISODate);
        const MonthModel model(first_of.year(), first_of.month());
        const auto weeks = model.weeks();
        ASSERT_EQ(weeks.size(), 6u) << f[0].toStdString();
        EXPECT_EQ(weeks.front().front(), QDate::fromString(f[1], Qt::ISODate)) << f[0].toStdString();
        EXPECT_EQ(weeks.back().back(), QDate::fromString(f[2], Qt::ISODate)) << f[0].toStdString();
        QDate expect = weeks.front().front();
        for (const auto& row : weeks) {
            ASSERT_EQ(row.size(), 7u);
            EXPECT_EQ(row.front().dayOfWeek(), Qt::Sunday);
            for (const QDate& d : row) {
                EXPECT_EQ(d, expect);
                expect = expect.addDays(1);
            }
        }
        ++months;
    }
    EXPECT_EQ(months, 84);
    const auto august = MonthModel(2026, 8).weeks();
    EXPECT_EQ(august.front().front(), QDate(2026, 7, 26));
    EXPECT_EQ(august.back().back(), QDate(2026, 9, 5));
}

double local(int y, int mo, int d, int h = 12) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::LocalTime).toSecsSinceEpoch());
}

TEST(MonthModel, CountsTotalsBusiestDayAndSteps) {
    std::vector<BrainDumpItem> items;
    for (int i = 0; i < 5; ++i) items.push_back(at(local(2026, 8, 3)));
    for (int i = 0; i < 5; ++i) items.push_back(at(local(2026, 8, 17)));
    items.push_back(at(local(2026, 8, 20)));
    items.push_back(at(local(2026, 7, 27)));  // shown in August's first row
    items.push_back(at(local(2026, 9, 2)));   // shown in August's last row
    MonthModel model(2026, 8, items);
    EXPECT_EQ(model.total(), 11);                        // neighbours' days stay out
    EXPECT_EQ(model.count_for(QDate(2026, 7, 27)), 1);   // yet carry their own badge
    EXPECT_EQ(model.count_for(QDate(2026, 9, 2)), 1);
    EXPECT_EQ(model.count_for(QDate()), 0);
    EXPECT_EQ(model.busiest_day(), QDate(2026, 8, 17));  // the later of a tie
    EXPECT_TRUE(model.in_month(QDate(2026, 8, 31)));
    EXPECT_FALSE(model.in_month(QDate(2026, 9, 1)));
    EXPECT_FALSE(model.in_month(QDate()));
    EXPECT_EQ(model.label(), QStringLiteral("August 2026"));

    // Stepping keeps the counts without a recount.
    const MonthModel july = model.prev();
    EXPECT_EQ(july.label(), QStringLiteral("July 2026"));
    EXPECT_EQ(july.total(), 1);
    EXPECT_FALSE(MonthModel(2026, 6, items).busiest_day().isValid());
    EXPECT_EQ(MonthModel(2026, 12).next().label(), QStringLiteral("January 2027"));
    EXPECT_EQ(MonthModel(2027, 1).prev().label(), QStringLiteral("December 2026"));
    EXPECT_EQ(MonthModel::next_month(2026, 12), (std::pair{2027, 1}));
    EXPECT_EQ(MonthModel::prev_month(2026, 1), (std::pair{2025, 12}));
    EXPECT_EQ(MonthModel::of_day(QDate(2026, 9, 6), items).total(), 1);

    // A day function of the caller's own decides the days.
    MonthModel shifted(2026, 8, items, [](double) { return QDate(2026, 8, 9); });
    EXPECT_EQ(shifted.count_for(QDate(2026, 8, 9)), 13);
    EXPECT_EQ(day_label(QDate(2026, 9, 6)), QStringLiteral("Sep 6"));
    EXPECT_EQ(month_label(2026, 9), QStringLiteral("September 2026"));
}

}  // namespace
}  // namespace orvane::gui::capture
