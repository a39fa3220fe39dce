// Which characters count as emoji, and a clean-up that strips them from
// model prose.  Characters are code points, never UTF-16 units or bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// True for a code point of the emoji set: non-ASCII characters with the
// Unicode Emoji property except (c), (R) and TM, the whole range
// U+1F000..U+1FAFF, and the joiners, keycap mark, variation selectors 15/16
// and tag characters that build emoji sequences.
bool is_emoji(char32_t c);

// Every emoji character of the text, in order, one UTF-8 string per code point.
std::vector<std::string> find_emoji(std::string_view text);
bool contains_emoji(std::string_view text);
// The text without emoji and with the gaps they leave tidied.  A text
// without emoji comes back unchanged.
std::string strip_emoji(std::string_view text);

}  // namespace orvane
