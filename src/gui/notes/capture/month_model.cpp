#include "gui/notes/capture/month_model.h"

#include <QDateTime>

#include <cmath>

#include "data/brain_dump_store.h"

namespace orvane::gui::capture {

namespace {

constexpr const char* kMonthsLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Far beyond any capture: stamps past it are not converted.
constexpr double kLastStamp = 253402300799.0;  // 9999-12-31 23:59:59 UTC

// Consecutive captures mostly share a day, so the counting pass keeps the
// local bounds of the last day it saw and converts only stamps outside
// them.  The bounds come from the local zone itself, so a day of 23 or 25
// hours is measured as it is.
class DayBounds {
public:
    QDate day_of(double ts) {
        if (day_.isValid() && ts >= start_ && ts < end_) return day_;
        day_ = local_day(ts);
        if (!day_.isValid()) return day_;
        start_ = static_cast<double>(day_.startOfDay(Qt::LocalTime).toSecsSinceEpoch());
        end_ = static_cast<double>(day_.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch());
        // A zone that cannot say where its day begins: convert every stamp.
        if (!(end_ > start_) || ts < start_ || ts >= end_) start_ = end_ = 0;
        return day_;
    }

private:
    QDate day_;
    double start_ = 0;
    double end_ = 0;
};

}  // namespace

QDate local_day(double ts) {
    if (!std::isfinite(ts) || ts <= 0 || ts > kLastStamp) return {};
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(ts * 1000.0)), Qt::LocalTime);
    if (!local.isValid()) return {};
    return local.date();
}

QDate local_day(const json& ts) {
    if (!ts.is_number()) return {};
    return local_day(ts.get<double>());
}

QString month_label(int year, int month) {
    if (month < 1 || month > 12) return {};
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonthsLong[month - 1])).arg(year);
}

QString day_label(const QDate& day) {
    if (!day.isValid()) return {};
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonthsShort[day.month() - 1])).arg(day.day());
}

MonthModel::MonthModel(int year, int month, ToDay to_day) : year_(year), month_(month), to_day_(std::move(to_day)) {
    if (month_ < 1 || month_ > 12) month_ = 1;
}

MonthModel::MonthModel(int year, int month, const std::vector<BrainDumpItem>& items, ToDay to_day)
    : MonthModel(year, month, std::move(to_day)) {
    set_items(items);
}

MonthModel MonthModel::of_day(const QDate& day, const std::vector<BrainDumpItem>& items, ToDay to_day) {
    return MonthModel(day.year(), day.month(), items, std::move(to_day));
}

void MonthModel::set_items(const std::vector<BrainDumpItem>& items) {
    counts_.clear();
    DayBounds bounds;
    for (const BrainDumpItem& item : items) {
        const QDate day = to_day_ ? to_day_(item.created_at) : bounds.day_of(item.created_at);
        if (day.isValid()) ++counts_[day.toJulianDay()];
    }
}

int MonthModel::count_for(const QDate& day) const {
    if (!day.isValid()) return 0;
    const auto it = counts_.find(day.toJulianDay());
    return it == counts_.end() ? 0 : it->second;
}

int MonthModel::total() const {
    const QDate first(year_, month_, 1);
    int sum = 0;
    for (int d = 0; d < first.daysInMonth(); ++d) sum += count_for(first.addDays(d));
    return sum;
}

QDate MonthModel::busiest_day() const {
    const QDate first(year_, month_, 1);
    QDate best;
    int most = 0;
    for (int d = 0; d < first.daysInMonth(); ++d) {
        const QDate day = first.addDays(d);
        const int n = count_for(day);
        if (n > 0 && n >= most) {
            most = n;
            best = day;
        }
    }
    return best;
}

QDate MonthModel::first_shown() const {
    const QDate first(year_, month_, 1);
    // dayOfWeek: Monday 1 .. Sunday 7; a Sunday-first week starts this many
    // days before the 1st.
    return first.addDays(-(first.dayOfWeek() % 7));
}

std::vector<std::vector<QDate>> MonthModel::weeks() const {
    std::vector<std::vector<QDate>> rows(ROWS);
    QDate day = first_shown();
    for (auto& row : rows) {
        row.reserve(COLS);
        for (int c = 0; c < COLS; ++c, day = day.addDays(1)) row.push_back(day);
    }
    return rows;
}

bool MonthModel::in_month(const QDate& day) const {
    return day.isValid() && day.year() == year_ && day.month() == month_;
}

std::pair<int, int> MonthModel::prev_month(int year, int month) {
    return month <= 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
}

std::pair<int, int> MonthModel::next_month(int year, int month) {
    return month >= 12 ? std::pair{year + 1, 1} : std::pair{year, month + 1};
}

MonthModel MonthModel::with_month(int year, int month) const {
    MonthModel m(year, month, to_day_);
    m.counts_ = counts_;
    return m;
}

MonthModel MonthModel::prev() const {
    const auto [y, m] = prev_month(year_, month_);
    return with_month(y, m);
}

MonthModel MonthModel::next() const {
    const auto [y, m] = next_month(year_, month_);
    return with_month(y, m);
}

}  // namespace orvane::gui::capture
