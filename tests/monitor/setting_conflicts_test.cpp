// Settings that disagree: one table of configurations, each with the kinds
// that must fire (in answer order), and for the kinds with computed parts
// the message and the settings named.
#include <gtest/gtest.h>

#include <utility>

#include "monitor/setting_conflicts.h"
#include "monitor_test_util.h"

namespace orvane {
namespace {

using namespace setting_conflicts;
using test::TempConfig;
using V = std::vector<std::string>;

struct Write {
    const char* section;
    const char* key;
    json value;
};

std::vector<std::string> kinds(const std::vector<SettingConflict>& cs) {
    V out;
    for (const auto& c : cs) out.push_back(c.kind);
    return out;
}

std::vector<std::string> keys(const SettingConflict& c) {
    V out;
    for (const auto& s : c.settings) out.push_back(s.key);
    return out;
}

const json kQuietNudges = {{"nudges", true}};
const json kAllQuiet = {{"nudges", true}, {"reminders", true}, {"self_care", true}, {"learning", true},
                        {"proactive", true}};

TEST(SettingConflicts, EveryKindAndItsEdges) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        V expected;
        const char* first_message = nullptr;  // checked when given
        V first_keys = {};                    // checked when given
        const char* winner = nullptr;         // of the first, checked when given
    };
    const Case cases[] = {
        {"defaults", {}, {}},
        {"auto-enforce with never close",
         {{"settings", "auto_enforce_enabled", true}, {"settings", "block_behavior", "never_close"}},
         {"auto_enforce_vs_never_close"},
         "Auto-enforce is on, so an app you keep drifting back to is still closed, even though Apps & Sites says "
         "never close anything.",
         {"settings.auto_enforce_enabled", "settings.block_behavior"},
         "settings.auto_enforce_enabled"},
        {"warn and close the same",
         {{"settings", "warn_after_minutes", 10}, {"settings", "hard_block_after_minutes", 10}},
         {"warn_not_before_close"},
         "Close it after (10 minutes) is the same as Warn me after (10 minutes), so the close moves to 15 minutes, "
         "five after the heads up.",
         {"settings.warn_after_minutes", "settings.hard_block_after_minutes"},
         "settings.warn_after_minutes"},
        {"close before warn, in fractions",
         {{"settings", "warn_after_minutes", 1}, {"settings", "hard_block_after_minutes", 0.5}},
         {"warn_not_before_close"},
         "Close it after (0.5 minutes) comes before Warn me after (1 minute), so the close moves to 6 minutes, five "
         "after the heads up."},
        {"unreadable minutes fall back",
         {{"settings", "warn_after_minutes", "soon"}, {"settings", "hard_block_after_minutes", -3}},
         {}},
        {"auto-enforce with nudges quiet for good",
         {{"settings", "auto_enforce_enabled", true}, {"settings", "dnd_categories", kQuietNudges}},
         {"auto_enforce_vs_quiet_nudges"},
         "Focus nudges are off in the Quiet menu, but Auto-enforce is still on, so an app you keep drifting back to "
         "can be closed even though you never saw a nudge about it.",
         {"settings.dnd_categories.nudges", "settings.auto_enforce_enabled"}},
        {"a timed quiet is no quiet for good",
         {{"settings", "auto_enforce_enabled", true}, {"settings", "dnd_categories", {{"nudges", 1765900000}}}},
         {}},
        {"everything quiet: no auto-enforce note, never close with a block still shows",
         {{"settings", "auto_enforce_enabled", true},
          {"settings", "dnd_all", true},
          {"settings", "block_behavior", "never_close"},
          {"apps", "blocked", {"steam"}}},
         {"auto_enforce_vs_never_close", "never_close_vs_quiet_nudges"}},
        {"every kind quiet one by one counts as everything",
         {{"settings", "auto_enforce_enabled", true}, {"settings", "dnd_categories", kAllQuiet}},
         {}},
        {"fully local with a dictation style and clean-up",
         {{"settings", "privacy_mode", "Fully_Local"}},
         {"fully_local_vs_dictation"},
         "Fully local mode is on, so dictation stays on this computer and the AI cleanup is off: your words are "
         "typed exactly as they were heard.",
         {"settings.privacy_mode", "settings.dictation_style", "settings.quick_capture_polish"},
         "settings.privacy_mode"},
        {"fully local, style off, clean-up on names two",
         {{"settings", "privacy_mode", "fully_local"}, {"settings", "dictation_style", "off"}},
         {"fully_local_vs_dictation"},
         nullptr,
         {"settings.privacy_mode", "settings.quick_capture_polish"}},
        {"fully local, style off, clean-up off",
         {{"settings", "privacy_mode", "fully_local"},
          {"settings", "dictation_style", "off"},
          {"settings", "quick_capture_polish", false}},
         {}},
        {"reflection after the active hours",
         {{"settings", "daily_reflection_time", "22:30"}},
         {"reflection_after_hours"},
         "The reflection time (22:30) is after the companion's active hours end (21:00), so the daily reflection "
         "opens at 21:00 instead.",
         {"settings.daily_reflection_time", "chat_widget.end_time"},
         "chat_widget.end_time"},
        {"reflection before the active hours",
         {{"settings", "daily_reflection_time", "7:00:59"}},
         {"reflection_after_hours"},
         "The reflection time (07:00) is before the companion's active hours begin (09:00), so the daily reflection "
         "opens at 09:00 instead.",
         {"settings.daily_reflection_time", "chat_widget.start_time"},
         "chat_widget.start_time"},
        {"active hours across midnight",
         {{"settings", "daily_reflection_time", "22:30"},
          {"chat_widget", "start_time", "22:00"},
          {"chat_widget", "end_time", "06:00"}},
         {}},
        {"an unreadable time stays silent",
         {{"settings", "daily_reflection_time", "25:00"}}, {}},
        {"never close with quiet nudges needs a rule",
         {{"settings", "block_behavior", "never_close"}, {"settings", "dnd_categories", kQuietNudges},
          {"websites", "moderated", {"  "}}},
         {}},
        {"never close with quiet nudges and a limited site",
         {{"settings", "block_behavior", "never_close"}, {"settings", "dnd_categories", kQuietNudges},
          {"websites", "moderated", {"news.example.com"}}},
         {"never_close_vs_quiet_nudges"},
         "Focus nudges are off in the Quiet menu and blocks are set to never close, just nudge, so a blocked app or "
         "a time limit gets no response at all right now.",
         {"settings.dnd_categories.nudges", "settings.block_behavior"},
         "settings.dnd_categories.nudges"},
        {"self-care quiet for good",
         {{"settings", "dnd_categories", {{"self_care", true}}}},
         {"self_care_vs_quiet"},
         "Self-care breaks are off in the Quiet menu, so none of the self-care reminders switched on in Settings are "
         "ever shown."},
        {"learning cards quiet for good",
         {{"settings", "learning_ambient_enabled", true}, {"settings", "dnd_categories", {{"learning", true}}}},
         {"learning_vs_quiet"},
         "Learning pop-ups are off in the Quiet menu, so a card from Surface cards throughout the day is never "
         "shown."},
        {"vision chat without cloud screenshots",
         {{"settings", "vision_chat", true}, {"settings", "cloud_screenshot_analysis_enabled", false}},
         {"vision_chat_vs_cloud_off"},
         "Vision chat is on, but Send screenshots to Claude is off in Privacy, so a screenshot is never attached to "
         "your messages."},
        {"vision chat in fully local mode is no note of its own",
         {{"settings", "vision_chat", true},
          {"settings", "cloud_screenshot_analysis_enabled", false},
          {"settings", "privacy_mode", "fully_local"},
          {"settings", "dictation_style", "off"},
          {"settings", "quick_capture_polish", false}},
         {}},
        {"app tracking off with an app rule",
         {{"settings", "active_app_tracking_enabled", false}, {"apps", "fullscreen_only", {"vlc"}}},
         {"app_tracking_off"},
         "Track which app is active is off in Privacy, so Orvane cannot tell which app is in front and none of your "
         "app rules run, though blocked websites stay blocked.",
         {"settings.active_app_tracking_enabled", "apps.blocked, apps.moderated, apps.fullscreen_only"}},
        {"app tracking off with only site rules", 
         {{"settings", "active_app_tracking_enabled", false}, {"websites", "blocked", {"news.example.com"}}},
         {}},
        {"overlays held in full screen with a full-screen-only app",
         {{"settings", "suppress_when_fullscreen", "yes"}, {"apps", "fullscreen_only", {"vlc"}}},
         {"fullscreen_quiet_vs_fullscreen_only"}},
        {"idle tracking off with cards only when at the computer",
         {{"settings", "idle_tracking_enabled", false}, {"settings", "learning_ambient_enabled", true}},
         {"idle_off_vs_only_when_active"},
         "Track idle time is off in Privacy, so Orvane cannot tell when you step away, and Only when I'm at the "
         "computer never holds a card back."},
        {"weekly without daily",
         {{"settings", "daily_reflection_enabled", false}},
         {"weekly_without_daily"},
         "Daily end-of-day reflection is off, so the weekly retrospective never comes on its own either: it only "
         "comes as part of a daily reflection."},
        {"reflection without the companion",
         {{"chat_widget", "enabled", false}},
         {"reflection_without_companion"},
         "Let the companion speak up on its own is off, so the daily reflection never opens by itself: it only opens "
         "when the companion may start a conversation itself.",
         {"chat_widget.enabled", "settings.daily_reflection_enabled"},
         "chat_widget.enabled"},
        {"a conflict comes before an earlier warning",
         {{"settings", "privacy_mode", "fully_local"}, {"settings", "daily_reflection_time", "23:00"}},
         {"reflection_after_hours", "fully_local_vs_dictation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempConfig cfg;
        for (const Write& w : c.writes) cfg->set({w.section, w.key}, w.value);
        const auto found = find_setting_conflicts(*cfg);
        ASSERT_EQ(kinds(found), c.expected);
        for (const auto& f : found) {
            const bool red = f.kind == std::string("auto_enforce_vs_never_close") ||
                             f.kind == std::string("warn_not_before_close") ||
                             f.kind == std::string("auto_enforce_vs_quiet_nudges") ||
                             f.kind == std::string("reflection_after_hours");
            EXPECT_EQ(f.severity, red ? CONFLICT : WARNING) << f.kind;
            for (const auto& a : f.anchors())
                EXPECT_NE(std::find(ALL_ANCHORS.begin(), ALL_ANCHORS.end(), a), ALL_ANCHORS.end()) << a;
        }
        if (found.empty()) continue;
        if (c.first_message) {
            EXPECT_EQ(found[0].message, c.first_message);
        }
        if (!c.first_keys.empty()) {
            EXPECT_EQ(keys(found[0]), c.first_keys);
        }
        if (c.winner) {
            EXPECT_EQ(found[0].winner, c.winner);
        }
    }
}

TEST(SettingConflicts, NotesBesideOneControl) {
    TempConfig cfg;
    cfg->set({"settings", "auto_enforce_enabled"}, true);
    cfg->set({"settings", "dnd_categories"}, kQuietNudges);
    cfg->set({"settings", "block_behavior"}, "never_close");
    cfg->set({"apps", "blocked"}, {"steam"});
    cfg->set({"settings", "daily_reflection_time"}, "22:30");
    const auto all = find_setting_conflicts(*cfg);
    EXPECT_EQ(kinds(all), (V{"auto_enforce_vs_never_close", "auto_enforce_vs_quiet_nudges", "reflection_after_hours",
                             "never_close_vs_quiet_nudges"}));
    EXPECT_EQ(kinds(conflicts_at(*cfg, "quiet.nudges")),
              (V{"auto_enforce_vs_quiet_nudges", "never_close_vs_quiet_nudges"}));
    EXPECT_EQ(kinds(conflicts_at(*cfg, "settings.companion_hours", all)), V{"reflection_after_hours"});
    EXPECT_TRUE(conflicts_at(*cfg, "", all).empty());

    const SettingConflict& quiet = all[1];
    EXPECT_EQ(quiet.anchors(), (V{"quiet.nudges", "settings.auto_enforce"}));
    EXPECT_TRUE(quiet.touches("settings.auto_enforce"));
    EXPECT_FALSE(quiet.touches(""));
    const auto jumps = quiet.others_than("quiet.nudges");
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].jump_text(), "Go to Auto-enforce");
    EXPECT_EQ(quiet.settings[0].value, "off until I turn it back on");
    EXPECT_TRUE(quiet.others_than(V{"quiet.nudges", "settings.auto_enforce"}).empty());
    EXPECT_EQ(all[2].settings[1].value, "09:00 to 21:00");
}

}  // namespace
}  // namespace orvane
