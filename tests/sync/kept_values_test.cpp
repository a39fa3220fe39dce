// sync_unknown.json damaged with a value of the wrong kind at each place a
// value can be, and with parts of its own: after one ordinary change, each
// value is still in the file or in a damaged copy of the file as it was.
#include <gtest/gtest.h>

#include "fakes/kept_values.h"
#include "fakes/test_util.h"
#include "sync/preserve.h"

namespace orvane {
namespace {

TEST(SyncUnknownKeptValuesTest, NoValueOfTheWrongKindIsDropped) {
    test::TempDir dir;
    const std::string path = dir.file("sync_unknown.json");
    const json good = {{"version", 1},
                       {"kinds",
                        {{"goal", {{"g1", {{"future_field", "kept"}, {"weight", 2.5}}}, {"g2", {{"flag", true}}}}},
                         {"note", {{"n1", {{"colour", "blue"}}}}}}}};
    test::expect_no_value_dropped(path, good, [](const std::string& p) {
        sync::PreservedFields fields(p);
        fields.remember("task", "t1", json{{"later", 1}});
    });
    // A part of its own beside the kinds, another version, an empty record.
    for (const json& own : {json{{"version", 1}, {"kinds", json::object()}, {"written_by", "a newer build"}},
                            json{{"version", 2}, {"kinds", json::object()}},
                            json{{"version", 1}, {"kinds", {{"goal", {{"g1", json::object()}}}}}}}) {
        test::remove_copies(path);
        const std::string bytes = dump(own, 2, false);
        test::write_bytes(path, QByteArray::fromStdString(bytes));
        {
            sync::PreservedFields fields(path);
            fields.remember("task", "t1", json{{"later", 1}});
        }
        EXPECT_EQ(test::kept_where(path, bytes, own), "copy") << bytes;
    }
}

}  // namespace
}  // namespace orvane
