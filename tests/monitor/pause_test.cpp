#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/pause.h"

using namespace orvane;

TEST(Pause, SnoozeAndResetActOnTheLastApp) {
    MonitorAppState s;
    EXPECT_FALSE(snooze_app(s, 5));
    s.last_app = "discord.exe";
    s.app_timers["discord.exe"] = 400;
    s.warned_apps = {"discord.exe"};
    EXPECT_EQ(snooze_app(s, 5), "user snoozed nudges on discord.exe for 5 min");
    snooze_app(s, 5);
    EXPECT_DOUBLE_EQ(s.snooze_extra["discord.exe"], 600);
    EXPECT_TRUE(s.warned_apps.empty());

    s.hard_blocked_apps = {"discord.exe", "steam"};
    reset_app(s);
    EXPECT_DOUBLE_EQ(s.app_timers["discord.exe"], 0);
    EXPECT_DOUBLE_EQ(s.snooze_extra["discord.exe"], 0);
    EXPECT_EQ(s.hard_blocked_apps, (std::set<std::string>{"steam"}));
}

TEST(Pause, IntentMinutesFallBackAndClamp) {
    struct Case {
        double minutes;
        json setting;
        int granted;
    };
    const std::vector<Case> cases = {
        {0, nullptr, 15}, {0, 30, 30}, {0, 0, 15}, {0, "ten", 15}, {-3, 20, 20},
        {500, nullptr, 240}, {0.4, nullptr, 1}, {7.9, nullptr, 7},
    };
    for (const auto& c : cases) {
        MonitorAppState s;
        s.last_app = "chrome.exe";
        const auto g = mark_intentional(s, "", c.minutes, c.setting, 1000);
        EXPECT_EQ(g.minutes, c.granted) << c.minutes << " " << c.setting;
        EXPECT_DOUBLE_EQ(s.intentional["chrome.exe"], 1000 + c.granted * 60.0);
        EXPECT_EQ(g.note, "user said they meant to be in chrome.exe");
    }
    MonitorAppState none;
    EXPECT_EQ(mark_intentional(none, "  ", 10, nullptr, 1000).minutes, 0);
}

TEST(Pause, IntentBonusEndsWithTheHoldEvenBeforeExpiry) {
    MonitorAppState s;
    s.warned_apps = {"discord.exe"};
    mark_intentional(s, " Discord.EXE ", 15, nullptr, 1000);
    EXPECT_TRUE(s.warned_apps.empty());
    EXPECT_TRUE(intent_active(s, "discord.exe", 1000 + 899));
    EXPECT_DOUBLE_EQ(intent_limit_bonus(s, "Discord.exe", 1000 + 899), 900);
    EXPECT_DOUBLE_EQ(intent_limit_bonus(s, "discord.exe", 1000 + 901), 0);
    EXPECT_EQ(intent_status(s, 1000 + 600), (std::map<std::string, double>{{"discord.exe", 300}}));

    s.last_classification = "distracted";
    EXPECT_TRUE(intent_expire(s, 1000 + 899).empty());
    EXPECT_TRUE(s.last_classification);
    EXPECT_EQ(intent_expire(s, 1000 + 900), (std::vector<std::string>{"the hold on discord.exe ran out"}));
    EXPECT_FALSE(s.last_classification);
    EXPECT_TRUE(s.intent_extra.empty());
}

TEST(Pause, ClearIntentional) {
    MonitorAppState s;
    mark_intentional(s, "a.exe", 10, nullptr, 0);
    mark_intentional(s, "b.exe", 10, nullptr, 0);
    EXPECT_EQ(clear_intentional(s, "A.exe"), 1);
    EXPECT_EQ(clear_intentional(s, "a.exe"), 0);
    s.last_classification = "distracted";
    EXPECT_EQ(clear_intentional(s, ""), 1);
    EXPECT_FALSE(s.last_classification);
}

TEST(Pause, SettingsPause) {
    ManualClock clock;
    ScopedClock scoped(clock);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_FALSE(settings_pause_holds(config, now()));

    config.set({"settings", "pause_until"}, "tomorrow");  // not a number: no pause
    EXPECT_FALSE(settings_pause_holds(config, now()));

    config.set({"settings", "pause_until"}, now() + 60);
    config.set({"settings", "pause_reason"}, "Do Not Disturb");
    EXPECT_TRUE(settings_pause_holds(config, now()));
    clock.advance(61);
    EXPECT_FALSE(settings_pause_holds(config, now()));
    EXPECT_EQ(config.setting("pause_until"), 0);
    EXPECT_EQ(config.setting("pause_reason"), "");

    config.set({"settings", "monitoring_paused"}, true);
    EXPECT_TRUE(settings_pause_holds(config, now()));
}
