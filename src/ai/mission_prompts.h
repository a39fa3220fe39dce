// The day form's requests: a mission read from what the person wrote about
// their day, a goal broken into steps, and a smaller day for a tired one.
// The engine's members (ai_engine.h) send them; the pieces here are the
// prompts and the readers of the answers, without a model, so tests and the
// developer section can use them directly.  Nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::ai {

inline constexpr const char* MISSION_DEFAULT_GOAL = "Stay focused";
inline constexpr const char* MISSION_DEFAULT_TASK = "Work toward today's goal";
inline constexpr int MISSION_MAX_STEPS = 12;
inline constexpr int SPLIT_EXISTING_MAX = 40;
inline constexpr int SPLIT_TITLE_CHARS = 160;
inline constexpr int SPLIT_TOKENS = 1500;
inline constexpr int SPLIT_TOKENS_PER_CHAR = 3;
inline constexpr int SPLIT_TOKENS_MAX = 4000;
inline constexpr int DOWNSCALE_TOKENS = 500;
inline constexpr int DOWNSCALE_TEXT_CHARS = 200;
inline constexpr int DOWNSCALE_MAX_TASKS = 3;
inline constexpr int DOWNSCALE_SHOWN_TASKS = 6;

// The form's energy answer as a whole number; anything unreadable is 0.
int energy_level_of(const json& level);

// The mission built with no model: one task per step the text names (at
// most 12), the first sentence as the goal.
json fallback_mission(std::string_view text);

// The parser's system prompt (with the profile block when a profile is
// given, the low-energy rule for levels 1 to 4).
std::string mission_parse_system(const json& profile, int energy);

// The split's existing titles: white space collapsed, cut to 160
// characters, empty ones and repeats (any case) dropped, the first 40.
std::vector<std::string> split_existing_titles(const std::vector<std::string>& titles);
std::string mission_split_system(bool has_context, bool has_existing, int energy);
std::string mission_split_user(const std::string& goal, const std::string& context,
                               const std::vector<std::string>& existing);
int mission_split_budget(std::string_view context);
// The steps of a split answer (parsed object): the first 12 items with a
// title, priority and minutes clamped.
json read_split_steps(const json& answer);

std::string mission_downscale_system(int energy);
std::string mission_downscale_user(const std::string& goal, const json& tasks);
// The downscale record of a parsed answer, or nothing.
std::optional<json> read_downscale(const json& answer);

}  // namespace orvane::ai
