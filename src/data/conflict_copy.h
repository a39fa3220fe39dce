// Shared rules for the losing side of a two-device edit of the person's
// words: the label a conflict copy carries, and whether two versions differ
// in the words at all (schedule or state fields alone never make a copy).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

// "(conflict copy YYYY-MM-DD HH:MM)" in local time of `at` (default: the
// clock's now).  Plain words and the date's hyphens only.
std::string conflict_label(std::optional<double> at = std::nullopt);

// True when any named field differs between the two mappings; a missing,
// null or non-text value reads as empty text.
bool texts_differ(const json& local, const json& incoming, std::initializer_list<std::string_view> fields);

}  // namespace orvane
