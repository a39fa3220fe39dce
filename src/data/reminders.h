// Repeat rules of recurring items.
#pragma once

#include <set>
#include <string_view>

namespace orvane {

// The weekdays (Monday 0 .. Sunday 6) a repeat rule fires on: "daily" gives
// all seven, "days:mon,wed" the named ones (each name read by its first three
// letters; unknown names ignored).  Anything else, and a "days:" list of only
// unknown names, gives none: a one-shot item.
std::set<int> parse_repeat_days(std::string_view repeat);

}  // namespace orvane
