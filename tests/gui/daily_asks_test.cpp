// The once-a-day reminders: their rule, one capsule per check, and an ask
// held back during a call that is not spent.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/ask_facts.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::gui::startup_appearance {
namespace {

TEST(DailyReminders, ShouldShowAndTheStamps) {
    // Local days: the zone is the machine's, so times are built from it.
    const double morning = static_cast<double>(QDateTime(QDate(2026, 12, 15), QTime(8, 0)).toSecsSinceEpoch());
    const double evening = static_cast<double>(QDateTime(QDate(2026, 12, 15), QTime(22, 0)).toSecsSinceEpoch());
    const double next = static_cast<double>(QDateTime(QDate(2026, 12, 16), QTime(0, 5)).toSecsSinceEpoch());
    struct Case {
        double now, last;
        bool condition, want;
    };
    const Case cases[] = {
        {evening, 0, false, false}, {evening, 0, true, true},      {evening, -5, true, true},
        {evening, morning, true, false}, {next, evening, true, true}, {evening, 1e300, true, true},
    };
    for (const auto& c : cases) EXPECT_EQ(daily_reminders::should_show(c.now, c.last, c.condition), c.want) << c.last;

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(daily_reminders::state_key("no_mission"), "daily_reminder_no_mission_shown_at");
    EXPECT_EQ(daily_reminders::last_shown(config, "no_mission"), 0.0);
    config.set({"state", "daily_reminder_no_mission_shown_at"}, "soon");
    EXPECT_EQ(daily_reminders::last_shown(config, "no_mission"), 0.0);
    daily_reminders::stamp_shown(config, "no_mission", morning);
    daily_reminders::stamp_shown(config, "sync_stuck", morning);
    EXPECT_EQ(daily_reminders::last_shown(config, "no_mission"), morning);
    daily_reminders::reset_stamps(config, {"no_mission"});
    EXPECT_EQ(daily_reminders::last_shown(config, "no_mission"), 0.0);
    EXPECT_EQ(daily_reminders::last_shown(config, "sync_stuck"), morning);

    int asked = 0;
    const auto serves = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(daily_reminders::ai_setup_needed(false, "hosted", serves));
    EXPECT_FALSE(daily_reminders::ai_setup_needed(true, "own_key", serves));
    EXPECT_EQ(asked, 0);  // settled without asking the engine
    EXPECT_TRUE(daily_reminders::ai_setup_needed(true, "  ", serves));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(daily_reminders::ai_setup_needed(true, "hosted", [] () -> bool { throw std::runtime_error("x"); }));
}

class AsksTest : public ::testing::Test {
protected:
    AsksTest() {
        facts_.is_onboarded = true;
        facts_.sync_on = true;
    }
    std::vector<QString> shown() const {
        std::vector<QString> out;
        for (const auto& [text, options] : ui_.capsules) out.push_back(text);
        return out;
    }
    ManualClock clk_{static_cast<double>(QDateTime(QDate(2026, 12, 15), QTime(10, 0)).toSecsSinceEpoch())};
    ScopedClock scoped_{clk_};
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    test::AskFactsSet facts_;
    test::FakeUiPorts ui_;
};

TEST_F(AsksTest, OneCapsulePerCheckAndHeldDuringACall) {
    DailyAsks asks(config_, facts_, ui_);
    facts_.suppressed = true;  // a call
    asks.check();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(daily_reminders::last_shown(config_, "finish_setup"), 0.0);  // held, not spent
    EXPECT_EQ(facts_.phone_intros, 1) << "the owners' asks still get their turn";

    facts_.suppressed = false;
    asks.check();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], QString::fromLatin1(FINISH_SETUP_TEXT));
    asks.check();  // the same day: finish_setup is spent, sync_stuck's turn
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1], QString::fromLatin1(SYNC_SIGNED_OUT_TEXT));
    EXPECT_EQ(facts_.phone_intros, 1) << "a check that showed a capsule asks no owner";
    asks.check();
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(facts_.phone_intros, 2);
    EXPECT_EQ(facts_.review_asks, 2) << "the phone intro did not show: the review's turn";

    clk_.advance(86400);
    asks.check();
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_TRUE(asks.daily_reminder("no_mission", true));  // forced: regardless of the rules
    EXPECT_EQ(shown().back(), QString::fromLatin1(NO_MISSION_TEXT));
}

TEST_F(AsksTest, EachCapsulesButtonLeadsWhereItSays) {
    DailyAsks asks(config_, facts_, ui_);
    for (const char* name : {"finish_setup", "sync_stuck", "no_mission"}) ASSERT_TRUE(asks.daily_reminder(name, true));
    ASSERT_EQ(ui_.capsules.size(), 3u);
    for (auto& [text, options] : ui_.capsules) options.on_action();
    EXPECT_EQ(facts_.accounts_opened, 2);
    EXPECT_EQ(facts_.mission_box_visits, 1);
    // A capsule that did not appear is not stamped.
    ui_.capsule_appears = false;
    daily_reminders::reset_stamps(config_, {"no_mission"});
    EXPECT_FALSE(asks.daily_reminder("no_mission", true));
    EXPECT_EQ(daily_reminders::last_shown(config_, "no_mission"), 0.0);
}

}  // namespace
}  // namespace orvane::gui::startup_appearance
