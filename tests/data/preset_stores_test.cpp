// Mission templates and focus profiles: the caps, the order, the clean-up
// of add, marks of use, delete markers and the files.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

#include "core/clock.h"
#include "core/log_capture.h"
#include "data/preset_stores.h"
#include "fakes/test_util.h"

using namespace orvane;

namespace {

class PresetTest : public ::testing::Test {
protected:
    PresetTest() : scoped_(clock_) {}
    ManualClock clock_{1'800'000'000.0};
    ScopedClock scoped_;
    test::TempDir dir_;
};

template <class Store>
std::vector<std::string> names(const Store& s) {
    std::vector<std::string> out;
    for (const auto& r : s.all()) out.push_back(r.name);
    return out;
}

}  // namespace

// The cap rule, once per twin: full store, one more added, the least
// recently used goes and the file is in most-recently-used order.
TEST_F(PresetTest, CapKeepsTheMostRecentlyUsedOfEachTwin) {
    struct Twin {
        const char* file;
        const char* list_key;
        std::size_t cap;
        std::function<std::string(const std::string& path, int n)> fill;
    };
    const std::vector<Twin> twins = {
        {"mission_templates.json", "templates", 50,
         [this](const std::string& path, int n) {
             MissionTemplateStore s(path);
             std::string used_id;
             for (int i = 0; i < n; ++i) {
                 clock_.advance(1);
                 const auto t = s.add("t" + std::to_string(i), "goal");
                 if (i == 0) used_id = t.id;
             }
             clock_.advance(1);
             s.mark_used(used_id);  // the oldest made becomes the newest used
             clock_.advance(1);
             s.add("newest", "goal");
             s.flush();
             return s.all().back().name;
         }},
        {"focus_profiles.json", "profiles", 40,
         [this](const std::string& path, int n) {
             FocusProfileStore s(path);
             std::string used_id;
             for (int i = 0; i < n; ++i) {
                 clock_.advance(1);
                 const auto p = s.add("t" + std::to_string(i));
                 if (i == 0) used_id = p.id;
             }
             clock_.advance(1);
             s.mark_used(used_id);
             clock_.advance(1);
             s.add("newest");
             s.flush();
             return s.all().back().name;
         }},
    };
    for (const Twin& twin : twins) {
        SCOPED_TRACE(twin.file);
        const std::string path = dir_.file(twin.file);
        const std::string last_kept = twin.fill(path, static_cast<int>(twin.cap));
        EXPECT_EQ(last_kept, "t2");  // t1 went: the oldest never used
        const json doc = json::parse(test::read_bytes(path).toStdString());
        const json& list = doc[twin.list_key];
        ASSERT_EQ(list.size(), twin.cap);
        EXPECT_EQ(list[0]["name"], "newest");
        EXPECT_EQ(list[1]["name"], "t0");
        EXPECT_EQ(list[1]["use_count"], 1);
        EXPECT_EQ(list[2]["name"], "t" + std::to_string(twin.cap - 1));
        for (const json& r : list) EXPECT_NE(r["name"], "t1");
        EXPECT_TRUE(doc["tombstones"].empty());  // the cap leaves no markers
    }
}

TEST_F(PresetTest, AllOrdersByLastUseElseCreation) {
    MissionTemplateStore s(dir_.file("mission_templates.json"));
    const auto applied_a_minute_ago = s.add("applied a minute ago", "g");
    clock_.advance(1);
    const auto created_a_minute_ago = s.add("created a minute ago", "g");
    clock_.advance(1);
    s.mark_used(applied_a_minute_ago.id);
    clock_.advance(59);
    const auto applied_a_second_ago = s.add("applied a second ago", "g");
    const auto created_a_second_ago = s.add("created a second ago", "g");
    clock_.advance(0.5);
    s.mark_used(applied_a_second_ago.id);
    clock_.advance(0.5);
    EXPECT_EQ(names(s), (std::vector<std::string>{"applied a second ago", "created a second ago",
                                                  "applied a minute ago", "created a minute ago"}));
    (void)created_a_minute_ago;
    (void)created_a_second_ago;
}

TEST_F(PresetTest, AddCleansItsFields) {
    MissionTemplateStore templates(dir_.file("mission_templates.json"));
    const auto t = templates.add("  " + std::string(80, 'n') + "  ", "  the goal ", " why ",
                                 {json{{"title", "Caf\u00e9 \u65e5\u672c"}, {"estimated_minutes", 25}}}, "firm", "high", 0);
    EXPECT_EQ(t.name, std::string(60, 'n'));
    EXPECT_EQ(t.main_goal, "the goal");
    EXPECT_EQ(t.why, "why");
    EXPECT_EQ(t.suggested_focus_minutes, 45);
    EXPECT_EQ(templates.add(" x ", "g", "", {}, "gentle", "medium", 30).suggested_focus_minutes, 30);

    FocusProfileStore profiles(dir_.file("focus_profiles.json"));
    clock_.advance(10);
    const auto p = profiles.add(" Deep work ", json{{"id", "mine"},
                                                    {"created_at", 5.0},
                                                    {"blocked_apps", {"steam.exe"}},
                                                    {"app_thresholds", {{"chrome.exe", 30}}},
                                                    {"not_a_field", true}});
    EXPECT_NE(p.id, "mine");
    EXPECT_DOUBLE_EQ(p.created_at, 1'800'000'010.0);
    EXPECT_EQ(p.name, "Deep work");
    EXPECT_EQ(p.blocked_apps, std::vector<json>{"steam.exe"});
    EXPECT_EQ(p.app_thresholds, (json{{"chrome.exe", 30}}));
}

TEST_F(PresetTest, UpdateMarkUsedAndDelete) {
    FocusProfileStore s(dir_.file("focus_profiles.json"));
    QSignalSpy added(&s, &FocusProfileStore::profile_added);
    QSignalSpy updated(&s, &FocusProfileStore::profile_updated);
    QSignalSpy removed(&s, &FocusProfileStore::profile_removed);
    const auto p = s.add("Evening");
    EXPECT_EQ(added.count(), 1);
    clock_.advance(5);
    const auto u = s.update(p.id, json{{"description", "calm"}, {"id", "other"}, {"unknown", 1}});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->description, "calm");
    EXPECT_EQ(u->id, p.id);
    EXPECT_DOUBLE_EQ(u->updated_at, 1'800'000'005.0);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(s.update("nope", json{{"description", "x"}}), std::nullopt);
    s.mark_used(p.id);
    s.mark_used("nope");
    EXPECT_EQ(s.get(p.id)->use_count, 1);
    EXPECT_EQ(updated.count(), 1);  // no signal for a mark of use

    s.flush();
    const auto writes = s.writer().writes();
    s.remove("nope");
    s.flush();
    EXPECT_EQ(s.writer().writes(), writes);
    EXPECT_EQ(removed.count(), 0);
    s.remove(p.id);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toString().toStdString(), p.id);
    EXPECT_EQ(s.tombstones().size(), 1u);
}

TEST_F(PresetTest, AfterFiveHundredAndOneDeletesTheNewestFiveHundredMarkersStay) {
    MissionTemplateStore s(dir_.file("mission_templates.json"));
    std::vector<std::string> ids;
    for (int i = 0; i < 501; ++i) {
        clock_.advance(1);
        ids.push_back(s.add("t", "g").id);
        s.remove(ids.back());
    }
    const auto marks = s.tombstones();
    ASSERT_EQ(marks.size(), 500u);
    EXPECT_EQ(marks.front().id, ids[1]);
    EXPECT_EQ(marks.back().id, ids[500]);
    s.flush();
    MissionTemplateStore again(dir_.file("mission_templates.json"));
    EXPECT_EQ(again.tombstones().size(), 500u);
}

TEST_F(PresetTest, TheFileIsIndentedWithEscapesAndReadsBackUnchanged) {
    const std::string path = dir_.file("mission_templates.json");
    std::string id;
    {
        MissionTemplateStore s(path);
        id = s.add("Caf\u00e9", "g", "", {json{{"title", "\u65e5\u672c\u8a9e"}, {"estimated_minutes", nullptr}}}).id;
    }
    const std::string text = test::read_bytes(path).toStdString();
    EXPECT_NE(text.find("\\u65e5\\u672c\\u8a9e"), std::string::npos);
    EXPECT_NE(text.find("\n  \"templates\": [\n    {\n      \"id\""), std::string::npos);
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
    MissionTemplateStore again(path);
    const auto t = again.get(id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "Caf\u00e9");
    EXPECT_EQ(t->tasks[0]["title"], "\u65e5\u672c\u8a9e");
    EXPECT_TRUE(t->tasks[0]["estimated_minutes"].is_null());
}

TEST_F(PresetTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::string path = dir_.file("focus_profiles.json");
    test::write_bytes(path, R"({"profiles": {"name": "not a list"}})");
    {
        test::LogCapture log;
        FocusProfileStore s(path);
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(log.warnings("Focus profiles unreadable ("), 1);
        EXPECT_EQ(test::read_bytes(path + ".bad"), QByteArray(R"({"profiles": {"name": "not a list"}})"));
    }
    // An entry that is no record is skipped, the others kept; the file as it
    // was is kept aside before the first save writes over it.
    const QByteArray odd(R"({"profiles": [{"name": "ok"}, "not a record"]})");
    test::write_bytes(path, odd);
    test::LogCapture log;
    FocusProfileStore s(path);
    ASSERT_EQ(s.all().size(), 1u);
    EXPECT_EQ(s.all()[0].name, "ok");
    EXPECT_EQ(log.warnings("Focus profiles unreadable ("), 0);
    s.add("Reading");
    s.flush();
    EXPECT_EQ(test::read_bytes(path + ".bad.1"), odd);
}
