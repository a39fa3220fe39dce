#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "core/prose.h"
#include "monitor/journal.h"
#include "monitor/presence.h"

using namespace orvane;

namespace {

struct Journal : ::testing::Test {
    ManualClock clock;
    ScopedClock scoped{clock};
    ContextJournal journal;
    Journal() { clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(9, 0))); }
};

}  // namespace

TEST_F(Journal, ActivityNotesOnlyChanges) {
    journal.note_activity("Code.exe", "main.cpp");
    journal.note_activity("Code.exe", "main.cpp");
    journal.note_activity("Code.exe", "");
    journal.note_activity("  ", "anything");
    const std::string long_title(200, 'x');
    journal.note_activity("chrome.exe", long_title);
    const auto e = journal.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].second, "switched to Code.exe - main.cpp");
    EXPECT_EQ(e[1].second, "switched to Code.exe");
    EXPECT_EQ(e[2].second, "switched to chrome.exe - " + std::string(80, 'x'));
}

TEST_F(Journal, NotesAreCutByCodePointsAndBounded) {
    std::string note;
    for (int i = 0; i < 300; ++i) note += "\u00e9";  // two bytes each
    journal.add(note);
    EXPECT_EQ(journal.entries()[0].second, cut_chars(note, 160));
    EXPECT_EQ(journal.entries()[0].second.size(), 320u);

    for (int i = 0; i < 41; ++i) journal.add("n" + std::to_string(i));
    const auto e = journal.entries();
    ASSERT_EQ(e.size(), 40u);
    EXPECT_EQ(e.front().second, "n1");
}

TEST_F(Journal, DigestKeepsTheRecentTail) {
    journal.add("half an hour ago");
    clock.advance(28 * 60);
    journal.add("two minutes ago");
    clock.advance(60);
    journal.add("a minute ago");
    clock.advance(60);
    EXPECT_EQ(journal.context_thread(), (std::vector<std::string>{"[09:28] two minutes ago", "[09:29] a minute ago"}));
    EXPECT_EQ(journal.context_thread(25, 1), (std::vector<std::string>{"[09:29] a minute ago"}));
}

namespace {

struct Churn : ::testing::Test {
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    ChurnDetector churn;
    bool on_break = false;

    Churn() { nudge_cooldown::reset(); }
    ~Churn() override { nudge_cooldown::reset(); }
    std::optional<ChurnDetector::Churn> to(const std::string& app) {
        return churn.note_switch(now(), app, config, [this] { return on_break; });
    }
};

}  // namespace

TEST_F(Churn, SixAppsInEightMinutesThenCooldown) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(to("app" + std::to_string(i) + ".exe"));
        clock.advance(60);
    }
    const auto hit = to("app5.exe");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->distinct_apps, 6);
    EXPECT_EQ(hit->window_minutes, 8);
    EXPECT_EQ(churn.switch_count(), 0u);

    clock.advance(60);
    EXPECT_FALSE(to("app6.exe"));
    for (int i = 0; i < 6; ++i) {
        clock.advance(60);
        EXPECT_FALSE(to("late" + std::to_string(i) + ".exe"));  // within 45 minutes
    }
}

TEST_F(Churn, OldSwitchesFallOutOfTheWindow) {
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(to("app" + std::to_string(i)));
    clock.advance(481);
    EXPECT_FALSE(to("app5"));
}

TEST_F(Churn, BreakNudgeCooldownAndSettingHoldIt) {
    on_break = true;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(to("app" + std::to_string(i)));
    EXPECT_EQ(churn.switch_count(), 6u);

    on_break = false;
    nudge_cooldown::note_fired();
    clock.advance(30);
    EXPECT_FALSE(to("app6"));
    EXPECT_EQ(churn.switch_count(), 7u);

    config.set({"settings", "churn_detection_enabled"}, false);
    clock.advance(30);
    EXPECT_FALSE(to("app7"));

    config.set({"settings", "churn_detection_enabled"}, true);
    EXPECT_TRUE(to("app8"));
}
