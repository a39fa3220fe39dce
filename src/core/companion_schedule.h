// When the companion may speak first: its days and its hours, and when the
// end-of-day reflection is due.  Pure rules over values already read from
// the configuration, with no clock and no writes, so every reader of the
// companion's days (the check-ins, the reflection, the chat window,
// Settings, the planning brief) understands both the day names Settings
// writes and the day numbers the first-run setup writes.
//
// Minutes are minutes after local midnight; weekdays count from Monday 0.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

class QDateTime;

namespace orvane {
class ConfigManager;
}

namespace orvane::companion_schedule {

inline constexpr std::array<std::string_view, 7> DAY_NAMES{"monday", "tuesday",  "wednesday", "thursday",
                                                           "friday", "saturday", "sunday"};
inline constexpr int REFLECTION_GRACE_MIN = 15;

// The days of a stored list as sorted numbers without repeats; nothing (no
// restriction) when the value is not a list.  Entries: true and false are
// skipped, a whole number is taken as it is, a text is trimmed and lower
// cased and read as a number when all digits, else as the first day name
// it begins with when it has 3 letters or more ("tue", "thurs"); anything
// else, and every number outside 0 to 6, is dropped.  An empty list stays
// empty: no day at all.
std::optional<std::vector<int>> day_numbers(const json& days);
// The same days as lower-case names.
std::optional<std::vector<std::string>> day_names(const json& days);
// True without a restriction, else whether the weekday is listed; an empty
// list is never active.
bool active_day(const json& days, int weekday);
// The names a row of day boxes shows ticked: all seven without a restriction.
std::vector<std::string> names_or_all(const json& days);

// "HH:MM" as minutes: the text, else the default; the first two parts
// around ":" must be whole numbers, hours 0 to 23 and minutes 0 to 59
// (anything after a second ":" is ignored).  Nothing when neither reads.
std::optional<int> clock_minutes(const json& text, std::string_view fallback);

// Whether a minute lies inside the hours, both ends included.  Hours whose
// start comes after their end run past midnight (22:00 to 02:00 holds
// 23:30 and 01:30, not 03:00).
bool within_hours(int now, int start, int end);

// Whether the companion may speak first at this minute of this weekday:
// one of its days (active_day) and inside its hours (within_hours, so hours
// may run past midnight).  `start` and `end` are the stored texts, trimmed
// here; one that cannot be read as "HH:MM" ("25:99") never silences the
// companion, it counts as inside the hours.  The one test of the chat
// window and of the timed check-in.
bool within_active_window(const json& days, std::string_view start, std::string_view end, int weekday, int minute);
// The same over chat_widget.days, .start_time and .end_time (a missing key
// reads as its stored default: every day, 09:00 and 21:00) at a local time.
bool within_active_window(const ConfigManager& config, const QDateTime& local);

// The minute the reflection is due: the target, moved to the end of the
// companion's hours when it is later and to their start when it is
// earlier.  Without hours, or with hours that run past midnight, the
// target as it is.
int reflection_minute(int target, std::optional<int> start, std::optional<int> end);
// Without hours: due once now reaches the target.  Hours past midnight:
// due from the target while now is inside the hours.  Otherwise due from
// reflection_minute up to and including the end plus the grace.
bool reflection_due(int now, int target, std::optional<int> start, std::optional<int> end,
                    int grace = REFLECTION_GRACE_MIN);

}  // namespace orvane::companion_schedule
