#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "core/clock.h"
#include "core/time_text.h"

using orvane::exact_time;
using orvane::json;
using orvane::clock_time;
using orvane::relative_time;
using orvane::twelve_hour_clock;

namespace {
double local_stamp(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch() / 1000.0;
}
}  // namespace

TEST(TimeText, RelativeTimeReadsShortAndRoundsHalvesToEven) {
    const double now = 1'780'000'000.0;
    const struct { double delta; const char* text; } cases[] = {
        {44, "just now"},           {-44, "just now"},
        {50, "1 min ago"},          {59.6 * 60, "60 min ago"},
        {150, "2 min ago"},         {90 * 60, "2 hours ago"},   // 1.5 -> 2
        {150 * 60, "2 hours ago"},  // 2.5 -> 2
        {60 * 60, "1 hour ago"},    {-(23 * 3600 + 40 * 60), "in 24 hours"},
        {36 * 3600, "2 days ago"},  {24 * 3600, "1 day ago"},
        {-8 * 86400, "in 1 week"},  {20 * 86400, "3 weeks ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(relative_time(now - c.delta, now), c.text) << c.delta;
}

TEST(TimeText, FarStampsAndNonNumbers) {
    const double then = local_stamp(2026, 6, 4, 15, 45);
    EXPECT_EQ(relative_time(then, then + 35 * 86400.0), "Jun 4, 2026");
    EXPECT_EQ(relative_time(0), "");
    EXPECT_EQ(relative_time(-5), "");
    EXPECT_EQ(relative_time("123"), "");
    EXPECT_EQ(relative_time(json()), "");
    EXPECT_EQ(relative_time(true), "");
    EXPECT_EQ(relative_time(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(exact_time("x"), "");
    EXPECT_EQ(exact_time(1e300), "");
}

// A stamp read from a damaged file can be any double: it lands at the far
// end it points to, never wraps to the other side of the epoch.
TEST(TimeText, StampsBeyondAnyDateKeepTheirSide) {
    const QDateTime epoch = orvane::local_from_epoch(0);
    EXPECT_EQ(epoch.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(orvane::local_from_epoch(std::numeric_limits<double>::quiet_NaN()).toMSecsSinceEpoch(), 0);
    for (const double far : {1e300, 9.3e18, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(far);
        EXPECT_GT(orvane::local_from_epoch(far).toMSecsSinceEpoch(), 4'000'000'000'000LL);
        EXPECT_LT(orvane::local_from_epoch(-far).toMSecsSinceEpoch(), 0);
    }
}

TEST(TimeText, ExactTimeIsEnglishTwelveHourWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(exact_time(local_stamp(2026, 6, 4, 15, 45)), "Jun 4, 3:45 PM");
    EXPECT_EQ(exact_time(local_stamp(2026, 12, 24, 0, 5)), "Dec 24, 12:05 AM");
    EXPECT_EQ(exact_time(local_stamp(2026, 3, 1, 12, 30)), "Mar 1, 12:30 PM");
    EXPECT_EQ(exact_time(local_stamp(2026, 3, 1, 11, 59)), "Mar 1, 11:59 AM");
    EXPECT_EQ(exact_time(local_stamp(2026, 10, 15, 9, 0), true), "Oct 15, 2026");
    QLocale::setDefault(QLocale::c());
}

TEST(TimeText, RelativeTimeReadsTheInjectedClock) {
    orvane::ManualClock clk(1'780'000'000.0);
    orvane::ScopedClock use(clk);
    EXPECT_EQ(relative_time(1'780'000'000.0 - 300), "5 min ago");
}

TEST(TimeText, ClockTimeAloneReadsHourAndMinuteOrSoon) {
    using orvane::format_time_hhmm;
    EXPECT_EQ(format_time_hhmm(local_stamp(2026, 6, 4, 15, 45)), "3:45 PM");
    EXPECT_EQ(format_time_hhmm(local_stamp(2026, 6, 4, 0, 5)), "12:05 AM");
    EXPECT_EQ(format_time_hhmm(local_stamp(2026, 6, 4, 12, 0)), "12:00 PM");
    EXPECT_EQ(format_time_hhmm(local_stamp(2026, 6, 4, 9, 7)), "9:07 AM");
    EXPECT_EQ(format_time_hhmm(std::numeric_limits<double>::quiet_NaN()), "soon");
    EXPECT_EQ(format_time_hhmm(std::numeric_limits<double>::infinity()), "soon");
    EXPECT_EQ(format_time_hhmm(1e300), "soon");
}

// The chat's and the activity's clock times: the system's 12 or 24 hours
// (a test sets the default locale), English marks either way.
TEST(TimeText, ClockTimeTakesTheSystemsForm) {
    const QLocale before;
    struct Case {
        QLocale locale;
        bool twelve;
        QTime at;
        const char* want;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), true, QTime(9, 5), "9:05 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), true, QTime(0, 7), "12:07 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), true, QTime(21, 40), "9:40 PM"},
        {QLocale(QLocale::German, QLocale::Germany), false, QTime(9, 5), "09:05"},
        {QLocale(QLocale::German, QLocale::Germany), false, QTime(0, 7), "00:07"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), false, QTime(21, 40), "21:40"},
        {QLocale::c(), false, QTime(13, 0), "13:00"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(twelve_hour_clock(), c.twelve) << c.want;
        EXPECT_EQ(clock_time(c.at), c.want);
    }
    EXPECT_EQ(clock_time(QTime()), "");
    QLocale::setDefault(before);
}
