// Small text rules the looking-back windows share: English day labels
// whatever the locale, durations, cuts by characters, and the grey of a
// day that was let go.
#pragma once

#include <QDate>
#include <QString>
#include <string>

class QLabel;
class QWidget;

namespace orvane::gui::looking_back {

// The status colour of a day let go, on the history cards and in the
// weekly review.
inline constexpr char kLetGoGrey[] = "#8A919C";

// "Mon, Dec 7" for an ISO date; the text as stored when it is not one.
QString day_label(const std::string& iso);
// "Dec 7".
QString month_day(const QDate& d);
// Whole minutes, half to even.
long long round_minutes(double minutes);
// "{h}h {m}m", "{h}h" or "{m}m" (0 reads "0m").
QString duration_text(long long minutes);
// The first n characters (code points) and "…" when longer.
QString cut_with_ellipsis(const QString& text, int n);
// The goal line of a day card: the trimmed goal (cut at 160), else
// "Worked without a mission" on a no-goal day, else "(no goal set)".
QString goal_line(const std::string& goal, bool no_goal_day);
// A label that shows its text as it is, never as markup.
QLabel* plain(const QString& text, const char* object_name, QWidget* parent);

}  // namespace orvane::gui::looking_back
