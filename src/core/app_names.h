// One display name for an application, whatever screen shows it.
//
// Display only: rules always match on the process name, and nothing from
// here is ever fed back into matching.  No file, registry or configuration
// is read; the learned labels and the name cache are process-wide and
// guarded by one lock held only for a look-up or an update.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane::app_names {

inline constexpr std::size_t kMaxLearned = 40;   // longest learned label, characters
inline constexpr std::size_t kCacheMax = 1024;   // entries before the cache starts again

// The form rules match on: trimmed, quotes stripped, lower case, last path
// part, one ".exe"/".app" ending removed, trimmed again.
std::string stem(std::string_view process);
// The process name written as a person would ("work_timer" -> "Work Timer").
std::string tidy(std::string_view process);
// True for a web address ("example.com", "example.com/path") rather than a program.
bool looks_like_site(std::string_view value);
// The fixed name of its stem, else a learned label, else "".
std::string known_name(std::string_view process);
// known_name, else tidy; cached per exact input.
std::string app_name(std::string_view process);
// app_name, or the input trimmed when that is empty.
std::string shown_name(std::string_view process);
// A site-like value in lower case, else app_name.
std::string name_or_site(std::string_view value);

// Learns a label for a process (ignored when empty, too long or just the
// process name again).  Empties the cache when the label is new.
void remember(std::string_view process, std::string_view name);
// remember() for every pattern -> name of a mapping; other values are ignored.
void load_labels(const json& labels);
// Empties the learned labels and the cache.
void forget_learned();
// Entries now in the cache (for tests of its limit).
std::size_t cache_size();

// One text per rule pattern; names shared by several patterns get the stem
// in brackets so the rows can be told apart.
std::vector<std::string> row_names(const std::vector<std::string>& patterns);

// Turns any JSON value into text the way the functions above expect it
// (null -> "", a string as is, anything else its compact JSON form).
std::string text_of(const json& v);

}  // namespace orvane::app_names
