#include "core/quick_compute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

struct Case {
    const char* query;
    std::optional<std::string> answer;
};

const std::optional<std::string> kNone;

TEST(QuickCompute, AnswersExactlyTheFormsItKnowsAndNothingElse) {
    const Case cases[] = {
        // arithmetic, with the typed spellings of the operators
        {"240*1.15", "276"},
        {"2x3", "6"},
        {"2 \xC3\x97 3", "6"},
        {"6\xC3\xB7" "3", "2"},
        {"2^3^2", "512"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"2+2=", "4"},
        {"2+2=?", "4"},
        {"2+2 = ?", kNone},
        {"5", kNone},
        {"(5)", kNone},
        {"5.", kNone},
        {"-5", "-5"},
        {"block discord", kNone},
        {"remind me at 3", kNone},
        {"1,000+1", kNone},
        {"1000*1000", "1e+06"},
        {"1000.0*1000", "1000000"},
        {"2**0.5", "1.4142"},
        {"(-8)**0.5", kNone},
        {"1/0", kNone},
        {"1//0", kNone},
        {"1%0.0", kNone},
        {"07+1", kNone},
        {"00+1", "1"},
        {"07.5+1", "8.5"},
        {".5+5.", "5.5"},
        {"15 % 4", "3"},
        {"-7 % 3", "2"},
        {"7 % -3", "-2"},
        {"-7.5 % 2", "0.5"},
        {"-7 // 2", "-4"},
        {"7.0 // -2", "-4"},
        {"1/3", "0.3333"},
        {"1234.56789+0", "1234.57"},
        {"1234567.5+0", "1.23457e+06"},
        {"-0.00001*1", "-0"},
        {"0.00001*1", "0"},
        {"2**64", "1.84467e+19"},
        {"2.0**70", "1180591620717411303424"},
        {"()", kNone},
        {"2 3+1", kNone},
        {"1.2.3+1", kNone},
        {"((((1+2))))*3", "9"},
        // units
        {"10 KM in Miles", "10 km = 6.2137 miles"},
        {"10 kg to km", kNone},
        {"10 kilometers to miles", kNone},
        {"1.2.3 km to mi", kNone},
        {"1 lb to g", "1 lb = 453.592 g"},
        // temperatures
        {"100 c to f", "100\xC2\xB0" "C = 212\xC2\xB0" "F"},
        {"-40\xC2\xB0" "c to \xC2\xB0" "f", "-40\xC2\xB0" "C = -40\xC2\xB0" "F"},
        {"98.6f to c", "98.6\xC2\xB0" "F = 37\xC2\xB0" "C"},
        // percentages
        {"15% off 47", "47 - 15% = 39.95  (save 7.05)"},
        {"15%of47", "15% of 47 = 7.05"},
        {"10% on 200", "200 + 10% = 220"},
        // nothing at all
        {"", kNone},
        {"  =?= ", kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(try_compute(c.query), c.answer) << c.query;
}

TEST(QuickCompute, HugeOrDeepInputGivesNoAnswerInsteadOfStalling) {
    EXPECT_EQ(try_compute("9**9**9**9"), kNone);
    EXPECT_EQ(try_compute("2**10001"), kNone);
    EXPECT_EQ(try_compute("2**1100"), kNone);  // a whole number past a double's range
    EXPECT_EQ(try_compute("2**4096*2"), kNone);       // past the bit bound
    EXPECT_EQ(try_compute("1**100000"), kNone);       // the exponent bound holds for every base
    EXPECT_EQ(try_compute("2**1000/2**999"), "2");
    std::string nested(kComputeMaxNesting, '(');
    EXPECT_EQ(try_compute(nested + "1+1" + std::string(kComputeMaxNesting, ')')), "2");
    EXPECT_EQ(try_compute("(" + nested + "1+1" + std::string(kComputeMaxNesting + 1, ')')), kNone);
    EXPECT_EQ(try_compute(std::string(5000, '-') + "1"), kNone);
    std::string sum = "1";
    for (int i = 0; i < 999; ++i) sum += "+1";
    EXPECT_EQ(try_compute(sum), "1000");
}

}  // namespace
}  // namespace orvane
