#include <gtest/gtest.h>

#include <QString>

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

// Plain ASCII takes a shortcut past QString; every byte below 0x80 at either
// end must be trimmed exactly as QString trims it.
TEST(Text, TrimOfAsciiMatchesQString) {
    for (int c = 0; c < 0x80; ++c) {
        const std::string ch(1, static_cast<char>(c));
        for (const std::string& s : {ch, ch + "a" + ch, ch + ch + "a b" + ch, "a" + ch + "b"}) {
            const std::string want =
                QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
            EXPECT_EQ(orvane::trim(s), want) << "byte " << c;
        }
    }
    EXPECT_EQ(orvane::trim(""), "");
    EXPECT_EQ(orvane::trim(" \t\r\n "), "");
}
