#include <gtest/gtest.h>

#include "core/text.h"

TEST(Text, PformatFillsConversionsInOrder) {
    EXPECT_EQ(orvane::pformat("a %s b %d c %r %%", "x", 3, 1.5), "a x b 3 c 1.5 %");
    EXPECT_EQ(orvane::pformat("missing %s and %s", "one"), "missing one and %s");
    EXPECT_EQ(orvane::pformat("%.1f min", 2.0), "2.0 min");
}

TEST(Text, TrimHandlesUnicodeSpace) {
    EXPECT_EQ(orvane::trim("\t key \xe2\x80\x83"), "key");
    EXPECT_EQ(orvane::to_lower_ascii("Code.EXE"), "code.exe");
}
