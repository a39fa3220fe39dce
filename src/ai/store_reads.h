// Small reads of the companion's stores that the engine's background
// moments share: each hands back a plain value (a copy), and a store that
// is absent or throws gives the empty value, logged by the kind of failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class MissionStore;
class ProfileStore;
}  // namespace orvane

namespace orvane::ai::store_reads {

// Runs a read; a failure is logged as "<what> failed (<kind>)" and leaves
// whatever the read had not yet written.
void guarded(const char* what, const std::function<void()>& read);

// Today's local date as "YYYY-MM-DD" on the engine's clock.
std::string today_iso();

// The contents of the active memories the person confirmed, in store
// order, at most `limit` (0: all).
std::vector<std::string> confirmed_memories(const ::orvane::ProfileStore* profiles, std::size_t limit = 0);
// The whole profile record, or an empty record.
json profile_record(const ::orvane::ProfileStore* profiles);
// The last `n` of today's activity events as {app_name, classification, notes}.
json recent_activity(const MissionStore* missions, std::size_t n);
// Today's main goal and its reason, trimmed ("" without a day record).
std::string today_goal(const MissionStore* missions);
std::string today_why(const MissionStore* missions);

}  // namespace orvane::ai::store_reads
