// The arithmetic of the Brain Dump's month view, without a widget, a store
// or a clock of its own: how many captures landed on each local day, the
// six weeks a month is drawn as (Sunday first), and stepping between
// months.  Days are QDates; a null QDate is "no day".
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {
struct BrainDumpItem;
}

namespace orvane::gui::capture {

inline constexpr int ROWS = 6;
inline constexpr int COLS = 7;
// Weeks run Sunday to Saturday.
inline constexpr Qt::DayOfWeek FIRST_WEEKDAY = Qt::Sunday;
inline constexpr const char* WEEKDAY_LABELS[COLS] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The local calendar day on which the moment fell, through the local time
// zone (a capture at 11 pm belongs to that evening, across clock changes
// too); a null date for a value that is no number, is 0 or less, or lies
// beyond what can be converted.
QDate local_day(double ts);
QDate local_day(const json& ts);
// "September 2026".
QString month_label(int year, int month);
// "Sep 6".
QString day_label(const QDate& day);

class MonthModel {
public:
    // Turns a capture's created_at into its local day (null: not counted).
    using ToDay = std::function<QDate(double created_at)>;

    // An empty to_day means local_day.
    MonthModel(int year, int month, ToDay to_day = {});
    MonthModel(int year, int month, const std::vector<BrainDumpItem>& items, ToDay to_day = {});
    // The model of the month that holds `day`.
    static MonthModel of_day(const QDate& day, const std::vector<BrainDumpItem>& items, ToDay to_day = {});

    int year() const { return year_; }
    int month() const { return month_; }

    // Counts again from scratch, every day any capture falls on (not only
    // this month's).
    void set_items(const std::vector<BrainDumpItem>& items);
    int count_for(const QDate& day) const;
    // The captures of days inside this month.
    int total() const;
    // The day of this month with the most captures, the later one on a
    // tie; null when the month has none.
    QDate busiest_day() const;
    // Six rows of seven consecutive days: the first row holds the 1st,
    // padded with the days before it; rows are added after the last one
    // until there are six.
    std::vector<std::vector<QDate>> weeks() const;
    QDate first_shown() const;
    bool in_month(const QDate& day) const;
    QString label() const { return month_label(year_, month_); }

    static std::pair<int, int> prev_month(int year, int month);
    static std::pair<int, int> next_month(int year, int month);
    // Another month with the same to_day and the same counts (no recount).
    MonthModel prev() const;
    MonthModel next() const;
    MonthModel with_month(int year, int month) const;

private:
    int year_;
    int month_;
    ToDay to_day_;
    std::unordered_map<qint64, int> counts_;  // by Julian day
};

}  // namespace orvane::gui::capture
