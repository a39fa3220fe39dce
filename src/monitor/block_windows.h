// Hours of the day, weekdays or one date that narrow a block or limit rule.
//
// A window record: {enabled, start "HH:MM", end "HH:MM", days [weekday
// names], on "YYYY-MM-DD"}.  A window that is missing, not a record, not
// enabled or malformed reads as always in force, so a mistyped window never
// silently switches a block off.  Only a window pinned to a date that has
// gone by is finished.
#pragma once

#include <QDateTime>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane::block_windows {

inline constexpr std::array<const char*, 7> DAY_NAMES = {"monday", "tuesday", "wednesday", "thursday",
                                                         "friday", "saturday", "sunday"};

// Whether the rule is in force at `now` (the current local time when not given).
bool window_is_open(const json& win, std::optional<QDateTime> now = std::nullopt);
// An enabled window pinned to a date that has gone by.
bool is_expired(const json& win, std::optional<QDateTime> now = std::nullopt);
// The window as a sentence fragment, "" when the rule is always in force.
// 24-hour form with ISO dates, or the twelve-hour form for people.
std::string describe(const json& win, bool twelve_hour = false, std::optional<QDateTime> now = std::nullopt);
// A description with "only " in front unless it covers whole days.
std::string only(std::string_view description);

// Minutes past midnight of an "H:M" text (0..24 hours, 0..59 minutes), else nothing.
std::optional<int> parse_time(const json& v);

}  // namespace orvane::block_windows
