// Wins: adding and removing, the timeline's order and windows, the file,
// and the 400-day retention that runs only at load.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

#include "core/clock.h"
#include "core/log_capture.h"
#include "data/wins_store.h"
#include "fakes/test_util.h"

using namespace orvane;

namespace {

class WinsTest : public ::testing::Test {
protected:
    WinsTest() : scoped_(clock_) { clock_.set_local(QDateTime(QDate(2026, 3, 31), QTime(12, 0))); }

    WinsStore& store() {
        if (!store_) store_ = std::make_unique<WinsStore>(path_);
        return *store_;
    }
    WinsStore& restart() {
        store_.reset();
        return store();
    }
    std::vector<std::string> texts(const std::vector<Win>& wins) {
        std::vector<std::string> out;
        for (const Win& w : wins) out.push_back(w.text);
        return out;
    }

    ManualClock clock_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/wins.json");
    std::unique_ptr<WinsStore> store_;
};

}  // namespace

TEST_F(WinsTest, EmptyTextGivesNothingAndWritesNothing) {
    QSignalSpy changed(&store(), &WinsStore::changed);
    EXPECT_EQ(store().add(""), std::nullopt);
    EXPECT_EQ(store().add(" \t\n "), std::nullopt);
    store().flush();
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store().writer().writes(), 0u);
}

TEST_F(WinsTest, AddCutsAndKeepsTheFile) {
    QSignalSpy changed(&store(), &WinsStore::changed);
    const std::string long_text = "  " + std::string(390, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9  ";
    const auto w = store().add(long_text, "ai_chat");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text, std::string(300, 'a'));
    EXPECT_EQ(w->source, "ai_chat");
    EXPECT_EQ(w->date, "2026-03-31");
    const auto accented = store().add(std::string(295, 'b') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(accented->text, std::string(295, 'b') + "\u00e9\u00e9\u00e9\u00e9\u00e9");  // characters, not bytes
    EXPECT_EQ(changed.count(), 2);
    store().flush();
    const std::string text = test::read_bytes(path_).toStdString();
    EXPECT_NE(text.find("\u00e9"), std::string::npos);  // written as it is
    const json doc = json::parse(text);
    EXPECT_EQ(doc.dump(2), text);
    EXPECT_EQ(doc["wins"][0]["id"], w->id);
    EXPECT_EQ(doc["wins"][0].size(), 6u);
    EXPECT_TRUE(doc["tombstones"].empty());
}

TEST_F(WinsTest, RecentWindowsAndNewestFirst) {
    auto& s = store();
    s.add("the first of March", "manual", "2026-03-01");
    s.add("the second of March", "manual", "2026-03-02");
    s.add("yesterday", "manual", "2026-03-30");
    s.add("this morning");
    clock_.advance(60);
    s.add("this noon");
    s.add("an old one, added last", "manual", "2026-03-15");
    EXPECT_EQ(texts(s.recent(0)), (std::vector<std::string>{"this noon", "this morning"}));
    EXPECT_EQ(texts(s.recent(1)), (std::vector<std::string>{"this noon", "this morning"}));
    EXPECT_EQ(texts(s.recent(30)), (std::vector<std::string>{"this noon", "this morning", "yesterday",
                                                             "an old one, added last", "the second of March"}));
    EXPECT_EQ(texts(s.all()).back(), "the first of March");
    EXPECT_EQ(texts(s.today()), (std::vector<std::string>{"this morning", "this noon"}));  // store order
    EXPECT_EQ(s.count(), 6u);
}

TEST_F(WinsTest, RemoveLeavesAMarkerAndUnknownIdsChangeNothing) {
    const auto w = store().add("shipped it");
    QSignalSpy changed(&store(), &WinsStore::changed);
    EXPECT_FALSE(store().remove("no-such-id"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store().remove(w->id));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(store().tombstones().size(), 1u);
    EXPECT_EQ(store().tombstones()[0].id, w->id);
    EXPECT_EQ(restart().count(), 0u);
    EXPECT_EQ(store().tombstones().size(), 1u);
}

TEST_F(WinsTest, AWinOlderThan400DaysGoesOnlyAtTheNextLoad) {
    store().add("401 days ago", "manual", "2025-02-23");
    store().add("400 days ago", "manual", "2025-02-24");
    EXPECT_EQ(store().count(), 2u);  // still listed while the program runs
    EXPECT_EQ(restart().count(), 1u);
    EXPECT_EQ(store().all()[0].text, "400 days ago");
    store().flush();
    EXPECT_EQ(json::parse(test::read_bytes(path_).toStdString())["wins"].size(), 1u);
}

TEST_F(WinsTest, AnUnreadableFileIsSetAsideNotLost) {
    std::filesystem::create_directories(dir_.file("data"));
    const auto kept = [&](const char* bad) {
        for (const auto& e : std::filesystem::directory_iterator(dir_.file("data")))
            if (e.path() != path_ && test::read_bytes(e.path().string()) == QByteArray(bad)) return true;
        return false;
    };
    for (const char* bad : {"{broken", R"({"wins": "not a list"})"}) {
        SCOPED_TRACE(bad);
        test::write_bytes(path_, bad);
        test::LogCapture log;
        EXPECT_EQ(restart().count(), 0u);
        EXPECT_EQ(log.warnings("Wins data unreadable ("), 1);
        EXPECT_FALSE(std::filesystem::exists(path_));
        EXPECT_TRUE(kept(bad));
    }
    // A win that is no record is skipped; the file as it was is kept aside
    // before the first save writes over it.
    const char* odd = R"({"wins": [1]})";
    test::write_bytes(path_, odd);
    {
        test::LogCapture log;
        EXPECT_EQ(restart().count(), 0u);
        EXPECT_EQ(log.warnings("Wins data unreadable ("), 0);
        store().add("Kept going");
        store().flush();
        EXPECT_EQ(log.warnings("Store file wins.json held values its load could not read"), 1);
    }
    EXPECT_TRUE(kept(odd));
    // Every damaged copy is kept, none replaced.
    EXPECT_TRUE(std::filesystem::exists(path_ + ".bad"));
    EXPECT_TRUE(std::filesystem::exists(path_ + ".bad.1"));
    EXPECT_TRUE(std::filesystem::exists(path_ + ".bad.2"));
    // A file with only blanks is an empty store.
    test::write_bytes(path_, "  \n");
    test::LogCapture log;
    EXPECT_EQ(restart().count(), 0u);
    EXPECT_EQ(log.warnings(), 0);
}

TEST_F(WinsTest, AFailedSaveIsLoggedAndTheWinStays) {
    test::write_bytes(dir_.file("blocker"), "a file where the folder should be");
    path_ = dir_.file("blocker/wins.json");
    test::LogCapture log;
    EXPECT_TRUE(store().add("kept in memory"));
    store().flush();
    EXPECT_EQ(store().count(), 1u);
    EXPECT_EQ(store().writer().failures(), 1u);
    EXPECT_EQ(log.warnings("Wins: saving wins.json failed"), 1);
}
