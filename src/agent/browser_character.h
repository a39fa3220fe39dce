// What a browser is for: the person may call one browser a work browser and
// another a personal one.  A site then counts as work in one and as time off
// in the other, but only where the person's own lists are silent: a verdict
// from the lists always stands.  No state, no browsing data.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane::agent::browser_character {

inline constexpr std::string_view VERDICT_ON_MISSION = "on_mission";
inline constexpr std::string_view VERDICT_OFF_MISSION = "off_mission";
inline constexpr std::string_view VERDICT_UNKNOWN = "unknown";

inline constexpr std::string_view UNSET = "";
inline constexpr std::string_view WORK = "work";
inline constexpr std::string_view PERSONAL = "personal";
inline constexpr std::array<std::string_view, 3> CHARACTERS{UNSET, WORK, PERSONAL};
inline constexpr std::array<std::string_view, 2> SET_CHARACTERS{WORK, PERSONAL};

// One of the three characters: the value as text, trimmed and lower-cased,
// when it is one of them; anything else (a number, null, "holiday") is unset.
std::string clean(const json& value);
std::string clean(std::string_view value);

bool is_set(std::string_view character);
// The verdict the character leans to; "unknown" for unset.
std::string lean_for(std::string_view character);
// The one precedence rule: a verdict from the lists stands whatever the
// character; only an unknown (or empty) verdict takes the character's lean.
std::string apply_lean(std::string_view verdict, std::string_view character);
// The lists were silent and a character is set.
bool decided_by_character(std::string_view verdict, std::string_view character);

std::string label(std::string_view character);
std::string describe(std::string_view character);
// Never names a site, so it is safe in logs, events and prompts; empty for unset.
std::string reason_for(std::string_view character);
// Names the site (display only); empty for unset.
std::string detail_for(std::string_view character, const std::string& host, const std::string& time_spent);

}  // namespace orvane::agent::browser_character
