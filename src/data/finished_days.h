// How many days of the last `days` (today included) had their mission
// finished: the count the public review ask waits for.
#pragma once

namespace orvane {

class MissionStore;

inline constexpr int FINISHED_DAYS_HISTORY = 365;

// 0 without a store or when its history cannot be read.
long long finished_days(const MissionStore* store, int days = FINISHED_DAYS_HISTORY);

}  // namespace orvane
