#include "data/brain_dump_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <thread>

#include "capture_fixture.h"
#include "core/clock.h"
#include "core/json.h"
#include "data/conflict_copy.h"

namespace orvane {
namespace {

class BrainDumpTest : public capture_test::CaptureTest {
public:  // the edge-case table reaches in from lambdas
    BrainDumpTest() { clk_.set_local(QDateTime(QDate(2025, 5, 6), QTime(10, 30))); }

    BrainDumpStore& store() {
        if (!store_) store_ = std::make_unique<BrainDumpStore>(path_);
        return *store_;
    }
    BrainDumpStore& restart() {
        store_.reset();
        return store();
    }
    std::string file_text() const {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    json file_json() const { return json::parse(file_text()); }
    // Counts saves through the sync hook every save ends with.
    std::shared_ptr<int> count_saves() {
        auto saves = std::make_shared<int>(0);
        store().add_sync_listener(std::weak_ptr<const void>(saves), [p = saves.get()] { ++*p; });
        return saves;
    }
    static std::vector<std::string> ids(const std::vector<BrainDumpItem>& items) {
        std::vector<std::string> out;
        for (const auto& c : items) out.push_back(c.id);
        return out;
    }

    std::string path_ = dir_.file("data/brain_dump.json");
    std::unique_ptr<BrainDumpStore> store_;
};

TEST_F(BrainDumpTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(BrainDumpTest&)> run;
    };
    const std::vector<Case> cases = {
        {"the 2001st capture drops the oldest done one here only and reorders the file",
         [](BrainDumpTest& t) {
             std::vector<json> seed;
             for (int i = 0; i < 2000; ++i)
                 seed.push_back({{"id", "c" + std::to_string(i)},
                                 {"content", "milk " + std::to_string(i)},
                                 {"status", i % 4 == 0 ? "done" : "open"},
                                 {"created_at", 1000.0 + i},
                                 {"updated_at", 1000.0 + i}});
             ASSERT_EQ(t.store().restore(seed), 2000u);
             QSignalSpy added(&t.store(), &BrainDumpStore::item_added);
             const BrainDumpItem fresh = t.store().add("dentist at nine");
             EXPECT_EQ(added.count(), 1);
             const auto all = t.store().all(std::nullopt);
             ASSERT_EQ(all.size(), 2000u);
             EXPECT_EQ(all.front().id, fresh.id);  // open, newest
             EXPECT_EQ(all[1].id, "c1999");
             EXPECT_EQ(all[1500].id, "c1");     // the oldest open one ends the open group
             EXPECT_EQ(all[1501].id, "c1996");  // then the done ones, newest first
             EXPECT_EQ(all.back().id, "c4");
             // The cap is this computer's: no delete marker that sync would
             // carry to the other devices.
             EXPECT_TRUE(t.store().tombstones().empty());
             const json file = t.file_json();
             EXPECT_EQ(file["items"][0]["id"], fresh.id);
             EXPECT_EQ(file["items"][1999]["id"], "c4");
             EXPECT_TRUE(file["tombstones"].empty());
             // At the cap the next capture sorts again and drops the next oldest done one.
             t.clk_.advance(1);
             const BrainDumpItem next = t.store().add("orchid");
             EXPECT_EQ(t.store().all(std::nullopt).front().id, next.id);
             EXPECT_EQ(t.store().all(std::nullopt).back().id, "c8");
             EXPECT_TRUE(t.store().tombstones().empty());
             // A sync pull does not bring the same copy straight back; one
             // changed elsewhere after the cut does come back.
             const json old_copy = {{"id", "c0"}, {"content", "milk 0"}, {"status", "done"},
                                    {"created_at", 1000.0}, {"updated_at", 1000.0}};
             const auto find = [&t](const std::string& id) -> std::optional<BrainDumpItem> {
                 for (const BrainDumpItem& c : t.store().all(std::nullopt))
                     if (c.id == id) return c;
                 return std::nullopt;
             };
             EXPECT_FALSE(t.store().sync_upsert(old_copy));
             EXPECT_FALSE(find("c0"));
             json edited = old_copy;
             edited["content"] = "milk 0, oat";
             edited["updated_at"] = t.clk_.now() + 60;
             EXPECT_TRUE(t.store().sync_upsert(edited));
             ASSERT_TRUE(find("c0"));
             EXPECT_EQ(find("c0")->content, "milk 0, oat");
         }},
        {"every capture open: the oldest open one goes",
         [](BrainDumpTest& t) {
             std::vector<json> seed;
             for (int i = 0; i < 2000; ++i) seed.push_back({{"id", "o" + std::to_string(i)}, {"created_at", 5000.0 - i}});
             ASSERT_EQ(t.store().restore(seed), 2000u);
             t.store().add("milk");
             const auto all = t.store().all(std::nullopt);
             ASSERT_EQ(all.size(), 2000u);
             EXPECT_TRUE(t.store().tombstones().empty());
             for (const BrainDumpItem& c : all) EXPECT_NE(c.id, "o1999");
             EXPECT_EQ(all.back().id, "o1998");
         }},
        {"a category outside the five is stored as note",
         [](BrainDumpTest& t) {
             EXPECT_EQ(t.store().add("milk", "Task").category, "note");
             EXPECT_EQ(t.store().add("milk", "chore").category, "note");
             EXPECT_EQ(t.store().add("milk", "").category, "note");
             EXPECT_EQ(t.store().add("  milk \n", "question").category, "question");
             EXPECT_EQ(t.store().all().back().content, "milk");
             EXPECT_EQ(t.store().by_category("note").size(), 3u);
         }},
        {"update with a name the record lacks still stamps and signals",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("milk");
             t.clk_.advance(60);
             QSignalSpy updated(&t.store(), &BrainDumpStore::item_updated);
             const auto u = t.store().update(c.id, json{{"colour", "red"}, {"id", "stolen"}, {"topic", "Errands"}});
             ASSERT_TRUE(u);
             EXPECT_EQ(u->id, c.id);
             EXPECT_EQ(u->topic, "Errands");
             EXPECT_EQ(u->updated_at, c.updated_at + 60);
             EXPECT_EQ(updated.count(), 1);
             EXPECT_FALSE(t.store().update("nope", json{{"topic", "x"}}));
             EXPECT_EQ(updated.count(), 1);
             EXPECT_TRUE(t.store().toggle_pin(c.id)->pinned);
             EXPECT_FALSE(t.store().toggle_pin(c.id)->pinned);
             EXPECT_EQ(t.store().mark_done(c.id)->status, "done");
             EXPECT_TRUE(t.store().all().empty());
         }},
        {"merge_extra keeps the keys another writer put in extra, whichever lands first",
         [](BrainDumpTest& t) {
             const json alarm = {{"alarm_at_ts", 1800.0}, {"appointment_at_ts", 3600.0}, {"travel_minutes", 20}};
             const json answer = {{"estimated_minutes", 20}, {"when", "tomorrow 9am"}};
             for (const bool alarm_first : {true, false}) {
                 SCOPED_TRACE(alarm_first);
                 const auto c = t.store().add("dentist", "note", json{{"kept", "yes"}, {"when", "old"}});
                 QSignalSpy updated(&t.store(), &BrainDumpStore::item_updated);
                 if (alarm_first) t.store().merge_extra(c.id, alarm);
                 t.store().merge_extra(c.id, answer, json{{"category", "task"}, {"extra", json::object()}});
                 if (!alarm_first) t.store().merge_extra(c.id, alarm);
                 const auto all = t.store().all();
                 const BrainDumpItem& got = all.back();
                 EXPECT_EQ(got.category, "task");
                 const json want = {{"kept", "yes"},         {"when", "tomorrow 9am"},
                                    {"estimated_minutes", 20}, {"alarm_at_ts", 1800.0},
                                    {"appointment_at_ts", 3600.0}, {"travel_minutes", 20}};
                 EXPECT_EQ(got.extra.size(), want.size()) << got.extra.dump();
                 for (const auto& [key, value] : want.items()) EXPECT_EQ(got.extra.value(key, json()), value) << key;
                 EXPECT_EQ(updated.count(), 2);
             }
             EXPECT_FALSE(t.store().merge_extra("gone", json{{"alarm_at_ts", 1.0}}));
         }},
        {"archive_stale leaves pinned, done and archived alone",
         [](BrainDumpTest& t) {
             const double now = t.clk_.now();
             const double d = 86400.0;
             t.store().restore(std::vector<json>{
                 {{"id", "old"}, {"updated_at", now - 31 * d}},
                 {{"id", "pinned"}, {"pinned", true}, {"updated_at", now - 31 * d}},
                 {{"id", "done"}, {"status", "done"}, {"updated_at", now - 31 * d}},
                 {{"id", "archived"}, {"status", "archived"}, {"updated_at", now - 99 * d}},
                 {{"id", "recent"}, {"updated_at", now - 29 * d}},
                 {{"id", "no-update"}, {"updated_at", 0.0}, {"created_at", now - 40 * d}},
             });
             QSignalSpy cleared(&t.store(), &BrainDumpStore::items_cleared);
             const auto saves = t.count_saves();
             EXPECT_EQ(t.store().archive_stale(0), 0);
             EXPECT_EQ(t.store().archive_stale(-3), 0);
             EXPECT_EQ(*saves, 0);
             EXPECT_EQ(t.store().archive_stale(30), 2);
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(cleared.count(), 1);
             EXPECT_EQ(ids(t.store().all("archived")), (std::vector<std::string>{"old", "archived", "no-update"}));
             EXPECT_EQ(t.store().all("archived")[0].updated_at, now);
             EXPECT_EQ(ids(t.store().all()), (std::vector<std::string>{"pinned", "recent"}));
             EXPECT_EQ(t.store().archive_stale(30), 0);
             EXPECT_EQ(*saves, 1);
         }},
        {"600 deletes leave the newest 500 tombstones",
         [](BrainDumpTest& t) {
             std::vector<std::string> made;
             for (int i = 0; i < 600; ++i) made.push_back(t.store().add("milk").id);
             QSignalSpy removed(&t.store(), &BrainDumpStore::item_removed);
             for (const std::string& id : made) {
                 t.clk_.advance(1);
                 ASSERT_TRUE(t.store().remove(id));
             }
             EXPECT_EQ(removed.count(), 600);
             const auto tombs = t.store().tombstones();
             ASSERT_EQ(tombs.size(), 500u);
             EXPECT_EQ(tombs.front().id, made[100]);
             EXPECT_EQ(tombs.back().id, made[599]);
             EXPECT_EQ(tombs.back().deleted_at, t.clk_.now());
             EXPECT_FALSE(t.store().remove(made[0]));
             EXPECT_EQ(t.file_json()["tombstones"].size(), 500u);
         }},
        {"sync_upsert of an equal record answers false but saves when it dropped a tombstone",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("dentist", "reminder", json{{"when", "tomorrow 9am"}, {"estimated_minutes", 30}});
             const auto saves = t.count_saves();
             QSignalSpy updated(&t.store(), &BrainDumpStore::item_updated);
             // The same record with its extra keys in another order.
             json same = c.to_json();
             same["extra"] = json{{"estimated_minutes", 30.0}, {"when", "tomorrow 9am"}};
             EXPECT_FALSE(t.store().sync_upsert(same));
             EXPECT_EQ(*saves, 0);
             t.store().record_tombstone(c.id, 5.0);
             EXPECT_FALSE(t.store().sync_upsert(c.to_json()));
             EXPECT_EQ(*saves, 1);
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_EQ(updated.count(), 0);
             EXPECT_FALSE(t.store().sync_upsert(json{{"id", "  "}, {"content", "x"}}));
             json changed = c.to_json();
             changed["status"] = "done";
             EXPECT_TRUE(t.store().sync_upsert(changed));
             EXPECT_EQ(updated.count(), 1);
             EXPECT_EQ(t.store().all("done").size(), 1u);
         }},
        {"sync_upsert of a tombstoned id without a record brings it back",
         [](BrainDumpTest& t) {
             t.store().record_tombstone("remote-1", 10.0);
             QSignalSpy added(&t.store(), &BrainDumpStore::item_added);
             EXPECT_TRUE(t.store().sync_upsert(
                 json{{"id", " remote-1 "}, {"content", "orchid"}, {"category", "Idea"}, {"updated_at", 42.5}, {"junk", 1}}));
             EXPECT_EQ(added.count(), 1);
             EXPECT_TRUE(t.store().tombstones().empty());
             const auto back = t.store().all();
             ASSERT_EQ(back.size(), 1u);
             EXPECT_EQ(back[0].id, "remote-1");
             EXPECT_EQ(back[0].updated_at, 42.5);    // taken as it came
             EXPECT_EQ(back[0].category, "Idea");    // not checked on this road
         }},
        {"sync_conflict_copy only when the words changed",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("call the dentist", "task", json{{"when", "friday"}});
             t.store().mark_done(c.id);
             json status_only = c.to_json();
             status_only["status"] = "archived";
             status_only["category"] = "idea";
             EXPECT_FALSE(t.store().sync_conflict_copy(status_only));
             EXPECT_FALSE(t.store().sync_conflict_copy(json{{"id", "unknown"}, {"content", "x"}}));
             EXPECT_EQ(t.store().all(std::nullopt).size(), 1u);
             json words = c.to_json();
             words["content"] = "call the dentist at nine";
             t.clk_.advance(120);
             QSignalSpy added(&t.store(), &BrainDumpStore::item_added);
             const auto id = t.store().sync_conflict_copy(words);
             ASSERT_TRUE(id);
             EXPECT_EQ(added.count(), 1);
             const auto copies = t.store().all();
             ASSERT_EQ(copies.size(), 1u);
             const BrainDumpItem& copy = copies[0];
             EXPECT_EQ(copy.id, *id);
             EXPECT_EQ(copy.content, "(conflict copy 2025-05-06 10:32) call the dentist");
             EXPECT_EQ(copy.category, "task");
             EXPECT_EQ(copy.status, "open");
             EXPECT_EQ(copy.extra, (json{{"when", "friday"}}));
             EXPECT_EQ(copy.created_at, t.clk_.now());
             EXPECT_TRUE(copy.topic.empty());
             // Missing content on the other side counts as empty text: a change.
             EXPECT_TRUE(t.store().sync_conflict_copy(json{{"id", c.id}}));
         }},
        {"sync_delete keeps the first tombstone's time",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("milk");
             QSignalSpy removed(&t.store(), &BrainDumpStore::item_removed);
             const auto saves = t.count_saves();
             EXPECT_TRUE(t.store().sync_delete(c.id, 77.0));
             EXPECT_EQ(removed.count(), 1);
             EXPECT_FALSE(t.store().sync_delete(c.id, 78.0));
             EXPECT_EQ(*saves, 2);  // saved in every case
             EXPECT_EQ(removed.count(), 1);
             EXPECT_EQ(t.store().tombstones(), (std::vector<BrainDumpTombstone>{{c.id, 77.0}}));
             EXPECT_TRUE(t.store().sync_delete("never-here"));
             EXPECT_EQ(t.store().tombstones().back().deleted_at, t.clk_.now());
             EXPECT_FALSE(t.store().sync_delete("  "));
         }},
        {"restore twice puts nothing back the second time",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("orchid", "idea", json{{"alarm_at_ts", 1.5}});
             t.store().update(c.id, json{{"topic", "Garden"}, {"pinned", true}});
             const auto before = t.store().all();
             ASSERT_TRUE(t.store().remove(c.id));
             QSignalSpy cleared(&t.store(), &BrainDumpStore::items_cleared);
             EXPECT_EQ(t.store().restore(before), 1u);
             EXPECT_EQ(t.store().restore(before), 0u);
             EXPECT_EQ(cleared.count(), 1);
             EXPECT_EQ(t.store().all(), before);
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_EQ(t.store().restore(std::vector<json>{json(3), c.to_json()}), 0u);
         }},
        {"clear tombstones every capture",
         [](BrainDumpTest& t) {
             t.store().add("milk");
             t.store().add("orchid");
             QSignalSpy cleared(&t.store(), &BrainDumpStore::items_cleared);
             t.store().clear();
             EXPECT_EQ(cleared.count(), 1);
             EXPECT_TRUE(t.store().all(std::nullopt).empty());
             EXPECT_EQ(t.store().tombstones().size(), 2u);
         }},
        {"search looks at content and category without regard to case",
         [](BrainDumpTest& t) {
             t.store().add("Call the DENTIST", "task");
             t.store().add("orchid", "idea");
             const auto done = t.store().add("dentist bill", "note");
             t.store().mark_done(done.id);
             EXPECT_EQ(t.store().search("  dentist ").size(), 1u);
             EXPECT_EQ(t.store().search("IDEA").size(), 1u);
             EXPECT_EQ(t.store().search(" ").size(), 2u);
             EXPECT_EQ(t.store().search("dentist", std::nullopt).size(), 2u);
         }},
        {"stamp_updated sets the server time and saves",
         [](BrainDumpTest& t) {
             const auto c = t.store().add("milk");
             const auto saves = t.count_saves();
             EXPECT_TRUE(t.store().stamp_updated(c.id, 123.5));
             EXPECT_FALSE(t.store().stamp_updated("nope", 1.0));
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(t.restart().all().at(0).updated_at, 123.5);
         }},
        {"the reader gives the captures as mappings",
         [](BrainDumpTest& t) {
             t.store().add("milk", "task");
             t.store().mark_done(t.store().add("orchid").id);
             const BrainDumpReader& reader = t.store();
             const auto open = reader.records();
             ASSERT_EQ(open.size(), 1u);
             EXPECT_EQ(open[0]["category"], "task");
             EXPECT_EQ(reader.records(std::nullopt).size(), 2u);
         }},
        {"{} and white space load empty without a set-aside",
         [](BrainDumpTest& t) {
             for (const char* text : {"{}", "  \n\t ", ""}) {
                 write_file(t.path_, text);
                 EXPECT_TRUE(t.restart().all(std::nullopt).empty());
                 EXPECT_FALSE(exists(t.path_ + ".bad"));
                 EXPECT_EQ(test::read_bytes(t.path_), QByteArray(text));  // nothing written at load
             }
         }},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = fresh_path("edge" + std::to_string(++k), "brain_dump.json");
        store_.reset();
        clk_.set_local(QDateTime(QDate(2025, 5, 6), QTime(10, 30)));
        c.run(*this);
    }
}

TEST_F(BrainDumpTest, FileFormIsOrderedIndentedAndKeepsNonAscii) {
    clk_.set(1765000000.0);
    const auto c = store().add(" Москва — orchid ", "idea",
                               json{{"when", "tomorrow 9am"},
                                    {"ratio", std::nan("")},
                                    {"big", {1.0, -std::numeric_limits<double>::infinity()}},
                                    {"inf", std::numeric_limits<double>::infinity()}});
    store().sync_delete("older", 1700000000.5);
    store().sync_delete("newer", 1700000001.0);
    const std::string expected = R"({
  "items": [
    {
      "id": ")" + c.id + R"(",
      "content": "Москва — orchid",
      "category": "idea",
      "topic": "",
      "status": "open",
      "pinned": false,
      "created_at": 1765000000.0,
      "updated_at": 1765000000.0,
      "extra": {
        "when": "tomorrow 9am",
        "ratio": "nan",
        "big": [
          1.0,
          "-inf"
        ],
        "inf": "inf"
      }
    }
  ],
  "tombstones": [
    {
      "id": "older",
      "deleted_at": 1700000000.5
    },
    {
      "id": "newer",
      "deleted_at": 1700000001.0
    }
  ]
})";
    EXPECT_EQ(file_text(), expected);
    EXPECT_EQ(c.extra["ratio"], "nan");  // the signal and the caller see what the file holds
    const auto before = store().all();
    EXPECT_EQ(restart().all(), before);
    EXPECT_EQ(store().document_text(), expected);
}

TEST_F(BrainDumpTest, UnreadableFileIsSetAsideAndNeverOverwritten) {
    const std::vector<QByteArray> bad = {
        QByteArray(R"({"items": [ {"content": "dentist")"), QByteArray("[1, 2]"), QByteArray("\xff\xfe{}"),
        QByteArray(R"({"items": ["milk"]})"), QByteArray(R"({"items": "milk"})"), QByteArray(R"({"tombstones": 4})")};
    for (const QByteArray& b : bad) {
        SCOPED_TRACE(b.toStdString());
        QFile::remove(QString::fromStdString(path_ + ".bad"));
        write_file(path_, b);
        BrainDumpStore& s = restart();
        EXPECT_TRUE(s.all(std::nullopt).empty());
        // A capture that is no record is only left out: its file goes aside
        // at the first save; an unreadable file at once.
        const bool unreadable = b != QByteArray(R"({"items": ["milk"]})");
        EXPECT_EQ(test::read_bytes(path_ + ".bad") == b, unreadable);
        s.add("orchid");
        s.flush();
        EXPECT_EQ(test::read_bytes(path_ + ".bad"), b);
        EXPECT_EQ(restart().all().size(), 1u);
    }
}

TEST_F(BrainDumpTest, UndecryptableFileIsMovedAsideBeforeTheFirstSave) {
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    write_file(path_, enc);
    EXPECT_TRUE(store().all(std::nullopt).empty());
    EXPECT_EQ(test::read_bytes(path_), enc);  // nothing written at load
    store().add("milk");
    store().flush();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), enc);
    EXPECT_FALSE(exists(path_ + ".bad"));
    EXPECT_EQ(restart().all().size(), 1u);
}

// Sync's worker thread and the GUI thread change the store at once: nothing
// is lost, in memory or on disk.
TEST_F(BrainDumpTest, SyncThreadAndGuiThreadLoseNothing) {
    BrainDumpStore& s = store();
    const auto first = s.add("milk");
    constexpr int kRounds = 200;
    std::set<std::string> pushed;
    std::thread sync([&] {
        for (int i = 0; i < kRounds; ++i) {
            const auto listed = s.all(std::nullopt);
            s.stamp_updated(listed.back().id, 5000.0 + i);
            s.sync_upsert(json{{"id", "remote-" + std::to_string(i)}, {"content", "orchid"}, {"created_at", 1.0}});
            s.sync_delete("gone-" + std::to_string(i), 1.0 + i);
            pushed.insert("remote-" + std::to_string(i));
        }
    });
    std::vector<std::string> added;
    for (int i = 0; i < kRounds; ++i) {
        added.push_back(s.add("dentist " + std::to_string(i)).id);
        s.toggle_pin(first.id);
    }
    sync.join();

    auto check = [&](BrainDumpStore& st) {
        const auto all = st.all(std::nullopt);
        EXPECT_EQ(all.size(), 1u + kRounds + kRounds);
        std::set<std::string> have;
        for (const auto& c : all) have.insert(c.id);
        for (const std::string& id : added) EXPECT_TRUE(have.count(id)) << id;
        for (const std::string& id : pushed) EXPECT_TRUE(have.count(id)) << id;
        EXPECT_EQ(st.tombstones().size(), static_cast<std::size_t>(kRounds));
        EXPECT_FALSE(all.front().pinned);  // an even number of flips
    };
    check(s);
    check(restart());
}

}  // namespace
}  // namespace orvane
