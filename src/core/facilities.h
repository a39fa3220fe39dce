// The optional facilities the program can run without: each one missing
// turns a feature off or down, and the start-up says so in the log.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane {

struct OptionalFacility {
    std::string name;     // what is missing
    std::string feature;  // what goes without it
    std::string hint;     // how to get it back
    std::function<bool()> present;
};

// The facilities checked at start, in the order they are logged.
std::vector<OptionalFacility> optional_facilities();

// Logs "Dependency missing: %s — %s will be degraded/disabled." and its hint
// for each facility that is not present; answers how many were missing.
// A check that fails counts as present (nothing is logged for it).
int log_missing_facilities(const std::vector<OptionalFacility>& facilities);

}  // namespace orvane
