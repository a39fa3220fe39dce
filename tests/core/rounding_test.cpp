#include <gtest/gtest.h>

#include "core/rounding.h"

using orvane::round_half_even;

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, -0.0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {1.5 * 60 / 60, 2}, {150.0 / 60, 2}, {90.0 / 60, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
}

TEST(Rounding, DecimalPlacesDecideOnTheStoredValue) {
    const struct { double in; int nd; double out; } cases[] = {
        {0.125, 2, 0.12},   // exact half in binary: to even
        {0.375, 2, 0.38},   // exact half: to even (8)
        {2.675, 2, 2.67},   // stored just below the half
        {1.25, 1, 1.2},     {1.35, 1, 1.4},  // 1.35 is stored just above
        {1250, -2, 1200},   {1350, -2, 1400},
        {7.0, 3, 7.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(round_half_even(c.in, c.nd), c.out) << c.in << " " << c.nd;
}
