// Reading a model's answer the same way everywhere: its text, a JSON object
// wrapped in fences or prose, what can be rescued from a reply cut off at the
// output cap, and the house style net (no long dashes, no dash asides, no
// emoji) under everything the model writes for the person.  Free functions
// without state; none of them throws.  Lengths and cuts are in characters
// (code points).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::ai {

inline constexpr int MISSION_TOKENS_MIN = 2500;
inline constexpr int MISSION_TOKENS_MAX = 8000;
inline constexpr int MISSION_TOKENS_PER_CHAR = 4;
inline constexpr int SALVAGE_MAX_CANDIDATES = 80;

// The first text block of a response with something besides white space,
// untrimmed; "" when there is none.  Blocks of other types (reasoning, tool
// calls) are skipped.
std::string first_text(const json& response);

// Best-effort JSON out of a reply: the whole text (fences removed), else the
// first balanced {...} span.  Nothing when there is none that parses.
std::optional<json> extract_json(std::string_view text);

// Rebuilds the object of a reply that stopped mid-write: keeps every
// complete member, drops a dangling key and any array or object without a
// complete member, and closes what is open.  `candidates_made`, when given,
// receives how many texts were tried (never more than 80).
std::optional<json> salvage_truncated_json(std::string_view text, int* candidates_made = nullptr);

// The dash net (dash asides become commas) and then the emoji net.
std::string scrub_prose_dashes(std::string_view text);
// The emoji net alone.
std::string strip_emoji(std::string_view text);
// Every long dash (em, en, horizontal bar, figure dash) becomes "-".
std::string strip_dashes(std::string_view text);
// strip_dashes over a mission's main_goal and why and each task's title and
// description, in place; anything that is not a mapping is left alone.
json& scrub_mission_dashes(json& mission);

// "Today is Sunday, December 13, 2026 (2026-12-13), 7:05 PM, the user's local
// date and time." (always English); without the time, "..., the user's local
// date.".  "" when the date cannot be had.
std::string today_line(bool include_time = true);

// The output budget of one mission parse: 2500 + 4 per character, at most 8000.
int mission_max_tokens(std::string_view natural_text);

// The first sentence, cut at a word past `cap` characters with "…".
std::string first_sentence(std::string_view text, int cap = 300);

// The distinct pieces of work a paragraph or a typed list names, at most `limit`.
std::vector<std::string> split_into_steps(std::string_view text, int limit = 12);

}  // namespace orvane::ai
