// Secure random material and the constant-time comparison of secrets.
#include <gtest/gtest.h>

#include <set>

#include "core/secure_random.h"

TEST(SecureRandom, ConstantTimeEqualAnswersLikeEquality) {
    const struct {
        std::string_view stored, presented;
        bool equal;
    } cases[] = {
        {"abcdef", "abcdef", true}, {"abcdef", "abcdeg", false}, {"abcdef", "bbcdef", false},
        {"abcdef", "abc", false},   {"abc", "abcdef", false},    {"abcabc", "abc", false},
        {"", "", true},             {"", "a", false},            {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvane::constant_time_equal(c.stored, c.presented), c.equal) << c.stored << "/" << c.presented;
}

TEST(SecureRandom, Base64UrlIsUnpaddedAndUrlSafe) {
    EXPECT_EQ(orvane::base64url_unpadded(std::string("\xfb\xff", 2)), "-_8");
    EXPECT_EQ(orvane::base64url_unpadded("foob"), "Zm9vYg");
    EXPECT_EQ(orvane::base64url_unpadded(std::string(24, '\0')).size(), 32u);
}

TEST(SecureRandom, DrawsHaveTheirLengthAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string bytes = orvane::secure_random_bytes(24);
        EXPECT_EQ(bytes.size(), 24u);
        EXPECT_TRUE(seen.insert(bytes).second);
        const std::string hex = orvane::secure_random_hex(i % 9);
        EXPECT_EQ(hex.size(), static_cast<std::size_t>(i % 9));
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}
