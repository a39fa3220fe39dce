// Pieces the cloud provider's own prompts share: the activity and memory
// lines, whole figures read from a context, and the clean-up of a one-line
// answer (surrounding quotes, bullet markers).
#pragma once

#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::ai::prompt_parts {

// "  - {app_name} [{classification, underscores as blanks}]" and " - {notes}"
// when there are notes, for the last `last_n` events; events that are not
// records or name no application are skipped.
std::vector<std::string> activity_lines(const json& events, std::size_t last_n);
// "  - {text}" for the first `first_n` memories: a text, or a record's
// `content`; empty ones skipped.
std::vector<std::string> memory_lines(const json& memories, std::size_t first_n);

// A figure as a whole number: a missing key is 0; a number is cut toward
// zero, a truth value is 0 or 1, a text must read as a whole number; any
// other value (null included) throws std::invalid_argument.
long long whole_at(const json& obj, const char* key);
long long whole(const json& v);

// A count as decimal digits, the way the prompts write numbers.
inline std::string digits(long long v) { return std::to_string(v); }

// A field as trimmed text; "" when missing or not text.
std::string text_at(const json& obj, const char* key);

// Removes one pair of surrounding double quotes from a trimmed text longer
// than one character, and trims again.
std::string strip_quotes(std::string text);
// Removes leading "- " or "* " markers as often as they repeat, trimming
// after each.
std::string strip_bullets(std::string text);

std::string join(const std::vector<std::string>& items, const std::string& sep);
// Lines joined with line feeds.
std::string lines(const std::vector<std::string>& items);

}  // namespace orvane::ai::prompt_parts
