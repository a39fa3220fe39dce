// The planning brief: what a connected planner reads first, built only from
// what the program already has (the profile and the answers it kept from
// the first-run questions, the companion's hours, the goals, the last 14
// days, the rhythm report, what is already fixed for the next 14 days, the
// planning principles).  Gaps are reported, never filled: a value the person
// never gave is null and `missing` says so in one sentence per gap.
//
// The brief carries the person's own words and history and goes only to the
// app they connected, so nothing of it is logged: the one line is
// "planning brief built: {g} goal(s), {m} missing".  It writes nothing and
// reads the task log once.  GUI thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/json.h"
#include "planning/planning.h"

namespace orvane::planning {

inline constexpr const char* DEFAULT_START = "09:00";
inline constexpr const char* DEFAULT_END = "21:00";
inline constexpr int BRIEF_DAYS_BACK = 14;
inline constexpr int BRIEF_DAYS_AHEAD = 14;
inline constexpr std::size_t BRIEF_MAX_GOALS = 25;
inline constexpr std::size_t BRIEF_MAX_STEPS = 12;
inline constexpr std::size_t BRIEF_MAX_SLIPPING = 8;

extern const char* const HOW_TO;
inline constexpr const char* HOURS_FROM =
    "the hours they gave for being at the computer (onboarding, or Settings, Companion)";

// The brief, keys in their fixed order: today, person, goals, last_14_days,
// rhythm, fixed_in_the_next_14_days, principles, how_to_plan, missing.
// A source that is missing or fails gives nulls (and its sentence), never
// a failed brief.
json planning_brief(const Stores& stores);
// The brief as plain text for a person (the developer tools' view).
std::string brief_text(const json& brief);
// The "## heading" answers in a profile's custom instructions: lower-cased
// heading to trimmed answer; a later answer under the same heading wins and
// empty answers are dropped.
std::map<std::string, std::string> stanzas(std::string_view text);

}  // namespace orvane::planning
