// The mission store reads its file straight into records (the fast
// parser) and, for a text that parser does not take, through a JSON tree:
// both must read every file alike.  A byte-order mark in front makes the
// fast parser refuse the same text, so each document is read both ways and
// the stores compared as they would write their files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <regex>

#include "../../bench/mission_document.h"
#include "core/clock.h"
#include "data/mission_store.h"
#include "fakes/kept_values.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

// Ids a read makes for records without one are new every time.
std::string without_fresh_ids(const std::string& text) {
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return std::regex_replace(text, uuid, "<id>");
}

struct Read {
    std::string text;  // the store's file, as its next save would write it
    bool left_out = false;
};

Read read_as(const std::string& path, const std::string& bytes) {
    test::write_bytes(path, QByteArray::fromStdString(bytes));
    const LeftOutWatch watch;
    MissionStore store(path);
    return {without_fresh_ids(store.document_text()), watch.any()};
}

void expect_read_alike(const std::string& path, const json& doc) {
    const std::string text = dump(doc, 2, false);
    const Read fast = read_as(path, text);
    const Read tree = read_as(path, "\xEF\xBB\xBF" + text);
    EXPECT_EQ(fast.text, tree.text);
    EXPECT_EQ(fast.left_out, tree.left_out);
}

class MissionFastReadTest : public ::testing::Test {
protected:
    MissionFastReadTest() : scoped_(clock_) { clock_.set_local(QDateTime::currentDateTime()); }
    ManualClock clock_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("missions.json");
};

TEST_F(MissionFastReadTest, BothReadsAgreeOnAFullFileAndOnEveryWrongKind) {
    // The full document, every part of it; for the damage, its two newest
    // days with every list cut to three items.
    json doc = bench::make_full_document();
    expect_read_alike(path_, doc);
    for (auto& [part, days] : doc.items()) {
        if (!days.is_object()) continue;
        json kept = json::object();
        std::size_t n = 0;
        for (auto& [date, v] : days.items())
            if (++n + 2 > days.size()) kept[date] = v;
        days = kept;
    }
    std::function<void(json&)> cut = [&](json& v) {
        if (v.is_array() && v.size() > 3) v.erase(v.begin() + 3, v.end());
        if (v.is_structured())
            for (json& x : v) cut(x);
    };
    cut(doc);
    for (const test::WrongKind& w : test::wrong_kinds_of(doc)) {
        SCOPED_TRACE(w.pointer.to_string());
        expect_read_alike(path_, test::with_wrong_kind(doc, w));
    }
}

TEST_F(MissionFastReadTest, BothReadsAgreeOnRepeatedKeysAndOddNumbers) {
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    const std::string day = "{\"date\": \"" + today + "\", \"main_goal\": \"first\", \"main_goal\": \"last\"}";
    const std::vector<std::string> texts = {
        "{\"missions\": {\"" + today + "\": " + day + "}}",
        "{\"missions\": {\"" + today + "\": {\"main_goal\": \"a\"}}, \"missions\": {}}",
        "{\"missions\": {\"" + today + "\": {\"energy_level\": 7.9, \"suggested_focus_minutes\": -0, "
        "\"created_at\": 1e300, \"tasks\": [{\"estimated_minutes\": 1e30, \"id\": \"\"}, null, 4]}}}",
        "{\"stats\": {\"" + today + "\": {\"nudges_sent\": 18446744073709551615, \"focused_minutes\": \"x\"}}}",
        "{\"tombstones\": [{\"id\": \"a\", \"id\": 5}, {\"id\": \"b\", \"deleted_at\": \"x\"}], \"task_tombstones\": null}",
        "{\"field_times\": {\"" + today + "\": {\"main_goal\": [1, 2], \"main_goal\": 3}}, \"missions\": {\"" + today +
            "\": {}}}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Read fast = read_as(path_, text);
        const Read tree = read_as(path_, "\xEF\xBB\xBF" + text);
        EXPECT_EQ(fast.text, tree.text);
        EXPECT_EQ(fast.left_out, tree.left_out);
    }
}

}  // namespace
}  // namespace orvane
