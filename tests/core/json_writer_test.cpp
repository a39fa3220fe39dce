#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json_writer.h"

namespace orvane {

TEST(JsonWriter, WritesWhatDumpWrites) {
    const json cases[] = {
        json::object(),
        json::array(),
        json{{"a", json::object()}, {"b", json::array()}, {"c", json::array({1, json::array(), json{{"x", nullptr}}})}},
        json{{"text", "caf\xC3\xA9 \xE2\x80\x94 \"quoted\" back\\slash\n\t\b\f\r\x01\x1f\x7f"}},
        json{{"broken", std::string("a\xC3(b\xFF")}, {"surrogate", std::string("\xED\xA0\x80")}},
        json{{"ints", json::array({0, -7, 9007199254740993LL, json(18446744073709551615ULL)})}},
        json::array({0.0, -0.0, 0.5, 1765000000.0, 1765000000.123456, 1e15, 1e16, 123456789012345678.0, 1e-4, 1e-5,
                     0.1 + 0.2, -2.5e-300, 1.7976931348623157e308, 5e-324, 3.0, 100.0}),
        json{{"flags", json::array({true, false, nullptr})}},
        json{{"caf\xC3\xA9.exe", 5.0}, {"\xF0\x9F\x98\x80", 1}},  // non-ASCII keys too
    };
    for (const auto& c : cases) {
        std::string out;
        JsonWriter w(out, 2);
        w.value(c);
        EXPECT_EQ(out, dump(c, 2, false)) << dump(c, -1, true);
        std::string flat;
        JsonWriter w4(flat, 4);
        w4.value(c);
        EXPECT_EQ(flat, dump(c, 4, false));
        std::string ascii;
        JsonWriter wa(ascii, 2, true);
        wa.value(c);
        EXPECT_EQ(ascii, dump(c, 2, true));
        for (const bool a : {false, true}) EXPECT_EQ(write_json(c, -1, a), dump(c, -1, a)) << "compact";
        EXPECT_EQ(write_json(c, 1, true), dump(c, 1, true));
    }
    std::string nan;
    append_json_double(nan, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan, "null");
}

}  // namespace orvane
