// Rounding to the nearest, an exact half going to the even neighbour (the
// way Python's round() behaves).  Where a text says "whole minutes" callers
// truncate instead; this helper is only for "rounded".
#pragma once

namespace orvane {

// Nearest whole number, halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
double round_half_even(double x);

// Rounded to `ndigits` decimal places, deciding ties on the exact binary
// value of x (so 2.675, stored just below the half, gives 2.67).
double round_half_even(double x, int ndigits);

}  // namespace orvane
