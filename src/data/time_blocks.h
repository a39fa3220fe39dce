// Time blocks of a planned day.
#pragma once

#include "core/json.h"

namespace orvane {

inline constexpr int MAX_MINUTES = 480;
inline constexpr std::size_t MAX_BLOCK_LABEL = 80;

// The usable blocks in order, each {"label", "minutes"}: an item must be an
// object with a non-empty label (its "label", else its "title", trimmed) and
// minutes above 0.  Labels are cut to 80 characters and minutes clamped to
// 1..480; anything else is dropped, never repaired.
json clean_blocks(const json& blocks);

}  // namespace orvane
