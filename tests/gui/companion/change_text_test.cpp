// Undo lists, log sentences, toast texts, quiet-kind words and the two
// readers of pause lengths, as tables.
#include <gtest/gtest.h>

#include "core/change_applier.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/companion/change_text.h"
#include "gui/companion_chat/companion/seams.h"

namespace orvane::gui::companion {
namespace {

class FakeTaskLog final : public TaskLogSeam {
public:
    std::vector<json> unfinished_earlier() override {
        return {{{"id", "e1"}, {"title", "Write the quarterly report"}, {"date", "2026-12-10"}, {"state", "open"}},
                {{"id", "e2"}, {"title", "Buy milk"}, {"date", "2026-12-11"}, {"state", "open"}},
                {{"id", "e3"}, {"title", "Report expenses"}, {"date", "2026-12-12"}, {"state", "open"}}};
    }
};

struct UndoCase {
    const char* name;
    json before;  // written to the configuration before the undo is taken
    json change;  // as the handler left it (its private notes included)
    json after;   // written after, standing for what the handler changed
    json undo;
};

TEST(ChangeUndo, TakenBeforeAndSettledFromWhatReallyChanged) {
    const std::vector<UndoCase> cases = {
        {"a setting goes back to its earlier value", {{"settings", {{"warn_after_minutes", 5}}}},
         {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 10}}, nullptr,
         json::array({{{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5}}})},
        {"a setting set to what it is has no undo", {{"settings", {{"warn_after_minutes", 5}}}},
         {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5}}, nullptr, json::array()},
        {"a setting that had no value has no undo", json::object(),
         {{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 5}}, nullptr, json::array()},
        {"an added task is taken off by its id", json::object(),
         {{"action", "add_task"}, {"value", "Call the bank"}, {"_task_id", "t-9"}}, nullptr,
         json::array({{{"action", "remove_task"}, {"id", "t-9"}, {"title", "Call the bank"}}})},
        {"a task that was not added has no undo", json::object(), {{"action", "add_task"}, {"title", "Call the bank"}},
         nullptr, json::array()},
        {"limits go back, a limit added since stays", {{"apps", {{"thresholds", {{"arena", {{"warn_min", 10}}}}}}}},
         {{"action", "set_app_threshold"}, {"app", "Arena"}, {"hard_min", 30}}, nullptr,
         json::array({{{"action", "set_app_threshold"}, {"app", "arena"}, {"warn_min", 10}, {"hard_min", nullptr}}})},
        {"an app without its own limits gets them cleared", json::object(),
         {{"action", "set_app_threshold"}, {"app", "Arena"}, {"warn_min", 5}}, nullptr,
         json::array({{{"action", "clear_app_threshold"}, {"app", "arena"}}})},
        {"a limit change without an app has none", json::object(), {{"action", "set_app_threshold"}, {"warn_min", 5}},
         nullptr, json::array()},
        {"a pause is undone by resuming", json::object(), {{"action", "pause_monitoring"}, {"minutes", 30}}, nullptr,
         json::array({{{"action", "resume_monitoring"}}})},
        {"a hold that held is released", json::object(), {{"action", "hold_block"}, {"value", " Steam "}, {"_hold_minutes", 60}},
         nullptr, json::array({{{"action", "release_block_hold"}, {"app", "Steam"}}})},
        {"a hold that held nothing has none", json::object(), {{"action", "hold_block"}, {"app", "Steam"}, {"_hold_minutes", 0}},
         nullptr, json::array()},
        {"an add that put the name on the list takes it off", json::object(),
         {{"action", "add_blocked_website"}, {"value", "news.example"}}, {{"websites", {{"blocked", {"news.example"}}}}},
         json::array({{{"action", "remove_blocked_website"}, {"value", "news.example"}}})},
        {"an add of a rule that was there has none", {{"apps", {{"blocked", {"steam"}}}}},
         {{"action", "add_blocked_app"}, {"value", "Steam.exe"}}, nullptr, json::array()},
        {"an add that was refused has none", json::object(), {{"action", "add_moderated_app"}, {"value", "arena"}},
         nullptr, json::array()},
        {"a removal that removed puts it back", {{"apps", {{"moderated", {"arena"}}}}},
         {{"action", "remove_moderated_app"}, {"value", "arena"}, {"_removed", 1}}, {{"apps", {{"moderated", json::array()}}}},
         json::array({{{"action", "add_moderated_app"}, {"value", "arena"}}})},
        {"a removal that removed nothing has none", json::object(),
         {{"action", "remove_blocked_app"}, {"value", "arena"}, {"_removed", 0}}, nullptr, json::array()},
        {"blocking a category is undone by unblocking it", json::object(),
         {{"action", "block_category"}, {"category", "games"}}, {{"categories", {{"blocked", {"video_games"}}}}},
         json::array({{{"action", "unblock_category"}, {"key", "games"}}})},
        {"blocking a blocked category has none", {{"categories", {{"blocked", {"video_games"}}}}},
         {{"action", "block_category"}, {"value", "gaming"}}, nullptr, json::array()},
        {"unblocking a blocked category is undone by blocking it", {{"categories", {{"blocked", {"shopping"}}}}},
         {{"action", "unblock_category"}, {"key", "shopping"}}, {{"categories", {{"blocked", json::array()}}}},
         json::array({{{"action", "block_category"}, {"key", "shopping"}}})},
        {"unblocking what was not blocked has none", json::object(), {{"action", "unblock_category"}, {"key", "shopping"}},
         nullptr, json::array()},
        {"letting go is undone by the ids the phrase matches now", json::object(),
         {{"action", "let_go_tasks"}, {"match", "report"}}, nullptr,
         json::array({{{"action", "undo_let_go_tasks"}, {"ids", {"e1", "e3"}}}})},
        {"hours cleared on a rule that had none have no undo", json::object(),
         {{"action", "clear_rule_window"}, {"rule", "app"}, {"value", "steam"}}, nullptr, json::array()},
        {"an action with no undo", json::object(), {{"action", "log_win"}, {"text", "shipped"}}, nullptr, json::array()},
    };
    FakeTaskLog task_log;
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        config.update([&](json& tree) {
            for (auto it = c.before.begin(); it != c.before.end(); ++it) tree[it.key()] = it.value();
        });
        const UndoSources from{&config, nullptr, &task_log};
        const UndoPlan plan = invert_ai_change(from, c.change);
        config.update([&](json& tree) {
            if (c.after.is_object())
                for (auto it = c.after.begin(); it != c.after.end(); ++it) tree[it.key()] = it.value();
        });
        EXPECT_EQ(settle_undo(from, c.change, plan), c.undo);
    }
}

TEST(ChangeSentences, OneSentencePerChange) {
    orvane::test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const std::vector<std::pair<json, std::string>> cases = {
        {{{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 10}}, "Set warn after minutes: 10"},
        {{{"action", "set_setting"}, {"key", "api_key"}, {"value", "x"}}, ""},
        {{{"action", "set_setting"}, {"key", "theme"}, {"value", nullptr}}, ""},
        {{{"action", "set_setting"}, {"key", "default_show_as"}, {"value", "nudge"}},
         "Nudges are now the default for apps and sites"},
        {{{"action", "add_blocked_website"}, {"value", "youtube.com/shorts"}, {"_part_where", "only in Chrome"}},
         "youtube.com/shorts is blocked, only in Chrome."},
        {{{"action", "remove_moderated_app"}, {"value", "steam"}}, "Steam no longer has a time limit."},
        {{{"action", "block_category"}, {"category", "games"}}, "Blocked category: games"},
        {{{"action", "unblock_category"}, {"value", "shopping"}}, "Unblocked category: shopping"},
        {{{"action", "add_task"}, {"value", "Call the bank"}}, "Added task: Call the bank"},
        {{{"action", "complete_task"}, {"title", "Call the bank"}}, "Completed task: Call the bank"},
        {{{"action", "let_go_tasks"}, {"match", "report"}, {"_cleared", 1}},
         "Let go of 1 task from earlier days that says \"report\""},
        {{{"action", "let_go_tasks"}, {"value", "report"}, {"_phrase", "the report"}, {"_cleared", 3}},
         "Let go of 3 tasks from earlier days that say \"the report\""},
        {{{"action", "remove_tasks"}, {"match", "milk"}, {"_cleared", 2}},
         "Removed 2 tasks that say \"milk\" from today's list"},
        {{{"action", "restore_tasks"}}, "Put back the tasks that were cleared"},
        {{{"action", "update_main_goal"}, {"value", "Ship it"}}, "Set today's goal: Ship it"},
        {{{"action", "pause_monitoring"}, {"minutes", "45"}}, "Paused nudges for 45 min"},
        {{{"action", "pause_monitoring"}, {"value", 90}}, "Paused nudges for 90 min"},
        {{{"action", "pause_monitoring"}}, "Paused nudges"},
        {{{"action", "resume_monitoring"}}, "Resumed nudges"},
        {{{"action", "add_triggered_nudge"}, {"match", "reddit|youtube"}, {"_show_as", "nudge"}},
         "Nudge when you open Reddit or Youtube"},
        {{{"action", "clear_triggered_nudges"}}, "Cleared your notifications and nudges on apps and sites"},
        {{{"action", "add_schedule"}, {"schedule", {{"name", "Work"}}}}, "Added the schedule Work"},
        {{{"action", "add_schedule"}, {"schedule", json::object()}}, "Added the schedule Unnamed"},
        {{{"action", "remove_schedule"}, {"value", "Work"}}, "Removed the schedule Work"},
        {{{"action", "hold_block"}, {"app", "steam"}, {"_hold_minutes", 120}},
         "Okay, I won't close or block Steam for the next 2 hours."},
        {{{"action", "hold_block"}, {"app", "steam"}, {"_hold_minutes", 0}}, ""},
        {{{"action", "release_block_hold"}, {"value", "steam"}, {"_hold_released", true}}, "Blocks are back on for Steam"},
        {{{"action", "release_block_hold"}, {"value", "steam"}, {"_hold_released", false}}, ""},
        {{{"action", "set_reminder"}, {"text", "Stretch"}}, "Set reminder: Stretch"},
        {{{"action", "log_win"}, {"content", "Shipped"}}, "Logged win: Shipped"},
        {{{"action", "apply_focus_profile"}, {"name", "Deep work"}}, "Applied focus profile: Deep work"},
        {{{"action", "start_cowork"}, {"intent", "Taxes"}}, "Started co-working: Taxes"},
        {{{"action", "add_goal"}, {"title", "Run 10k"}, {"horizon", "quarter"}}, "Added goal: Run 10k (quarter)"},
        {{{"action", "add_learning_card"}, {"deck", "Spanish"}}, "Added a flashcard to Spanish"},
        {{{"action", "add_learning_card"}}, "Added a flashcard"},
        {{{"action", "add_learning_deck"}, {"deck", "Spanish"}}, "Created deck: Spanish"},
        {{{"action", "delete_learning_deck"}, {"value", "Spanish"}}, "Deleted deck: Spanish"},
        {{{"action", "send_browser_nudge"}, {"_browser_sent", "Chrome"}}, "Sent a message to Chrome"},
        {{{"action", "send_browser_nudge"}}, ""},
        {{{"action", "set_palette"}, {"value", "rose"}}, "Changed the accent color to rose"},
        {{{"action", "set_theme"}, {"value", "light"}}, "Switched theme to light"},
        {{{"action", "quiet_category"}, {"category", "breaks"}, {"minutes", 30}}, "Quieted breaks for 30 min"},
        {{{"action", "unquiet_category"}, {"value", "nudges"}}, "Turned nudges back on"},
        {{{"action", "clear_quiet"}}, "Turned every kind of pop-up back on"},
        {{{"action", "set_chat_widget"}, {"key", "checkins_enabled"}, {"value", true}},
         "Set companion window checkins enabled: true"},
        {{{"value", "x"}}, ""},
        {{{"action", "start_away"}}, "Start away"},
        {{{"action", "cancel_time_blocks"}}, "Cancel time blocks"},
    };
    for (const auto& [change, sentence] : cases) EXPECT_EQ(summarize_ai_change(&config, change), sentence) << change.dump();
}

TEST(ChangeToasts, ConfirmationAndMissedTexts) {
    EXPECT_EQ(confirmation_text({}), QString());
    EXPECT_EQ(confirmation_text({"", " "}), QString());
    EXPECT_EQ(confirmation_text({"Steam is blocked."}), QStringLiteral("\u2713 Steam is blocked."));
    EXPECT_EQ(confirmation_text({"a", "", "b", "c", "d", "e"}), QStringLiteral("\u2713 Done: a; b; c  +2 more"));
    EXPECT_EQ(confirmation_text({"a", "b"}), QStringLiteral("\u2713 Done: a; b"));
    EXPECT_EQ(confirmation_text({std::string(300, 'x')}).size(), 180);

    EXPECT_EQ(missed_text({}), QString());
    EXPECT_EQ(missed_text({"It wasn't there."}), QStringLiteral("It wasn't there."));
    EXPECT_EQ(missed_text({"First.", "", "Second.", "Third."}), QStringLiteral("3 changes didn't land. First."));
    EXPECT_EQ(missed_text({std::string(300, 'y'), "z"}).size(), 220);
}

TEST(QuietKinds, WordsResolveToFiveKinds) {
    const std::vector<std::pair<json, std::optional<std::string>>> cases = {
        {"Check-ins", "proactive"},      {"FOCUS NUDGES", "nudges"},     {" focus nudge ", "nudges"},
        {"hydration", "self_care"},      {"self-care", "self_care"},     {"Flashcards", "learning"},
        {"reminder", "reminders"},       {"proactive", "proactive"},     {"weather", std::nullopt},
        {"", std::nullopt},              {json(), std::nullopt},         {"all", std::nullopt},
    };
    for (const auto& [word, kind] : cases) EXPECT_EQ(resolve_quiet_category(word), kind) << word.dump();
}

TEST(PauseLengths, FromTheFieldsOfAChange) {
    const std::vector<std::pair<json, int>> cases = {
        {{{"minutes", 0}, {"value", "30"}}, 30},
        {{{"duration", "1.5 hours"}}, 90},  // decimals are read
        {{{"minutes", 900}}, 480},
        {{{"minutes", 45.9}}, 45},
        {{{"minutes", "20"}}, 20},
        {{{"duration_minutes", "2 h"}}, 120},
        {{{"value", "for 25 minutes"}}, 25},
        {{{"minutes", "soon"}, {"duration", "an hour"}, {"value", "2 hours"}}, 120},
        {{{"minutes", true}}, 0},
        {{{"value", "a while"}}, 0},
        {json::object(), 0},
        {{{"minutes", -5}}, 0},
    };
    for (const auto& [change, minutes] : cases) EXPECT_EQ(parse_pause_minutes(change), minutes) << change.dump();
}

TEST(PauseLengths, AnnouncedInAReply) {
    struct Case {
        const char* reply;
        bool pause;
        int minutes;
    };
    const std::vector<Case> cases = {
        {"Done - I'm pausing nudges for 2 hours so you can rest.", true, 120},
        {"Pausing for 2.5 hours.", true, 150},
        {"Okay, pausing nudges for 20 min.", true, 20},
        {"Take a coffee break, I've paused things.", true, 60},
        {"Paused for half an hour.", true, 30},
        {"I'll stop the nudges for 600 minutes.", true, 480},
        {"All unpaused, nudges are back on.", false, 0},
        {"Your nudges are active again.", false, 0},
        {"I can see you're on a break already, so I paused nothing new.", false, 0},
        {"I won't pause monitoring right now; let's finish this.", false, 0},
        {"Great work today!", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        const PauseIntent p = detect_pause_intent_from_reply(c.reply);
        EXPECT_EQ(p.pause, c.pause) << c.reply;
        EXPECT_EQ(p.minutes, c.minutes) << c.reply;
        EXPECT_EQ(p.reason, "");
    }
}

TEST(Vocabulary, FiftySixWordsThirtyOneActing) {
    EXPECT_EQ(ACTIONS().size(), 56u);
    EXPECT_EQ(std::set<std::string>(ACTIONS().begin(), ACTIONS().end()).size(), 56u);
    EXPECT_EQ(ACTING_ACTIONS().size(), 31u);
    for (const auto& a : ACTING_ACTIONS()) EXPECT_TRUE(in_vocabulary(a)) << a;
    EXPECT_FALSE(in_vocabulary("undo_plan"));
}

}  // namespace
}  // namespace orvane::gui::companion
