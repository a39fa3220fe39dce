#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_parse.h"

using orvane::json;

TEST(Json, TruthyFollowsPythonRules) {
    const std::vector<std::pair<json, bool>> cases = {
        {nullptr, false}, {false, false}, {true, true},     {0, false},
        {0.0, false},     {2, true},      {-0.5, true},     {"", false},
        {"x", true},      {json::array(), false}, {json::array({0}), true},
        {json::object(), false}, {json{{"a", 1}}, true},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(orvane::truthy(value), expected) << value.dump();
}

TEST(Json, FieldReadsNeverThrowAndFallBackOnWrongType) {
    const json obj = {{"s", "text"}, {"n", 3}, {"f", 2.5}, {"b", true}, {"nul", nullptr}};
    EXPECT_EQ(orvane::get_str(obj, "s"), "text");
    EXPECT_EQ(orvane::get_str(obj, "n", "d"), "d");
    EXPECT_EQ(orvane::get_int(obj, "f"), 2);
    EXPECT_EQ(orvane::get_num(obj, "n"), 3.0);
    EXPECT_EQ(orvane::get_num(obj, "b", 7.0), 7.0);  // a bool is not a number
    EXPECT_FALSE(orvane::get_bool(obj, "n", false));  // nor a number a bool
    EXPECT_EQ(orvane::get_str(json::array(), "s", "d"), "d");
    EXPECT_EQ(orvane::get_like(obj, "nul", json(5)), json(5));
    EXPECT_EQ(orvane::get_like(obj, "f", json(5)), json(2.5));
    // Huge numbers clamp instead of wrapping round.
    const json big = {{"f", 1e300}, {"u", 18446744073709551615ULL}, {"neg", -1e300}};
    EXPECT_EQ(orvane::get_int(big, "f"), std::numeric_limits<long long>::max());
    EXPECT_EQ(orvane::get_int(big, "u"), std::numeric_limits<long long>::max());
    EXPECT_EQ(orvane::get_int(big, "neg"), std::numeric_limits<long long>::min());
}

TEST(Json, DumpKeepsWholeNumbersWholeAndEscapesOnlyWhenAsked) {
    const json v = {{"b", 5}, {"a", 5.0}, {"t", "caf\xc3\xa9 \xf0\x9f\x98\x80"}};
    EXPECT_EQ(orvane::dump(v, -1, true), R"({"b":5,"a":5.0,"t":"caf\u00e9 \ud83d\ude00"})");
    EXPECT_EQ(orvane::dump(v, -1, false), "{\"b\":5,\"a\":5.0,\"t\":\"caf\xc3\xa9 \xf0\x9f\x98\x80\"}");
    EXPECT_TRUE(orvane::parse_or_discarded("{oops").is_discarded());
}

TEST(Json, SpacedCompactFormPutsOneSpaceAfterSeparatorsOnly) {
    const json v = json::parse(R"({"a": [1, 2.5, {"k": "x, y: z"}], "e": {}, "l": [], "n": null, "t": "caf\u00e9"})");
    EXPECT_EQ(orvane::dump_spaced(v),
              "{\"a\": [1, 2.5, {\"k\": \"x, y: z\"}], \"e\": {}, \"l\": [], \"n\": null, \"t\": \"caf\xc3\xa9\"}");
    EXPECT_EQ(orvane::dump_spaced(v, true),
              R"({"a": [1, 2.5, {"k": "x, y: z"}], "e": {}, "l": [], "n": null, "t": "caf\u00e9"})");
    EXPECT_EQ(orvane::dump_spaced(json("\xff")), "\"\xef\xbf\xbd\"");
}

TEST(Json, DepthCountsBracketsOutsideStringsAndTheParseRefusesPastTheLimit) {
    const std::pair<std::string, int> cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a": [{"b": []}]})", 4},
        {R"(["[[[[", "\"[[", "\\"])", 1},  // brackets and escaped quotes inside strings
        {"[[]][[[]]]", 3},                     // depth, not the number of brackets
        {"]]][[", 2},                          // stray closers never go below 0
    };
    for (const auto& [text, depth] : cases) EXPECT_EQ(orvane::json_depth(text), depth) << text;

    const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    EXPECT_FALSE(orvane::parse_or_discarded(nested(orvane::kMaxJsonDepth)).is_discarded());
    std::string why;
    EXPECT_TRUE(orvane::parse_checked(nested(orvane::kMaxJsonDepth + 1), &why).is_discarded());
    EXPECT_EQ(why, "nested too deep");
    EXPECT_TRUE(orvane::parse_checked("[1,", &why).is_discarded());
    EXPECT_EQ(why, "invalid JSON");
}
