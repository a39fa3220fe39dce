// trim() (core/text.h) for text that is plain ASCII, as a view into it: the
// same result without a copy or a trip through UTF-16.  There the white
// space QString trims is the blank and \t to \r.  Answers nothing when the
// text holds any byte above 0x7F; trim() handles that text.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace orvane {

inline std::optional<std::string_view> ascii_trimmed(std::string_view s) {
    if (!std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::nullopt;
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t b = 0, e = s.size();
    while (b < e && space(s[b])) ++b;
    while (e > b && space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace orvane
