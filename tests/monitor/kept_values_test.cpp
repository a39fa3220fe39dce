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

}  // namespace
}  // namespace orvane
