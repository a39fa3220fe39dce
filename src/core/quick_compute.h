// Quick compute: a short typed query answered at once, on the machine, with
// no AI call: plain arithmetic, a percentage of, off or on a number, a
// temperature between Celsius and Fahrenheit, and a length or mass between
// common units.  Anything that is not clearly one of these (an ordinary
// request such as "block discord") gets no answer.
//
// Whole numbers are exact (any size up to a bound); a power or product that
// would pass the bound, or parentheses nested too deep, gives no answer, so
// evaluating on every keystroke can never stall the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The answer's display text, or nothing when the query is not a
// computation or cannot be worked out.  Never throws, logs nothing.
std::optional<std::string> try_compute(std::string_view text);

// Bounds of the arithmetic: a larger whole-number result, a larger
// exponent of a whole-number power, or deeper parentheses give no answer.
inline constexpr unsigned long kComputeMaxBits = 4096;
inline constexpr unsigned long kComputeMaxExponent = 10000;
inline constexpr int kComputeMaxNesting = 64;

}  // namespace orvane
