#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/quieting.h"

using namespace orvane;

namespace {

struct Quiet : ::testing::Test {
    ManualClock clock;
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};

    Quiet() {
        clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        quiet::reset_gate_memory();
    }
    json settings(const char* key) { return config.setting(key); }
};

}  // namespace

TEST_F(Quiet, TimedQuietEndsByItself) {
    quiet::mute_for(config, quiet::NUDGES, 30);
    EXPECT_TRUE(quiet::is_muted(config, quiet::NUDGES));
    EXPECT_FALSE(quiet::is_muted(config, quiet::REMINDERS));
    EXPECT_DOUBLE_EQ(quiet::timer_until(config, quiet::NUDGES), now() + 1800);
    EXPECT_EQ(settings("dnd_categories")["nudges"], false);

    clock.advance(1800);
    EXPECT_FALSE(quiet::is_muted(config, quiet::NUDGES));
    EXPECT_FALSE(settings("dnd_category_until").contains("nudges"));
    EXPECT_EQ(settings("dnd_categories")["nudges"], false);
    EXPECT_FALSE(quiet::maybe_expire(config));  // nothing left to expire, nothing written
}

TEST_F(Quiet, ChangesThatDoNothing) {
    const json before = config.data();
    quiet::set_muted(config, "popups", true);
    quiet::mute_for(config, "popups", 10);
    quiet::mute_for(config, quiet::NUDGES, 0);
    EXPECT_EQ(config.data(), before);
    EXPECT_FALSE(quiet::is_muted(config, "popups"));
}

TEST_F(Quiet, IndefiniteAndTimedExcludeEachOther) {
    quiet::mute_for(config, quiet::LEARNING, 10);
    quiet::set_muted(config, quiet::LEARNING, true);
    EXPECT_FALSE(settings("dnd_category_until").contains("learning"));
    EXPECT_TRUE(quiet::is_muted(config, quiet::LEARNING));
    quiet::set_muted(config, quiet::LEARNING, false);
    EXPECT_FALSE(quiet::any_muted(config));
}

TEST_F(Quiet, OneUnreadableDeadlineDropsEveryTimer) {
    config.set({"settings", "dnd_category_until"}, {{"nudges", now() + 600}, {"reminders", "soon"}});
    EXPECT_FALSE(quiet::is_muted(config, quiet::NUDGES));
    EXPECT_DOUBLE_EQ(quiet::timer_until(config, quiet::NUDGES), 0.0);
}

TEST_F(Quiet, GateAndWhyFollowHowMuchIsSilenced) {
    EXPECT_TRUE(quiet::background_ai_allowed(config));
    EXPECT_EQ(quiet::why(config), "Nothing is silenced.");

    for (const char* t : {quiet::NUDGES, quiet::REMINDERS, quiet::SELF_CARE, quiet::LEARNING})
        quiet::set_muted(config, t, true);
    EXPECT_FALSE(quiet::everything_quiet(config));
    EXPECT_TRUE(quiet::background_ai_allowed(config));
    EXPECT_EQ(quiet::why(config),
              "Only some kinds are silenced (Focus nudges, Reminders, Self-care breaks, Learning pop-ups), so the "
              "rest still need me watching.");

    quiet::set_muted(config, quiet::LEARNING, false);
    quiet::mute_for(config, quiet::LEARNING, 20);
    quiet::mute_for(config, quiet::PROACTIVE, 95);  // ends 11:35
    EXPECT_TRUE(quiet::everything_quiet(config));
    EXPECT_FALSE(quiet::background_ai_allowed(config));
    EXPECT_EQ(quiet::why(config),
              "Every kind of notification is off, some on a timer; the last one comes back at 11:35 AM.");
    EXPECT_NE(quiet::report(config).find("  [gated] Weekly rhythm refresh\n"), std::string::npos);

    quiet::clear_mutes(config);
    quiet::set_all(config, true);
    EXPECT_TRUE(quiet::is_muted(config, quiet::SELF_CARE));
    EXPECT_TRUE(quiet::is_muted(config, "popups"));  // the master switch silences everything
    EXPECT_FALSE(quiet::background_ai_allowed(config));
    EXPECT_EQ(quiet::why(config), "The master mute is on.");
}

TEST_F(Quiet, StreakCountsOnlySilenceThatIsLived) {
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), 0.0);
    quiet::set_muted(config, quiet::NUDGES, true);
    const double start = now();
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), start);
    clock.advance(600);
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), start);
    clock.advance(1200);  // more than 900 s since the last update
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), now());
    quiet::clear_mutes(config);
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), 0.0);
    EXPECT_EQ(config.get({"state", "quiet_streak_started_at"}), 0.0);

    config.set({"settings", "monitoring_paused"}, true);  // a pause counts as silence too
    EXPECT_DOUBLE_EQ(quiet::update_quiet_streak(config), now());
}

TEST_F(Quiet, AvoidanceAskRespectsHoursReaskAndDecline) {
    config.set({"settings", "quiet_checkin_hours"}, 0);  // reads as 3
    quiet::set_muted(config, quiet::NUDGES, true);
    auto step = [&](double seconds) {  // lived silence: updates every 10 minutes
        for (double done = 0; done < seconds; done += 600) {
            clock.advance(600);
            quiet::update_quiet_streak(config);
        }
    };
    EXPECT_FALSE(quiet::should_ask_avoidance(config));
    step(2 * 3600);
    EXPECT_FALSE(quiet::should_ask_avoidance(config));
    step(3600);
    EXPECT_TRUE(quiet::should_ask_avoidance(config));
    quiet::mark_avoidance_asked(config);
    step(7 * 3600);
    EXPECT_FALSE(quiet::should_ask_avoidance(config));  // within 8 h of the ask
    step(3600);
    EXPECT_TRUE(quiet::should_ask_avoidance(config));

    quiet::mark_avoidance_declined(config);
    step(23 * 3600);
    EXPECT_FALSE(quiet::should_ask_avoidance(config));
    step(3600);
    EXPECT_TRUE(quiet::should_ask_avoidance(config));

    config.set({"settings", "quiet_checkin_enabled"}, false);
    EXPECT_FALSE(quiet::should_ask_avoidance(config));
}
