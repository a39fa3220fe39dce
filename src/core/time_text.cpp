#include "core/time_text.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/rounding.h"

namespace orvane {

namespace {

constexpr const char* kMonthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool number_of(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

std::string unit_text(long long n, const char* unit, bool plural) {
    std::string s = std::to_string(n) + " " + unit;
    if (plural && n != 1) s += "s";
    return s;
}

}  // namespace

std::string relative_time(const json& ts, std::optional<double> now) {
    double t = 0;
    if (!number_of(ts, t) || t <= 0) return {};
    const double cur = now.value_or(orvane::now());
    const double d = cur - t;
    const double s = std::fabs(d);
    if (s < 45) return "just now";
    const double m = s / 60.0;
    std::string text;
    if (m < 60) {
        long long n = static_cast<long long>(round_half_even(m));
        if (n < 1) n = 1;
        text = unit_text(n, "min", false);
    } else if (m < 1440) {
        text = unit_text(static_cast<long long>(round_half_even(m / 60)), "hour", true);
    } else if (m < 10080) {
        text = unit_text(static_cast<long long>(round_half_even(m / 1440)), "day", true);
    } else if (m < 43200) {
        text = unit_text(static_cast<long long>(round_half_even(m / 10080)), "week", true);
    } else {
        return exact_time(ts, true);
    }
    return d < 0 ? "in " + text : text + " ago";
}

namespace {

std::string clock_of(const QTime& tm) {
    int h12 = tm.hour() % 12;
    if (h12 == 0) h12 = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d %s", h12, tm.minute(), tm.hour() < 12 ? "AM" : "PM");
    return buf;
}

}  // namespace

bool twelve_hour_clock() {
    const QString form = QLocale().timeFormat(QLocale::ShortFormat);
    return form.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

std::string clock_time(const QTime& t) {
    if (!t.isValid()) return {};
    if (twelve_hour_clock()) return clock_of(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour(), t.minute());
    return buf;
}

std::string format_time_hhmm(double ts) {
    if (!std::isfinite(ts) || std::fabs(ts) > 1e13) return "soon";
    const QDateTime local = local_from_epoch(ts);
    if (!local.isValid()) return "soon";
    return clock_of(local.time());
}

std::string exact_time(const json& ts, bool date_only) {
    double t = 0;
    if (!number_of(ts, t) || std::fabs(t) > 1e13) return {};
    const QDateTime local = local_from_epoch(t);
    if (!local.isValid()) return {};
    const QDate d = local.date();
    std::string out = std::string(kMonthsShort[d.month() - 1]) + " " + std::to_string(d.day()) + ", ";
    if (date_only) return out + std::to_string(d.year());
    return out + clock_of(local.time());
}

bool is_calendar_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return false;
    const QString text = QString::fromLatin1(s.data(), 10);
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() && d.toString(Qt::ISODate) == text;
}

bool aged_out(std::string_view date, std::string_view oldest) {
    if (date >= oldest) return false;
    if (!is_calendar_date(date)) note_left_out();
    return true;
}

}  // namespace orvane
