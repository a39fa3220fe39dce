// Relative times for lists ("5 min ago") and exact times for their
// tooltips.  Always English, whatever the system locale.
#pragma once

#include <QTime>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

// A short relative text for an epoch-seconds stamp, against `now` (the
// clock's time when not given); "" for a value that is not a number or is
// 0 or less.  Stamps 30 days or more away read as the date alone.
std::string relative_time(const json& ts, std::optional<double> now = std::nullopt);

// The local date and time in full ("Jun 4, 3:45 PM"), or the date with its
// year ("Jun 4, 2026"); "" when the value is not a usable time.
std::string exact_time(const json& ts, bool date_only = false);

// The local clock time alone, hour without a leading zero ("3:45 PM");
// "soon" when the stamp cannot be read as a time.
std::string format_time_hhmm(double ts);

// Whether the system shows times in the 12-hour form: the default
// locale's short time format (the system's unless a test set another)
// carries an AM/PM mark.
bool twelve_hour_clock();
// A clock time the way the system shows it, the one form the chat and the
// companion's activity share: "9:05 AM" in the 12-hour form (the marks in
// English whatever the language), "09:05" in the 24-hour one.
std::string clock_time(const QTime& t);

// Whether the text is a real calendar date written as YYYY-MM-DD.
bool is_calendar_date(std::string_view text);

// Whether a stored record's date falls before `oldest` (YYYY-MM-DD), so a
// store that keeps a window of days lets it go.  A date that is no date at
// all is no day that aged (a damaged one, most likely): it goes too, and
// counts as left out, so the file keeps it in a copy.
bool aged_out(std::string_view date, std::string_view oldest);

}  // namespace orvane
