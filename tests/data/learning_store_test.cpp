#include "data/learning_store.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/conflict_copy.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

// A learning store on a temporary file with a clock the test moves.
class LearningTest : public ::testing::Test {
public:  // the edge-case table reaches in from lambdas
    LearningTest() : scoped_(clk_) { clk_.set_local(QDateTime(QDate(2025, 3, 12), QTime(9, 0))); }

    LearningStore& store() {
        if (!store_) store_ = std::make_unique<LearningStore>(path_);
        return *store_;
    }
    LearningStore& restart() {
        store_.reset();
        return store();
    }
    // The file once every change so far is written (the store writes on its
    // own thread).
    std::string file_text() const {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    void write_file(const json& doc) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
        test::write_bytes(path_, QByteArray::fromStdString(doc.dump(2)));
    }
    // Counts saves through the sync hook every save ends with.
    std::shared_ptr<int> count_saves() {
        auto saves = std::make_shared<int>(0);
        store().add_sync_listener(std::weak_ptr<const void>(saves), [p = saves.get()] { ++*p; });
        return saves;
    }
    std::string today() const { return local_now().date().toString(Qt::ISODate).toStdString(); }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/learning.json");
    std::unique_ptr<LearningStore> store_;
};

// --------------------------------------------------------------- SM-2

struct Step {
    int quality;
    double interval;
    long long repetitions;
    double ease;
    double due_offset;  // seconds after the review
};

struct Sm2Row {
    const char* name;
    std::vector<Step> steps;
};

constexpr double D = 86400.0;

TEST_F(LearningTest, Sm2GradeSequencesFromANewCard) {
    const std::vector<Sm2Row> rows = {
        {"good good good easy, again, good good good",
         {{4, 1, 1, 2.5, 1 * D},
          {4, 6, 2, 2.5, 6 * D},
          {4, 15, 3, 2.5, 15 * D},
          {5, 37.5, 4, 2.6, 37.5 * D},
          {1, 0, 0, 2.06, 600},
          {4, 1, 1, 2.06, 1 * D},
          {4, 6, 2, 2.06, 6 * D},
          {4, 12.36, 3, 2.06, 12.36 * D}}},
        {"quality 3 then good good", {{3, 1, 1, 2.36, D}, {4, 6, 2, 2.36, 6 * D}, {4, 14.16, 3, 2.36, 14.16 * D}}},
        {"easy x3 uses the ease before the review",
         {{5, 1, 1, 2.6, D}, {5, 6, 2, 2.7, 6 * D}, {5, 16.2, 3, 2.8, 16.2 * D}}},
        {"again x4 stops at the floor", {{1, 0, 0, 1.96, 600}, {1, 0, 0, 1.42, 600}, {1, 0, 0, 1.3, 600}, {1, 0, 0, 1.3, 600}}},
        {"quality 0", {{0, 0, 0, 1.7, 600}}},
        {"quality 2", {{2, 0, 0, 2.18, 600}}},
        {"quality 7 clamps to 5", {{7, 1, 1, 2.6, D}}},
        {"quality -1 clamps to 0", {{-1, 0, 0, 1.7, 600}}},
    };
    for (const Sm2Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto card = store().add("front", "back");
        ASSERT_TRUE(card);
        const LearningDaily before = store().daily_counts();
        long long n = 0;
        for (const Step& s : row.steps) {
            ++n;
            SCOPED_TRACE(n);
            clk_.advance(3600);
            const auto g = store().grade(card->id, s.quality);
            ASSERT_TRUE(g);
            EXPECT_DOUBLE_EQ(g->interval_days, s.interval);
            EXPECT_EQ(g->repetitions, s.repetitions);
            EXPECT_NEAR(g->ease, s.ease, 1e-9);
            EXPECT_NEAR(g->due_ts - clk_.now(), s.due_offset, 1e-6);
            EXPECT_EQ(g->review_count, n);
            EXPECT_EQ(g->last_reviewed_ts, clk_.now());
            EXPECT_EQ(store().get(card->id)->ease, g->ease);
            const LearningDaily d = store().daily_counts();
            EXPECT_EQ(d.fresh, before.fresh + 1);  // only the first grade introduces
            EXPECT_EQ(d.reviews, before.reviews + n);
        }
        clk_.set_local(QDateTime(QDate(2025, 3, 12), QTime(9, 0)));
    }
    EXPECT_FALSE(store().grade("no-such-card", GRADE_GOOD));
}

// --------------------------------------------------------------- next_due

struct CardSpec {
    std::string front;
    std::string deck;
    long long review_count;
    double due_offset;      // from now
    double created_offset;  // from now
    bool suspended = false;
};

struct PickCase {
    const char* name;
    std::vector<CardSpec> cards;
    std::optional<std::vector<std::string>> decks;
    int new_per_day;
    int max_reviews;
    long long new_today;
    long long reviews_today;
    std::string expected;  // a front, or empty for nothing
};

TEST_F(LearningTest, NextDuePicksTheAmbientCard) {
    const std::vector<PickCase> cases = {
        {"a due review beats an older new card", {{"new", "", 0, -900, -900}, {"rev", "", 2, -10, -10}}, {}, 20, 200, 0, 0, "rev"},
        {"reviews: soonest due first", {{"r1", "", 1, -10, -10}, {"r2", "", 1, -100, -5}}, {}, 20, 200, 0, 0, "r2"},
        {"reviews tie on list order", {{"r1", "", 1, -50, -1}, {"r2", "", 1, -50, -100}}, {}, 20, 200, 0, 0, "r1"},
        {"new cards by oldest created_at", {{"n1", "", 0, -900, -10}, {"n2", "", 0, -5, -100}}, {}, 20, 200, 0, 0, "n2"},
        {"new cards tie on list order", {{"n1", "", 0, -1, -10}, {"n2", "", 0, -1, -10}}, {}, 20, 200, 0, 0, "n1"},
        {"a new card due later is not introduced", {{"n1", "", 0, 60, -10}}, {}, 20, 200, 0, 0, ""},
        {"a review not yet due leaves the new card", {{"r1", "", 3, 60, -10}, {"n1", "", 0, -1, -1}}, {}, 20, 200, 0, 0, "n1"},
        {"new_per_day 0 introduces nothing", {{"n1", "", 0, -1, -1}}, {}, 0, 200, 0, 0, ""},
        {"today's new cards reached the limit", {{"n1", "", 0, -1, -1}}, {}, 20, 200, 20, 0, ""},
        {"a review still comes past the new limit", {{"r1", "", 1, -1, -1}}, {}, 20, 200, 20, 0, "r1"},
        {"review cap 0 means no cap", {{"r1", "", 1, -1, -1}}, {}, 20, 0, 0, 5000, "r1"},
        {"a reached review cap gives nothing", {{"r1", "", 1, -1, -1}, {"n1", "", 0, -1, -1}}, {}, 20, 200, 0, 200, ""},
        {"suspended cards are skipped", {{"r1", "", 1, -99, -1, true}, {"r2", "", 1, -1, -1}}, {}, 20, 200, 0, 0, "r2"},
        {"other decks are skipped", {{"fr", "French", 1, -99, -1}, {"es", " Spanish ", 1, -1, -1}},
         std::vector<std::string>{"Spanish"}, 20, 200, 0, 0, "es"},
        {"given names are trimmed", {{"fr", "French", 1, -99, -1}, {"es", "Spanish", 1, -1, -1}},
         std::vector<std::string>{"  Spanish\t", ""}, 20, 200, 0, 0, "es"},
        {"only blank names match no card", {{"fr", "French", 1, -99, -1}, {"none", "", 1, -1, -1}},
         std::vector<std::string>{" ", ""}, 20, 200, 0, 0, ""},
        {"an empty list means every deck", {{"fr", "French", 1, -99, -1}}, std::vector<std::string>{}, 20, 200, 0, 0, "fr"},
        {"a card graded Again comes back as a review", {{"n1", "", 0, -1, -999}, {"again", "", 1, -1, -1}}, {}, 20, 200, 0, 0,
         "again"},
    };
    int k = 0;
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double now = clk_.now();
        json items = json::array();
        for (const CardSpec& s : c.cards)
            items.push_back({{"id", s.front + "-id"},
                             {"front", s.front},
                             {"deck", s.deck},
                             {"review_count", s.review_count},
                             {"due_ts", now + s.due_offset},
                             {"created_at", now + s.created_offset},
                             {"suspended", s.suspended}});
        path_ = dir_.file("case" + std::to_string(++k) + "/learning.json");
        QDir().mkpath(QString::fromStdString(dir_.file("case" + std::to_string(k))));
        test::write_bytes(path_, QByteArray::fromStdString(
                                     json{{"items", items},
                                          {"daily", {{"date", today()}, {"new", c.new_today}, {"reviews", c.reviews_today}}},
                                          {"tombstones", json::array()}}
                                         .dump()));
        LearningStore& s = restart();
        const auto got = c.decks ? s.next_due(now, *c.decks, c.new_per_day, c.max_reviews)
                                 : s.next_due(now, c.new_per_day, c.max_reviews);
        EXPECT_EQ(got ? got->front : std::string(), c.expected);
    }
}

// The ambient review asks with the person's settings: the deck list and
// both daily limits come from config.json.
TEST_F(LearningTest, NextDueReadsTheAmbientSettings) {
    ConfigManager config(dir_.file("config.json"), default_config());
    const auto fr = store().add("fr", "", "French");
    const auto es = store().add("es", "", "Spanish");
    ASSERT_TRUE(fr && es);
    clk_.advance(60);
    store().grade(fr->id, GRADE_AGAIN);  // a review card from now on, due in 10 minutes
    clk_.advance(700);
    struct Row {
        const char* name;
        json decks;
        int new_per_day;
        int max_reviews;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"defaults: the due review first", json::array(), 20, 200, "fr"},
        {"a deck list, trimmed", json::array({" Spanish "}), 20, 200, "es"},
        {"no new cards allowed", json::array({"Spanish"}), 0, 200, ""},
        {"today's one grade reaches the cap", json::array(), 20, 1, ""},
        {"a cap of 0 is no cap", json::array(), 20, 0, "fr"},
        {"names that are no text are left out", json::array({7, "Spanish"}), 20, 200, "es"},
        {"only blank names match no card", json::array({"  "}), 20, 200, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        settings::learning_ambient_decks.set(config, r.decks);
        settings::learning_new_per_day.set(config, r.new_per_day);
        settings::learning_max_reviews_per_day.set(config, r.max_reviews);
        const auto got = store().next_due(clk_.now(), config);
        EXPECT_EQ(got ? got->front : std::string(), r.expected);
    }
    // Nothing stored: the defaults of the settings, which are the store's own.
    ConfigManager fresh(dir_.file("fresh/config.json"), json::object());
    const auto got = store().next_due(clk_.now(), fresh);
    EXPECT_EQ(got ? got->front : std::string(), "fr");
    EXPECT_EQ(store().next_due(clk_.now())->front, "fr");
}

// --------------------------------------------------------------- daily counters

TEST_F(LearningTest, DailyCountersRollOverAtLocalMidnightWithoutWriting) {
    {
    test::ScopedEnv tz("TZ", "America/New_York");
    ::tzset();
    clk_.set_local(QDateTime(QDate(2025, 3, 12), QTime(18, 30)));
    const auto card = store().add("front", "back");
    ASSERT_TRUE(store().grade(card->id, GRADE_GOOD));
    EXPECT_EQ(store().daily_counts(), (LearningDaily{"2025-03-12", 1, 1}));

    // 19:00 in New York is midnight in UTC: still the same local day.
    clk_.set_local(QDateTime(QDate(2025, 3, 12), QTime(23, 59)));
    EXPECT_EQ(store().daily_counts(), (LearningDaily{"2025-03-12", 1, 1}));

    const std::string before = file_text();
    const auto writes = store().writer().writes();
    const auto saves = count_saves();
    clk_.advance(120);
    EXPECT_EQ(store().daily_counts(), (LearningDaily{"2025-03-13", 0, 0}));
    EXPECT_FALSE(store().next_due(clk_.now(), 20, 200).has_value());
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(store().writer().writes(), writes);
    EXPECT_EQ(*saves, 0);

    // The next save carries the new day.
    store().set_suspended(card->id, false);
    EXPECT_EQ(json::parse(file_text())["daily"], (json{{"date", "2025-03-13"}, {"new", 0}, {"reviews", 0}}));
    store_.reset();
    }
    ::tzset();
}

// --------------------------------------------------------------- edge cases

TEST_F(LearningTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(LearningTest&)> run;
    };
    const std::vector<Case> cases = {
        {"add with only a front audio",
         [](LearningTest& t) {
             const auto c = t.store().add("  ", "back", "", "clip.mp3");
             ASSERT_TRUE(c);
             EXPECT_EQ(c->front, "");
             EXPECT_EQ(c->audio_front, "clip.mp3");
         }},
        {"add with front and front audio empty is refused",
         [](LearningTest& t) {
             const auto saves = t.count_saves();
             EXPECT_FALSE(t.store().add(" \n", "back", "deck", "", "b.mp3"));
             EXPECT_TRUE(t.store().all().empty());
             EXPECT_EQ(*saves, 0);
         }},
        {"audio names with folders keep their base name",
         [](LearningTest& t) {
             const auto c = t.store().add("f", "b", "d", "../../etc/passwd", "C:\\clips\\back.ogg");
             ASSERT_TRUE(c);
             EXPECT_EQ(c->audio_front, "passwd");
             EXPECT_EQ(c->audio_back, "back.ogg");
             EXPECT_EQ(t.store().resolve_audio("../../etc/passwd"), "");
             EXPECT_EQ(t.store().resolve_audio(".."), "");
             QDir().mkpath(QString::fromStdString(t.store().media_dir()));
             test::write_bytes(t.store().media_dir() + "/back.ogg", "x");
             EXPECT_EQ(t.store().resolve_audio("elsewhere/back.ogg"), t.store().media_dir() + "/back.ogg");
             EXPECT_EQ(t.store().media_dir(), t.path_.substr(0, t.path_.rfind('/')) + "/learning_media");
         }},
        {"texts are trimmed and cut",
         [](LearningTest& t) {
             const auto c = t.store().add(" " + std::string(2100, 'f') + " ", std::string(4100, 'b'),
                                          "  " + std::string(90, 'd'));
             ASSERT_TRUE(c);
             EXPECT_EQ(c->front.size(), 2000u);
             EXPECT_EQ(c->back.size(), 4000u);
             EXPECT_EQ(c->deck, std::string(80, 'd'));
         }},
        {"add_many of 3 over 4999 keeps 5000 and tombstones the two oldest",
         [](LearningTest& t) {
             std::vector<json> seed;
             for (int i = 0; i < 4999; ++i) seed.push_back(json::array({"q" + std::to_string(i), "a"}));
             ASSERT_EQ(t.store().add_many(seed, "old"), 4999u);
             EXPECT_EQ(t.store().room(), 1u);
             const auto all = t.store().all();
             QSignalSpy changed(&t.store(), &LearningStore::items_changed);
             const auto saves = t.count_saves();
             t.store().flush();
             const auto writes = t.store().writer().writes();
             const std::vector<json> three = {json::array({"x", "1"}), json{{"front", "y"}, {"back", "2"}},
                                              json{{"back", "no front"}}, json(42), json::array({"z", "3"})};
             EXPECT_EQ(t.store().add_many(three, " new "), 3u);
             EXPECT_EQ(changed.count(), 1);
             EXPECT_EQ(*saves, 1);
             t.store().flush();
             EXPECT_EQ(t.store().writer().writes(), writes + 1);
             const auto now_all = t.store().all();
             ASSERT_EQ(now_all.size(), 5000u);
             EXPECT_EQ(now_all.front().front, "q2");
             EXPECT_EQ(now_all.back().front, "z");
             EXPECT_EQ(now_all.back().deck, "new");
             const auto tombs = t.store().tombstones();
             ASSERT_EQ(tombs.size(), 2u);
             EXPECT_EQ(tombs[0].id, all[0].id);
             EXPECT_EQ(tombs[1].id, all[1].id);
             EXPECT_EQ(t.store().room(), 0u);
         }},
        {"delete_deck with blanks round the name",
         [](LearningTest& t) {
             t.store().add("a", "", "Spanish");
             t.store().add("b", "", " Spanish ");
             t.store().add("c", "", "French");
             QSignalSpy changed(&t.store(), &LearningStore::items_changed);
             const auto saves = t.count_saves();
             EXPECT_EQ(t.store().delete_deck("  Spanish  "), 2u);
             EXPECT_EQ(t.store().tombstones().size(), 2u);
             EXPECT_EQ(changed.count(), 1);
             EXPECT_EQ(*saves, 1);
             ASSERT_EQ(t.store().all().size(), 1u);
             EXPECT_EQ(t.store().delete_deck("German"), 0u);
             EXPECT_EQ(t.store().delete_deck("  "), 0u);
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(changed.count(), 1);
             EXPECT_EQ(t.store().decks(), std::vector<std::string>{"French"});
         }},
        {"load tidies sound references and blank lines once",
         [](LearningTest& t) {
             t.write_file({{"items",
                            {{{"id", "c1"},
                              {"front", "Hola [sound:hola.mp3]\n\n  \nworld [ANKI : x]"},
                              {"back", "plain"}}}},
                           {"daily", {{"date", "2025-03-12"}, {"new", 2}, {"reviews", 3}}},
                           {"tombstones", {{{"id", "gone"}, {"deleted_at", 5.0}}}}});
             LearningStore& s = t.restart();
             EXPECT_EQ(s.get("c1")->front, "Hola \nworld");
             const std::string once = t.file_text();
             EXPECT_NE(once.find("\"front\": \"Hola \\nworld\""), std::string::npos);
             EXPECT_EQ(s.tombstones().size(), 1u);
             EXPECT_EQ(s.daily_counts(), (LearningDaily{"2025-03-12", 2, 3}));
             // Already tidy: the next load writes nothing (a compact copy stays compact).
             const std::string compact = json::parse(once).dump();
             test::write_bytes(t.path_, QByteArray::fromStdString(compact));
             EXPECT_EQ(t.restart().get("c1")->front, "Hola \nworld");
             EXPECT_EQ(t.file_text(), compact);
         }},
        {"sync_upsert: equal is no save, new drops the tombstone",
         [](LearningTest& t) {
             const auto c = t.store().add("f", "b", "d");
             const auto saves = t.count_saves();
             EXPECT_FALSE(t.store().sync_upsert(c->to_json()));
             EXPECT_EQ(*saves, 0);
             EXPECT_FALSE(t.store().sync_upsert(json{{"id", "  "}, {"front", "x"}}));
             t.store().record_tombstone("remote-1", 10.0);
             QSignalSpy added(&t.store(), &LearningStore::item_added);
             EXPECT_TRUE(t.store().sync_upsert(json{{"id", " remote-1 "}, {"front", std::string(2500, 'x')}, {"ease", 2.1}}));
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(added.count(), 1);
             EXPECT_TRUE(t.store().tombstones().empty());
             EXPECT_EQ(t.store().get("remote-1")->front.size(), 2500u);  // no cuts on this path
             QSignalSpy updated(&t.store(), &LearningStore::item_updated);
             json changed = c->to_json();
             changed["back"] = "other";
             EXPECT_TRUE(t.store().sync_upsert(changed));
             EXPECT_EQ(updated.count(), 1);
             EXPECT_EQ(t.store().all().front().back, "other");
         }},
        {"sync_delete records one tombstone",
         [](LearningTest& t) {
             const auto c = t.store().add("f", "b");
             QSignalSpy removed(&t.store(), &LearningStore::item_removed);
             EXPECT_TRUE(t.store().sync_delete(c->id, 77.0));
             EXPECT_EQ(removed.count(), 1);
             EXPECT_FALSE(t.store().sync_delete(c->id, 78.0));
             EXPECT_EQ(t.store().tombstones(), (std::vector<LearningTombstone>{{c->id, 77.0}}));
             EXPECT_TRUE(t.store().sync_delete("never-here", 0.0));
             EXPECT_EQ(t.store().tombstones().back().deleted_at, t.clk_.now());
         }},
        {"sync_conflict_copy only for text changes",
         [](LearningTest& t) {
             const auto c = t.store().add("Capital of Peru?", "Lima", "Geo");
             json schedule_only = c->to_json();
             schedule_only["ease"] = 1.9;
             schedule_only["due_ts"] = 1.0;
             EXPECT_FALSE(t.store().sync_conflict_copy(schedule_only));
             EXPECT_FALSE(t.store().sync_conflict_copy(json{{"id", "unknown"}, {"front", "x"}}));
             EXPECT_EQ(t.store().all().size(), 1u);
             json words = c->to_json();
             words["back"] = "Lima, Peru";
             t.clk_.advance(5);
             const auto id = t.store().sync_conflict_copy(words);
             ASSERT_TRUE(id);
             const auto copy = t.store().get(*id);
             ASSERT_TRUE(copy);
             EXPECT_NE(*id, c->id);
             EXPECT_EQ(copy->front, conflict_label() + " Capital of Peru?");
             EXPECT_EQ(copy->front.rfind("(conflict copy 2025-03-12 09:00)", 0), 0u);
             EXPECT_TRUE(copy->suspended);
             EXPECT_EQ(copy->back, "Lima");
             EXPECT_EQ(copy->updated_at, t.clk_.now());
             EXPECT_EQ(copy->created_at, c->created_at);
         }},
        {"stamp sets the server time and saves",
         [](LearningTest& t) {
             const auto c = t.store().add("f", "b");
             const auto saves = t.count_saves();
             EXPECT_TRUE(t.store().stamp(c->id, 123.5));
             EXPECT_FALSE(t.store().stamp("nope", 1.0));
             EXPECT_EQ(*saves, 1);
             EXPECT_EQ(t.restart().get(c->id)->updated_at, 123.5);
         }},
        {"delete, pause and edit of a missing id do nothing",
         [](LearningTest& t) {
             const auto saves = t.count_saves();
             EXPECT_FALSE(t.store().remove("nope"));
             t.store().set_suspended("nope", true);
             t.store().update_text("nope", "a", "b");
             EXPECT_EQ(*saves, 0);
             EXPECT_TRUE(t.store().tombstones().empty());
         }},
        {"deck labels", [](LearningTest&) {
             EXPECT_EQ(deck_label("manual"), "Added by hand");
             EXPECT_EQ(deck_label(" manual "), "Added by hand");
             EXPECT_EQ(deck_label("Manual"), "Manual");
             EXPECT_EQ(deck_label("  Spanish "), "Spanish");
         }},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = dir_.file("edge" + std::to_string(++k) + "/learning.json");
        store_.reset();
        c.run(*this);
    }
}

// --------------------------------------------------------------- file form

TEST_F(LearningTest, FileFormIsPlainAndOrdered) {
    clk_.set(1765000000.0);
    const auto c = store().add("Front", "Back", "manual", "a.mp3");
    ASSERT_TRUE(c);
    store().grade(c->id, GRADE_GOOD);
    store().record_tombstone("old", 1700000000.5);
    store().set_suspended(c->id, true);
    const std::string expected = std::string(R"({
  "items": [
    {
      "id": ")") + c->id + R"(",
      "front": "Front",
      "back": "Back",
      "deck": "manual",
      "ease": 2.5,
      "interval_days": 1.0,
      "repetitions": 1,
      "due_ts": 1765086400.0,
      "created_at": 1765000000.0,
      "updated_at": 1765000000.0,
      "last_reviewed_ts": 1765000000.0,
      "review_count": 1,
      "suspended": true,
      "audio_front": "a.mp3",
      "audio_back": ""
    }
  ],
  "daily": {
    "date": ")" + today() + R"(",
    "new": 1,
    "reviews": 1
  },
  "tombstones": [
    {
      "id": "old",
      "deleted_at": 1700000000.5
    }
  ]
})";
    EXPECT_EQ(file_text(), expected);
    const LearningItem before = store().all().front();
    EXPECT_EQ(restart().document_text(), expected);
    EXPECT_EQ(store().all().front(), before);
}

TEST_F(LearningTest, NumbersJsonCannotHoldReadBackAsDefaults) {
    const double inf = std::numeric_limits<double>::infinity();
    json payload = {{"id", "r1"}, {"front", "x"}, {"ease", std::nan("")}, {"due_ts", inf}, {"interval_days", -inf},
                    {"created_at", 10.0}};
    ASSERT_TRUE(store().sync_upsert(payload));
    const json file = json::parse(file_text());
    EXPECT_EQ(file["items"][0]["ease"], "NaN");
    EXPECT_EQ(file["items"][0]["due_ts"], "Infinity");
    EXPECT_EQ(file["items"][0]["interval_days"], "-Infinity");
    const auto back = restart().get("r1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ease, 2.5);
    EXPECT_EQ(back->interval_days, 0.0);
    EXPECT_EQ(back->due_ts, clk_.now());
    EXPECT_EQ(back->created_at, 10.0);
}

TEST_F(LearningTest, UnreadableFileIsSetAsideAndNeverOverwritten) {
    for (const QByteArray& bad : {QByteArray("{\"items\": [ broken"), QByteArray("[1, 2]"), QByteArray("\xff\xfe{}"),
                                  QByteArray(R"({"items": [7]})")}) {
        SCOPED_TRACE(bad.toStdString());
        QFile::remove(QString::fromStdString(path_ + ".bad"));
        QDir().mkpath(QString::fromStdString(dir_.file("data")));
        test::write_bytes(path_, bad);
        LearningStore& s = restart();
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(s.daily_counts().fresh, 0);
        // A card that is no record is only left out: its file goes aside at
        // the first save; an unreadable file at once.
        const bool unreadable = bad != QByteArray(R"({"items": [7]})");
        EXPECT_EQ(test::read_bytes(path_ + ".bad") == bad, unreadable);
        ASSERT_TRUE(s.add("new card", ""));
        s.flush();
        EXPECT_EQ(test::read_bytes(path_ + ".bad"), bad);
        EXPECT_EQ(restart().all().size(), 1u);
    }
    // An empty file is an empty store, not a broken one.
    test::write_bytes(path_, "");
    QFile::remove(QString::fromStdString(path_ + ".bad"));
    EXPECT_TRUE(restart().all().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path_ + ".bad")));
}

// --------------------------------------------------------------- threads

TEST_F(LearningTest, SyncThreadAndGuiThreadLoseNothing) {
    LearningStore& s = store();
    const auto first = s.add("seed", "card");
    constexpr int kRounds = 200;
    std::set<std::string> pushed;
    std::thread sync([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The push side lists, then stamps what it sent.
            const auto listed = s.all();
            s.stamp(listed.back().id, 5000.0 + i);
            s.sync_upsert(json{{"id", "remote-" + std::to_string(i)}, {"front", "r"}, {"created_at", 1.0}});
            s.sync_delete("gone-" + std::to_string(i), 1.0 + i);
            pushed.insert("remote-" + std::to_string(i));
        }
    });
    std::vector<std::string> added;
    for (int i = 0; i < kRounds; ++i) {
        const auto c = s.add("local " + std::to_string(i), "b");
        added.push_back(c->id);
        s.grade(first->id, GRADE_GOOD);
    }
    sync.join();

    EXPECT_EQ(s.get(first->id)->review_count, kRounds);
    EXPECT_EQ(s.daily_counts().reviews, kRounds);
    auto check = [&](LearningStore& st) {
        EXPECT_EQ(st.all().size(), 1u + kRounds + kRounds);
        for (const std::string& id : added) EXPECT_TRUE(st.get(id)) << id;
        for (const std::string& id : pushed) EXPECT_TRUE(st.get(id)) << id;
        EXPECT_EQ(st.tombstones().size(), static_cast<std::size_t>(kRounds));
        EXPECT_EQ(st.get(first->id)->review_count, kRounds);
    };
    check(s);
    check(restart());
}

TEST(ConflictCopy, LabelAndTextComparison) {
    ManualClock clk;
    ScopedClock scoped(clk);
    clk.set_local(QDateTime(QDate(2025, 7, 4), QTime(8, 5, 59)));
    EXPECT_EQ(conflict_label(), "(conflict copy 2025-07-04 08:05)");
    const json local = {{"front", "a"}, {"back", ""}, {"deck", nullptr}};
    EXPECT_FALSE(texts_differ(local, json{{"front", "a"}}, {"front", "back", "deck"}));
    EXPECT_TRUE(texts_differ(local, json{{"front", "a"}, {"deck", "x"}}, {"front", "back", "deck"}));
    EXPECT_FALSE(texts_differ(local, json{{"front", "a"}, {"ease", 2}}, {"front"}));
}

}  // namespace
}  // namespace orvane
