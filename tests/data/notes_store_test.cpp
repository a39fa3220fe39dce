#include "data/notes_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "capture_fixture.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"

namespace orvane {
namespace {

class NotesStoreTest : public capture_test::CaptureTest {
public:  // the edge-case table reaches in from lambdas
    NotesStoreTest() { clk_.set_local(QDateTime(QDate(2026, 3, 4), QTime(9, 15))); }

    NotesStore& store() {
        if (!store_) store_ = std::make_unique<NotesStore>(path_);
        return *store_;
    }
    NotesStore& restart() {
        store_.reset();
        return store();
    }
    std::string file_text() const {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    // Counts writes through the sync hook every write ends with.
    std::shared_ptr<int> count_saves() {
        auto saves = std::make_shared<int>(0);
        store().add_sync_listener(std::weak_ptr<const void>(saves), [p = saves.get()] { ++*p; });
        return saves;
    }
    // Signals of every kind, counted together.
    struct Spies {
        explicit Spies(NotesStore& s)
            : added(&s, &NotesStore::note_added), updated(&s, &NotesStore::note_updated),
              removed(&s, &NotesStore::note_removed) {}
        qsizetype total() const { return added.count() + updated.count() + removed.count(); }
        QSignalSpy added, updated, removed;
    };

    std::string path_ = dir_.file("data/notes.json");
    std::unique_ptr<NotesStore> store_;
};

TEST_F(NotesStoreTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(NotesStoreTest&)> run;
    };
    const std::vector<Case> cases = {
        {"an empty title over a heading lists by the heading's words; the snippet keeps the #",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("  ", "# Plans\n\n  milk and bread  \n");
             EXPECT_EQ(n.display_title(), "Plans");
             EXPECT_EQ(n.snippet(), "# Plans milk and bread");
             EXPECT_EQ(n.title, "");
         }},
        {"a title repeated as the first body line: the snippet starts on the second",
         [](NotesStoreTest& t) {
             const Note n = t.store().add(" Ideas ", "Ideas\nmilk\n\n orchid ");
             EXPECT_EQ(n.title, "Ideas");
             EXPECT_EQ(n.snippet(), "milk orchid");
             EXPECT_EQ(n.snippet(6), "milk o…");
         }},
        {"update with equal values stamps, writes and signals nothing",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("Ideas", "milk");
             t.store().update(n.id, json{{"tags", {"home"}}});
             const Note before = *t.store().get(n.id);
             t.clk_.advance(30);
             auto saves = t.count_saves();
             Spies spies(t.store());
             const auto same = t.store().update(n.id, json{{"title", "Ideas"},
                                                           {"body_md", "milk"},
                                                           {"tags", {"home"}},
                                                           {"colour", "red"}});
             ASSERT_TRUE(same);
             EXPECT_EQ(*same, before);
             EXPECT_EQ(*saves, 0);
             EXPECT_EQ(spies.total(), 0);
             // A real change stamps once, writes once and signals once.
             const auto changed = t.store().update(n.id, json{{"body_md", "milk, eggs"}, {"id", "stolen"}});
             EXPECT_EQ(changed->id, n.id);
             EXPECT_EQ(changed->updated_at, t.clk_.now());
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(spies.updated.count(), 1);
             EXPECT_FALSE(t.store().update("absent", json{{"title", "x"}}));
         }},
        {"restore in the delete's clock tick stamps 0.001 s after the delete",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("Ideas", "milk");
             t.clk_.advance(5);
             ASSERT_TRUE(t.store().soft_delete(n.id));
             const double deleted_at = t.clk_.now();
             EXPECT_FALSE(t.store().soft_delete(n.id));
             EXPECT_EQ(t.store().tombstones(), (std::vector<NoteTombstone>{{n.id, deleted_at}}));
             EXPECT_TRUE(t.store().all().empty());
             EXPECT_EQ(t.store().all(true).size(), 1u);
             const auto back = t.store().restore(n.id);
             ASSERT_TRUE(back);
             EXPECT_DOUBLE_EQ(back->updated_at, deleted_at + 0.001);
             EXPECT_FALSE(back->deleted);
             EXPECT_EQ(back->deleted_at, 0.0);
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_FALSE(t.store().restore(n.id));  // live already
             // A later restore takes the clock's own time.
             t.store().soft_delete(n.id);
             t.clk_.advance(2);
             EXPECT_EQ(t.store().restore(n.id)->updated_at, t.clk_.now());
         }},
        {"sync_upsert of an identical copy whose id kept a tombstone drops it, writes and answers false",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("Ideas", "milk");
             t.store().record_tombstone(n.id, 100.0);
             auto saves = t.count_saves();
             Spies spies(t.store());
             EXPECT_FALSE(t.store().sync_upsert(n.to_json()));
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(spies.total(), 0);
             // Identical without a tombstone: not even a write.
             EXPECT_FALSE(t.store().sync_upsert(n.to_json()));
             EXPECT_EQ(*saves, 1);
         }},
        {"a deleted copy keeps the tombstone; a live one brings the note back in its place",
         [](NotesStoreTest& t) {
             t.store().add("First", "milk");
             const Note n = t.store().add("Ideas", "milk");
             t.store().soft_delete(n.id);
             json payload = t.store().get(n.id)->to_json();
             payload["body_md"] = "orchid";
             EXPECT_TRUE(t.store().sync_upsert(payload));
             EXPECT_EQ(t.store().tombstones().size(), 1u);
             payload["deleted"] = false;
             payload["deleted_at"] = 0.0;
             payload["id"] = "  " + n.id + " ";
             EXPECT_TRUE(t.store().sync_upsert(payload));
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_EQ(t.store().get(n.id)->body_md, "orchid");
             EXPECT_EQ(t.store().count(), 2u);
             EXPECT_FALSE(t.store().sync_upsert(json{{"id", "  "}, {"title", "x"}}));
         }},
        {"sync_delete of an unknown id records one and answers true; again false but still writes",
         [](NotesStoreTest& t) {
             auto saves = t.count_saves();
             EXPECT_TRUE(t.store().sync_delete("never-seen", 1700000000.5));
             EXPECT_EQ(t.store().tombstones(), (std::vector<NoteTombstone>{{"never-seen", 1700000000.5}}));
             EXPECT_FALSE(t.store().sync_delete("never-seen", 1700000009.0));
             EXPECT_EQ(t.store().tombstones().size(), 1u);
             EXPECT_EQ(*saves, 2);
             EXPECT_FALSE(t.store().sync_delete(" "));
             // A live note takes the remote time as its delete and edit time.
             const Note n = t.store().add("Ideas", "milk");
             QSignalSpy removed(&t.store(), &NotesStore::note_removed);
             EXPECT_TRUE(t.store().sync_delete(n.id, 1700000100.0));
             const Note gone = *t.store().get(n.id);
             EXPECT_TRUE(gone.deleted);
             EXPECT_EQ(gone.deleted_at, 1700000100.0);
             EXPECT_EQ(gone.updated_at, 1700000100.0);
             EXPECT_EQ(removed.count(), 1);
             EXPECT_EQ(t.store().sync_delete("", 0), false);
             EXPECT_TRUE(t.store().sync_delete("fresh"));
             EXPECT_EQ(t.store().tombstones().back().deleted_at, t.clk_.now());
         }},
        {"a conflict copy only when title, body or tags differ",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("Ideas", "milk");
             t.store().update(n.id, json{{"tags", {"home"}}});
             json theirs = t.store().get(n.id)->to_json();
             theirs["pinned"] = true;
             theirs["updated_at"] = 1.0;
             EXPECT_FALSE(t.store().sync_conflict_copy(theirs));
             // A missing value reads as empty, so a payload without tags differs.
             EXPECT_TRUE(t.store().sync_conflict_copy(json{{"id", n.id}, {"title", "Ideas"}, {"body_md", "milk"}}));
             theirs["body_md"] = "orchid";
             t.clk_.advance(60);
             const auto copy_id = t.store().sync_conflict_copy(theirs);
             ASSERT_TRUE(copy_id);
             const Note copy = *t.store().get(*copy_id);
             EXPECT_EQ(copy.title, "Ideas (conflict copy 2026-03-04 09:16)");
             EXPECT_EQ(copy.body_md, "milk");
             EXPECT_EQ(copy.tags, (std::vector<std::string>{"home", "conflict-copy"}));
             EXPECT_FALSE(copy.pinned);
             EXPECT_EQ(copy.created_at, t.clk_.now());
             EXPECT_NE(copy.id, n.id);
             EXPECT_FALSE(t.store().sync_conflict_copy(json{{"id", "absent"}, {"body_md", "x"}}));
             t.store().soft_delete(n.id);
             EXPECT_FALSE(t.store().sync_conflict_copy(theirs));
         }},
        {"the conflict copy of an untitled note carries its display title, cut to 300 characters",
         [](NotesStoreTest& t) {
             const Note n = t.store().add("", "# Plans\nmilk");
             const auto id = t.store().sync_conflict_copy(json{{"id", n.id}, {"body_md", "orchid"}});
             EXPECT_EQ(t.store().get(*id)->title, "Plans (conflict copy 2026-03-04 09:15)");
             const Note long_one = t.store().add(std::string(400, 'x'), "milk");
             const auto long_id = t.store().sync_conflict_copy(json{{"id", long_one.id}});
             EXPECT_EQ(t.store().get(*long_id)->title, std::string(300, 'x'));
         }},
        {"the 501st tombstone pushes out the oldest",
         [](NotesStoreTest& t) {
             for (int i = 0; i <= 500; ++i) t.store().sync_delete("t" + std::to_string(i), 1000.0 + i);
             const auto tombs = t.store().tombstones();
             ASSERT_EQ(tombs.size(), 500u);
             EXPECT_EQ(tombs.front().id, "t1");
             EXPECT_EQ(tombs.back().id, "t500");
         }},
        {"find_by_title by a body's first line, without regard to case",
         [](NotesStoreTest& t) {
             const Note untitled = t.store().add("", "\n  ## Milk Run  \nbread");
             const Note titled = t.store().add("Москва Trip", "milk");
             EXPECT_EQ(t.store().find_by_title(" milk run ")->id, untitled.id);
             EXPECT_EQ(t.store().find_by_title("MILK RUN")->id, untitled.id);
             EXPECT_EQ(t.store().find_by_title("москва trip")->id, titled.id);
             EXPECT_FALSE(t.store().find_by_title("   "));
             EXPECT_FALSE(t.store().find_by_title("bread"));
             t.store().soft_delete(untitled.id);
             EXPECT_FALSE(t.store().find_by_title("milk run"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_.reset();
        QFile::remove(QString::fromStdString(path_));
        clk_.set_local(QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
        c.run(*this);
    }
}

// The library's order, search, tags and the agent view read the same notes.
TEST_F(NotesStoreTest, LibraryOrderSearchAndTags) {
    const Note a = store().add("Alpha", "milk and bread");
    clk_.advance(1);
    const Note b = store().add("Beta", "orchid care");
    clk_.advance(1);
    const Note c = store().add("Gamma", "dentist at nine");
    store().update(a.id, json{{"tags", {"Home", " errands "}}});
    clk_.advance(1);
    store().update(b.id, json{{"tags", {"home", "Garden"}}});  // b is now the newest edit
    store().toggle_pin(c.id);
    const auto ids = [](const std::vector<Note>& notes) {
        std::vector<std::string> out;
        for (const Note& n : notes) out.push_back(n.id);
        return out;
    };
    EXPECT_EQ(ids(store().all()), (std::vector<std::string>{c.id, b.id, a.id}));
    EXPECT_EQ(ids(store().search("  MILK ")), (std::vector<std::string>{a.id}));
    EXPECT_EQ(ids(store().search("garden")), (std::vector<std::string>{b.id}));  // tags count
    EXPECT_EQ(ids(store().search("alpha\nmilk")), (std::vector<std::string>{a.id}));
    EXPECT_EQ(ids(store().search(" ")), ids(store().all()));
    EXPECT_EQ(ids(store().by_tag(" HOME ")), (std::vector<std::string>{b.id, a.id}));
    EXPECT_EQ(store().all_tags(), (std::vector<std::string>{" errands ", "Garden", "Home", "home"}));
    store().soft_delete(b.id);
    EXPECT_EQ(store().all_tags(), (std::vector<std::string>{" errands ", "Home"}));
    EXPECT_TRUE(store().search("orchid").empty());
    EXPECT_EQ(store().count(), 2u);
    // Agent access reads the same store through its seam.
    const NotesLibrary& library = store();
    EXPECT_EQ(ids(library.all()), (std::vector<std::string>{c.id, a.id}));
    EXPECT_TRUE(library.get(b.id)->deleted);
    EXPECT_EQ(library.path(), path_);
}

TEST_F(NotesStoreTest, FileFormIsOrderedIndentedAndEscapesNonAscii) {
    clk_.set(1765000000.0);
    const Note n = store().add(" Москва — plan ", "milk 😀\n- [x] done");
    store().update(n.id, json{{"tags", {"café", "home"}}, {"pinned", true}});
    store().sync_upsert(json{{"id", "remote"},
                             {"title", ""},
                             {"body_md", "orchid"},
                             {"created_at", std::nan("")},
                             {"updated_at", 1700000000.25},
                             {"deleted", true},
                             {"deleted_at", 1700000000.25}});
    store().sync_delete("gone", 1700000001.0);
    const std::string expected = R"({
  "notes": [
    {
      "id": ")" + n.id + R"(",
      "title": "\u041c\u043e\u0441\u043a\u0432\u0430 \u2014 plan",
      "body_md": "milk \ud83d\ude00\n- [x] done",
      "tags": [
        "caf\u00e9",
        "home"
      ],
      "pinned": true,
      "created_at": 1765000000.0,
      "updated_at": 1765000000.0,
      "deleted": false,
      "deleted_at": 0.0
    },
    {
      "id": "remote",
      "title": "",
      "body_md": "orchid",
      "tags": [],
      "pinned": false,
      "created_at": "nan",
      "updated_at": 1700000000.25,
      "deleted": true,
      "deleted_at": 1700000000.25
    }
  ],
  "tombstones": [
    {
      "id": "gone",
      "deleted_at": 1700000001.0
    }
  ]
})";
    EXPECT_EQ(file_text(), expected);
    // The same text nlohmann's ASCII dump gives for the same content, and it
    // reads back as it was (the time JSON cannot hold takes the default).
    json parsed = json::parse(expected);
    EXPECT_EQ(parsed.dump(2, ' ', true), expected);
    const Note mine = *store().get(n.id);
    NotesStore& again = restart();
    EXPECT_EQ(*again.get(n.id), mine);
    EXPECT_EQ(again.get("remote")->body_md, "orchid");
    EXPECT_EQ(again.tombstones().size(), 1u);
    // A change after the restart rewrites only that note; the file stays whole.
    again.update(n.id, json{{"pinned", false}});
    const json after = json::parse(file_text());
    EXPECT_EQ(after["notes"].size(), 2u);
    EXPECT_EQ(after["notes"][0]["pinned"], false);
    EXPECT_EQ(after["notes"][1]["body_md"], "orchid");
}

TEST_F(NotesStoreTest, EmptyListsAreWrittenAsEmptyBrackets) {
    NotesStore& s = store();
    const Note n = s.add();
    s.soft_delete(n.id);
    s.restore(n.id);
    const std::string text = file_text();
    EXPECT_NE(text.find("\n  \"tombstones\": []\n}"), std::string::npos) << text;
    EXPECT_EQ(json::parse(text)["notes"].size(), 1u);
}

TEST_F(NotesStoreTest, UnreadableFileIsSetAsideWithItsWarning) {
    std::mutex mu;
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& line) {
        std::lock_guard lk(mu);
        lines.push_back(line);
    });
    // A note that is no record ("milk") is skipped rather than the whole
    // file: the file as it was goes aside at the first save instead.
    struct Bad {
        QByteArray bytes;
        bool unreadable;
    };
    const std::vector<Bad> bad = {{QByteArray(R"({"notes": [ {"title": "dentist")"), true},
                                  {QByteArray("[1, 2]"), true},
                                  {QByteArray(R"({"notes": ["milk"]})"), false},
                                  {QByteArray(R"({"notes": "milk"})"), true}};
    for (const auto& [b, unreadable] : bad) {
        SCOPED_TRACE(b.toStdString());
        store_.reset();
        QFile::remove(QString::fromStdString(path_ + ".bad"));
        write_file(path_, b);
        {
            std::lock_guard lk(mu);
            lines.clear();
        }
        NotesStore& s = store();
        EXPECT_TRUE(s.all(true).empty());
        EXPECT_EQ(test::read_bytes(path_ + ".bad") == b, unreadable);
        {
            std::lock_guard lk(mu);
            bool warned = false;
            for (const std::string& l : lines)
                warned |= l.find("Notes file unreadable (") != std::string::npos &&
                          l.find("); backing up to .bad and starting empty") != std::string::npos;
            EXPECT_EQ(warned, unreadable);
        }
        s.add("orchid");
        s.flush();
        EXPECT_EQ(test::read_bytes(path_ + ".bad"), b);
        EXPECT_EQ(restart().all().size(), 1u);
    }
    log::remove_sink(sink);
    // A stored note without an id gets one; a missing tombstone list is none.
    store_.reset();
    write_file(path_, R"({"notes": [{"title": "Ideas", "pinned": "yes"}, {"id": "", "body_md": "milk"}]})");
    const auto notes = store().all();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].id.size(), 36u);
    EXPECT_EQ(notes[1].id.size(), 36u);
    EXPECT_FALSE(notes[0].pinned);
    EXPECT_TRUE(store().tombstones().empty());
}

// The key of an encrypted file is gone: it reads back empty, and the next
// write must not replace the person's notes.
TEST_F(NotesStoreTest, UndecryptableFileIsMovedAsideBeforeTheFirstWrite) {
    const QByteArray enc = QByteArray("ORVANE-ENC1\n") + QByteArray("\x50\x4b\x03\x04 ciphertext", 15);
    write_file(path_, enc);
    EXPECT_TRUE(store().all(true).empty());
    EXPECT_EQ(test::read_bytes(path_), enc);  // nothing written at load
    store().add("Ideas", "milk");
    store().flush();
    EXPECT_EQ(test::read_bytes(path_ + ".undecryptable"), enc);
    EXPECT_FALSE(exists(path_ + ".bad"));
    EXPECT_EQ(restart().all().size(), 1u);
}

// A sync driver runs the contract on its worker thread while the GUI thread
// adds, edits and deletes: nothing is lost, and every listener runs after
// each write with the lock already released.
TEST_F(NotesStoreTest, SyncDriverThreadAndGuiThreadLoseNothing) {
    NotesStore& s = store();
    const Note first = s.add("Ideas", "milk");
    constexpr int kRounds = 200;
    std::atomic<int> writes{0};
    auto owner = std::make_shared<int>(0);
    std::atomic<int> heard_a{0}, heard_b{0};
    s.add_sync_listener(std::weak_ptr<const void>(owner), [&] {
        (void)s.count();  // would deadlock if called under the store's lock
        ++heard_a;
    });
    s.add_sync_listener(std::weak_ptr<const void>(owner), [&] { ++heard_b; });

    std::set<std::string> pulled;
    int copies = 0;
    std::thread driver([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Push: list, delete markers, stamp what went up.
            const auto live = s.all();
            (void)s.tombstones();
            if (!live.empty() && s.stamp_updated(live.back().id, 5000.0 + i)) ++writes;
            // Pull: a new note, a delete, and an edit both sides made.
            const std::string id = "remote-" + std::to_string(i);
            if (s.sync_upsert(json{{"id", id}, {"body_md", "orchid"}, {"updated_at", 10.0 + i}})) ++writes;
            pulled.insert(id);
            s.sync_delete("gone-" + std::to_string(i), 1.0 + i);
            ++writes;
            if (s.sync_conflict_copy(json{{"id", first.id}, {"title", "Ideas"}, {"body_md", "other " + std::to_string(i)}})) {
                ++copies;
                ++writes;
            }
        }
    });
    std::vector<std::string> added;
    for (int i = 0; i < kRounds; ++i) {
        const Note n = s.add("", "dentist " + std::to_string(i));
        ++writes;
        added.push_back(n.id);
        if (s.update(n.id, json{{"title", "Note " + std::to_string(i)}})) ++writes;
        if (i % 2 == 0 && s.soft_delete(n.id)) ++writes;
    }
    driver.join();
    EXPECT_EQ(heard_a.load(), writes.load());
    EXPECT_EQ(heard_b.load(), writes.load());
    EXPECT_EQ(copies, kRounds);

    auto check = [&](NotesStore& st) {
        const auto every = st.all(true);
        std::set<std::string> have;
        for (const Note& n : every) have.insert(n.id);
        for (const std::string& id : added) EXPECT_TRUE(have.count(id)) << id;
        for (const std::string& id : pulled) EXPECT_TRUE(have.count(id)) << id;
        EXPECT_EQ(every.size(), 1u + kRounds + kRounds + kRounds);
        EXPECT_EQ(st.count(), 1u + kRounds / 2 + kRounds + kRounds);
        EXPECT_EQ(st.tombstones().size(), static_cast<std::size_t>(kRounds + kRounds / 2));
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(st.get(added[static_cast<std::size_t>(i)])->title, "Note " + std::to_string(i));
    };
    check(s);
    check(restart());
}

}  // namespace
}  // namespace orvane
