#include <gtest/gtest.h>

#include <QDateTime>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/firmness.h"

namespace orvane::firmness {
namespace {

class Firmness : public ::testing::Test {
protected:
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    // Noon local time, so whole days back stay on their dates.
    double now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toSecsSinceEpoch();

    void history(const json& h) { config.set({"state", "firmness_history"}, h); }
    void setting(const char* key, json v) { config.set({"settings", key}, std::move(v)); }
};

TEST_F(Firmness, LevelsFromHistory) {
    struct Case {
        const char* name;
        json history;
        int level;
    };
    const std::vector<Case> cases = {
        {"no history", json::object(), 0},
        {"two today", {{"2026-03-10", 2}}, 0},
        {"three today", {{"2026-03-10", 3}}, 1},
        {"eight today", {{"2026-03-10", 8}}, 2},
        {"two drift days before a quiet today", {{"2026-03-09", 5}, {"2026-03-08", 4}}, 2},
        {"two drift days and three today", {{"2026-03-09", 5}, {"2026-03-08", 4}, {"2026-03-10", 3}}, 3},
        {"two drift days and eight today", {{"2026-03-09", 5}, {"2026-03-08", 4}, {"2026-03-10", 8}}, 3},
        {"drift day yesterday and eight today", {{"2026-03-09", 3}, {"2026-03-10", 8}}, 3},
        {"a quiet yesterday ends the streak", {{"2026-03-09", 2}, {"2026-03-08", 10}}, 0},
        {"three drift days", {{"2026-03-09", 3}, {"2026-03-08", 3}, {"2026-03-07", 3}}, 3},
        {"four days back do not count", {{"2026-03-06", 9}}, 0},
        {"fractional counts", {{"2026-03-10", 3.9}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history(c.history);
        EXPECT_EQ(drift_level(config, now), c.level);
        EXPECT_EQ(firmness_level(config, now), 0);  // progressive firmness off
    }
    setting("progressive_firmness_enabled", true);
    history({{"2026-03-10", 8}});
    EXPECT_EQ(firmness_level(config, now), 2);
    // A history that is not a mapping counts as empty.
    config.set({"state", "firmness_history"}, "garbage");
    EXPECT_EQ(drift_level(config, now), 0);
}

TEST_F(Firmness, RecordingCountsAndKeepsEightDates) {
    for (int i = 1; i <= 8; ++i) {
        record_nudge(config, now);
        if (i == 1) {
            EXPECT_EQ(drift_level(config, now), 0);
        }
        if (i == 3) {
            EXPECT_EQ(drift_level(config, now), 1);
        }
    }
    EXPECT_EQ(drift_level(config, now), 2);
    EXPECT_EQ(config.get({"state", "firmness_history", "2026-03-10"}), 8);

    // Eight older dates plus today: the oldest one goes.
    json h = json::object();
    for (int d = 1; d <= 8; ++d) h["2026-02-0" + std::to_string(d)] = 1;
    history(h);
    record_nudge(config, now);
    const json kept = config.get({"state", "firmness_history"});
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_FALSE(kept.contains("2026-02-01"));
    EXPECT_EQ(kept["2026-03-10"], 1);
    // Persisted at once.
    ConfigManager reread(dir.file("config.json"));
    EXPECT_EQ(reread.get({"state", "firmness_history", "2026-03-10"}), 1);
}

TEST_F(Firmness, ACountThatIsNotANumber) {
    history({{"2026-03-10", "many"}});
    record_nudge(config, now);  // skipped
    EXPECT_EQ(config.get({"state", "firmness_history", "2026-03-10"}), "many");
    EXPECT_THROW(drift_level(config, now), HistoryError);
    // The users fall back: normal voice, no faster nudges, not ready.
    setting("nudge_persona", "brutal");
    setting("auto_enforce_enabled", true);
    setting("auto_enforce_level", 1);
    EXPECT_EQ(tone_voice_rule(config, now), "");
    EXPECT_EQ(nudge_throttle_scale(config, now), 1.0);
    EXPECT_FALSE(auto_enforce_ready(config, now));
}

TEST_F(Firmness, PersonaAndToneRule) {
    struct Case {
        json value;
        std::string persona;
    };
    for (const auto& c : std::vector<Case>{{"default", ""}, {"Brutal ", "brutal"}, {" ROAST", "roast"},
                                           {"clingy", "clingy"}, {"pirate", ""}, {42, ""}, {nullptr, ""}}) {
        SCOPED_TRACE(c.value.dump());
        setting("nudge_persona", c.value);
        EXPECT_EQ(active_persona(config), c.persona);
    }

    const std::string floor =
        "    The persona must be UNMISTAKABLE in every single nudge, including the first one on a clean day. "
        "Someone who just turned this mode on should recognize the character immediately. Drift history only "
        "raises the intensity, never whether the bit is on.\n";
    // Roast at level 0: the warm-up line, the limits, the floor.
    setting("nudge_persona", "roast");
    history(json::object());
    const std::string roast = tone_voice_rule(config, now);
    EXPECT_EQ(roast.rfind("  - PERSONA: ROAST MODE (the user OPTED IN", 0), 0u);
    EXPECT_NE(roast.find("crowd work. Warm-up: light, playful shade. A raised eyebrow in words.\n    HARD LIMITS "
                         "(never cross, even in roast mode):"),
              std::string::npos);
    EXPECT_TRUE(roast.ends_with("back at the mission.\n" + floor));

    // Clingy wins over progressive firmness; two limit lines; level 3 line.
    setting("nudge_persona", "clingy");
    setting("progressive_firmness_enabled", true);
    history({{"2026-03-09", 5}, {"2026-03-08", 4}, {"2026-03-10", 3}});
    const std::string clingy = tone_voice_rule(config, now);
    EXPECT_EQ(clingy.find("FIRMNESS"), std::string::npos);
    EXPECT_NE(clingy.find("while they mess around. FULL crazy-ex bit: spiraling"), std::string::npos);
    EXPECT_NE(clingy.find("Over the top and clingy.\n    House style (rotate through this energy):"), std::string::npos);
    EXPECT_NE(clingy.find("Absurd, needy, harmless.\n    Keep it clearly a bit:"), std::string::npos);
    EXPECT_TRUE(clingy.ends_with("get back to the mission.\n" + floor));

    // No persona: the firmness text at the firmness level, empty at 0.
    setting("nudge_persona", "default");
    EXPECT_EQ(tone_voice_rule(config, now),
              "  - FIRMNESS (the drift pattern is now serious): maximum firmness. Blunt, short sentences. Name the "
              "streak and what it is costing them. Direct instruction, not a question. No softeners. The line you "
              "never cross: contempt, insults, or shaming their worth. You're the friend who cares enough to be "
              "blunt.\n");
    history({{"2026-03-10", 3}});
    EXPECT_EQ(tone_voice_rule(config, now),
              "  - FIRMNESS (drift is repeating today): drop the softeners. No 'maybe', no 'when you get a chance'. "
              "Direct and brief: name what's open, name the mission, ask for the switch now. Still warm, just not "
              "cushioned.\n");
    history(json::object());
    EXPECT_EQ(tone_voice_rule(config, now), "");
    setting("progressive_firmness_enabled", false);
    history({{"2026-03-10", 8}});
    EXPECT_EQ(tone_voice_rule(config, now), "");
    EXPECT_EQ(firmness_text(2),
              "  - FIRMNESS (multiple drift days in a row): be firm and unvarnished, a friend who has stopped "
              "sugarcoating. Name the pattern plainly ('second day in a row on this'). One clear demand, zero "
              "cushions. Never insulting - firm is fewer softeners, not contempt.\n");
}

TEST_F(Firmness, ThrottleScale) {
    const std::vector<json> levels = {json::object(),
                                      {{"2026-03-10", 3}},
                                      {{"2026-03-10", 8}},
                                      {{"2026-03-09", 3}, {"2026-03-10", 8}}};
    struct Row {
        const char* persona;
        double scale[4];
    };
    for (const auto& row : std::vector<Row>{{"roast", {1.0, 0.8, 0.6, 0.4}},
                                            {"brutal", {0.8, 0.6, 0.45, 0.35}},
                                            {"clingy", {1.0, 1.0, 1.0, 1.0}},
                                            {"default", {1.0, 1.0, 1.0, 1.0}}}) {
        setting("nudge_persona", row.persona);
        for (int l = 0; l < 4; ++l) {
            history(levels[static_cast<std::size_t>(l)]);
            ASSERT_EQ(drift_level(config, now), l);
            EXPECT_DOUBLE_EQ(nudge_throttle_scale(config, now), row.scale[l]) << row.persona << " " << l;
        }
    }
    EXPECT_DOUBLE_EQ(90 * nudge_throttle_scale(config, now), 90.0);
}

TEST_F(Firmness, AutoEnforceReadiness) {
    history({{"2026-03-10", 3}});  // level 1
    EXPECT_FALSE(auto_enforce_ready(config, now));  // switched off by default
    setting("auto_enforce_enabled", true);
    struct Case {
        json level;
        bool ready_at_1;
    };
    for (const auto& c : std::vector<Case>{{2, false}, {0, false}, {"x", false}, {1, true}, {-4, true}, {1.7, true}, {0.5, true}}) {
        SCOPED_TRACE(c.level.dump());
        setting("auto_enforce_level", c.level);
        EXPECT_EQ(auto_enforce_ready(config, now), c.ready_at_1);
    }
    setting("auto_enforce_level", 0);  // behaves as 2
    history({{"2026-03-10", 8}});
    EXPECT_TRUE(auto_enforce_ready(config, now));
    setting("auto_enforce_enabled", "");
    EXPECT_FALSE(auto_enforce_ready(config, now));
}

}  // namespace
}  // namespace orvane::firmness
