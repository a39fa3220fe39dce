#include <gtest/gtest.h>

#include "core/prose.h"

namespace orvane {

TEST(ScrubProseDashes, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"I was working \xE2\x80\x94 then I stopped.", "I was working, then I stopped."},
        {"Back to it\xE2\x80\x93now.", "Back to it, now."},
        {"Stay on it - you are close.", "Stay on it, you are close."},
        {"Take 5 - 7 minutes.", "Take 5 - 7 minutes."},
        {"Stay on-task today.", "Stay on-task today."},
        {"Nearly there \xE2\x80\x94.", "Nearly there."},
        {"\xE2\x80\x94 Focus now", "Focus now"},
        {"Focus now \xE2\x80\x94", "Focus now"},
        {"Done! \xE2\x80\x94 next up", "Done! next up"},
        {"a  \t b", "a b"},
        {"minus \xE2\x88\x92 sign", "minus, sign"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(scrub_prose_dashes(c.in), c.out) << c.in;
}

TEST(CutChars, CountsCodePoints) {
    EXPECT_EQ(cut_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(cut_chars("\xF0\x9F\x98\x80" "ab", 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(cut_chars("abc", 10), "abc");
    EXPECT_EQ(char_count("h\xC3\xA9llo"), 5u);
}

}  // namespace orvane
