// Which of the weekly tuning pass's proposals may be applied without the
// person, in "auto" mode.  Only a proposal of one of the eleven change forms
// the tuning prompt offers, whose values the settings registry takes as
// they are (nothing clamped) and which the AI settings gate lets through
// without the person's yes; every other proposal, whatever its confidence,
// waits for the review.
#pragma once

#include <string>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai::adaptive {

// Whether the proposal (a change with `rationale` and `confidence`) is one
// of the eleven forms with acceptable values and passes the gate.  Its
// confidence plays no part here.
bool auto_applicable(const json& proposal, const ConfigManager& config);

// The proposal's action when it is one of the eleven forms' actions, else
// "other": what a log line may name.
std::string action_name(const json& proposal);

// The change as the applier gets it: the proposal without `rationale` and
// `confidence`.
json as_change(const json& proposal);

}  // namespace orvane::ai::adaptive
