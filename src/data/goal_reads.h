// What the areas above read of the goal store and the rhythm store.
// GoalStore (data/goal_store.h) is the goal reader; rhythm_reader
// (data/rhythm.h) makes the rhythm store's.  The base classes know nothing
// (no goals, no rhythm report): a reader that was not given one answers that
// way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

// The goal horizons, in order.
inline constexpr const char* VALID_HORIZONS[] = {"year", "half_year", "quarter", "month", "week", "day", "custom"};

class GoalReader {
public:
    virtual ~GoalReader() = default;
    // Every goal in its record form (id, title, horizon, status, ...).
    virtual std::vector<json> all() const { return {}; }
    // Top-level goals, and the children of a goal, by (order, created_at).
    virtual std::vector<json> roots() const { return {}; }
    virtual std::vector<json> children(const std::string& /*goal_id*/) const { return {}; }
    // How far a goal is, 0 to 1.
    virtual double progress(const std::string& /*goal_id*/) const { return 0.0; }
    // At most 6 open top-level goals in one line; empty when there are none.
    virtual std::string roadmap_digest() const { return {}; }
};

class RhythmReader {
public:
    virtual ~RhythmReader() = default;
    // The stored rhythm report, or nothing.
    virtual std::optional<json> latest() const { return std::nullopt; }
};

}  // namespace orvane
