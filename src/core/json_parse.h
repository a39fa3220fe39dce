// The guarded parse every loader of a file or of outside input goes
// through (parse_or_discarded in core/json.h is the same parse without the
// reason).  Input nested deeper than kMaxJsonDepth is refused before a tree
// is built: the tree's copies, comparisons and dumps recurse once per level,
// so a file nested 100,000 deep would overflow the stack at every start.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

inline constexpr int kMaxJsonDepth = 512;

// How deep `text` nests arrays and objects (brackets inside strings do not
// count); stops counting once past `limit`.  Works on the bytes, so it is
// cheap next to the parse it guards.
int json_depth(std::string_view text, int limit = kMaxJsonDepth);

// A discarded value (is_discarded()) on any error, also when the text nests
// deeper than kMaxJsonDepth.  `why` (when given) receives "invalid JSON" or
// "nested too deep"; it never quotes the text.
json parse_checked(std::string_view text, std::string* why = nullptr);

// The same guarded parse for a reader that builds its own structure as the
// parser walks the text (large files, where a tree of ordered objects would
// cost a scan per key).  False (with `why`) on invalid JSON, on nesting
// deeper than kMaxJsonDepth, or when the reader stops the walk.
using JsonSax = nlohmann::json_sax<json>;
bool parse_sax(std::string_view text, JsonSax& reader, std::string* why = nullptr);

}  // namespace orvane
