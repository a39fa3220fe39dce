// Numbers read from files, settings and outside input.
//
// A double that came from outside (config.json, a store, a model's answer)
// can be NaN, infinite or far beyond any integer type; converting such a
// value with a plain cast is undefined behaviour.  Every conversion of a
// stored or configured number to a whole one goes through to_whole().
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

#include "core/json.h"

namespace orvane {

// v truncated toward zero and held to [lo, hi]; NaN gives `if_nan`.
// Infinities and values beyond the range take the nearer end.
template <std::integral I>
constexpr I to_whole(double v, I lo, I hi, I if_nan) {
    if (std::isnan(v)) return if_nan;
    // Compared as doubles: hi of a 64-bit type rounds up to 2^63, so
    // anything that passes the test below truncates into range.
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    const I w = static_cast<I>(std::trunc(v));
    return w < lo ? lo : w > hi ? hi : w;
}

// The same over the whole range of the type.
template <std::integral I = long long>
constexpr I to_whole(double v, I if_nan = 0) {
    return to_whole<I>(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), if_nan);
}

// A JSON number (a bool is no number) as a double; nothing for any other kind.
std::optional<double> json_number(const json& v);

// The same, also reading a text that holds exactly one number (" 7.5 ").
// Earlier versions and hand edits left some numbers as text.
std::optional<double> json_number_or_text(const json& v);

// A number for JSON: whole values within 2^53 are written whole (10, not
// 10.0), so a value that was whole in the file stays whole.
json number_json(double v);

}  // namespace orvane
