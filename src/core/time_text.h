// Relative times for lists ("5 min ago") and exact times for their
// tooltips.  Always English, whatever the system locale.
#pragma once

#include <optional>
#include <string>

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

}  // namespace orvane
