// The "where the minutes went" panel under the hero card's ring is the stat
// breakdown's RingBreakdown; the hero card knows it by these names.
#pragma once

#include "gui/day/stat_breakdown/stat_breakdown.h"

namespace orvane::gui::today {

using stat_breakdown::RingBreakdown;
// fill(key, details): puts today's figures for "focused", "distracted" or
// "nudges" into a breakdown list.
using BreakdownFill = stat_breakdown::Fill;

}  // namespace orvane::gui::today
