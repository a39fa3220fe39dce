#include "core/rounding.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvane {

double round_half_even(double x) {
    if (!std::isfinite(x)) return x;
    // nearbyint follows the current rounding mode; make sure it is to-nearest.
    const int old = std::fegetround();
    if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(x);
    if (old != FE_TONEAREST) std::fesetround(old);
    return r;
}

double round_half_even(double x, int ndigits) {
    if (!std::isfinite(x)) return x;
    if (ndigits == 0) return round_half_even(x);
    if (ndigits < 0) {
        const double scale = std::pow(10.0, -ndigits);
        return round_half_even(x / scale) * scale;
    }
    // printf converts the exact binary value and breaks exact ties to even,
    // which is the behaviour wanted; reading the text back gives the double.
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", ndigits > 300 ? 300 : ndigits, x);
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) return x;
    return std::strtod(buf, nullptr);
}

}  // namespace orvane
