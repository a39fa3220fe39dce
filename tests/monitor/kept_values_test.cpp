// stats.json damaged with a value of the wrong kind at each place a value
// can be: after one ordinary save, each value is still in the file or in a
// damaged copy of the file as it was.
#include <gtest/gtest.h>

#include <QDate>

#include "fakes/kept_values.h"
#include "fakes/test_util.h"
#include "monitor/usage_stats.h"

namespace orvane {
namespace {

TEST(StatsKeptValuesTest, NoValueOfTheWrongKindIsDropped) {
    test::TempDir dir;
    const std::string path = dir.file("stats.json");
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const std::string yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString();
    const json good = {{yesterday, {{"editor.exe", 120.0}, {"browser.exe", 30.5}}}, {today, {{"editor.exe", 60.0}}}};
    test::expect_no_value_dropped(path, good, [](const std::string& p) {
        StatsManager stats(p);
        stats.record("terminal.exe", 5.0);
        ASSERT_TRUE(stats.save());
    });
}

// The load reads through simdjson and, for a text that parser refuses (a
// byte-order mark in front here), through the parser's own walk: both
// must read every file alike, as the next save shows.
TEST(StatsKeptValuesTest, BothReadsAgree) {
    test::TempDir dir;
    const std::string path = dir.file("stats.json");
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const std::vector<std::string> texts = {
        "{\"" + today + "\": {\"a.exe\": 1, \"b.exe\": 2.5, \"a.exe\": 3}}",
        "{\"" + today + "\": {\"a.exe\": 1}, \"" + today + "\": {\"b.exe\": 2}}",
        "{\"" + today + "\": {\"a.exe\": \"x\", \"b.exe\": [1], \"c.exe\": {\"d\": 1}, \"e.exe\": null, \"f\": -0}}",
        "{\"" + today + "\": {\"caf\\u00e9.exe\": 1e2, \"g.exe\": 18446744073709551615}}",
        "{\"" + today + "\": []}",
        "[]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string saved[2];
        for (int i = 0; i < 2; ++i) {
            test::remove_copies(path);
            test::write_bytes(path, QByteArray::fromStdString(i == 0 ? text : "\xEF\xBB\xBF" + text));
            StatsManager stats(path);
            stats.save();
            saved[i] = test::bytes_of_file(path) + "|" + std::to_string(damaged_copies(path).size());
        }
        EXPECT_EQ(saved[0], saved[1]);
    }
}

}  // namespace
}  // namespace orvane
