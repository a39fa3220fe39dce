#include "ai/action_language.h"

#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/test_util.h"

#include <string>
#include <vector>

namespace orvane::ai {
namespace {

struct Action {
    std::string name;
    std::vector<std::string> fields;  // each must stand on the action's line
};

struct Section {
    std::string heading;
    std::vector<Action> actions;
};

// The catalogue as it must be taught, section by section.
const std::vector<Section>& catalogue() {
    static const std::vector<Section> kSections = {
        {"Available change actions:",
         {{"add_blocked_app", {"value"}},
          {"remove_blocked_app", {"value"}},
          {"add_moderated_app", {"value"}},
          {"remove_moderated_app", {"value"}},
          {"add_blocked_website", {"value"}},
          {"remove_blocked_website", {"value"}},
          {"add_moderated_website", {"value"}},
          {"remove_moderated_website", {"value"}},
          {"add_schedule",
           {"schedule", "name", "days", "start_time", "end_time", "apps_blocked", "apps_moderated", "websites_blocked",
            "websites_moderated"}},
          {"remove_schedule", {"name"}},
          {"set_rule_window", {"rule", "value", "start", "end", "on", "days"}},
          {"clear_rule_window", {"rule", "value"}},
          {"block_category", {"value"}},
          {"unblock_category", {"value"}},
          {"set_fullscreen_only", {"value"}},
          {"clear_fullscreen_only", {"value"}},
          {"set_setting", {"key\": \"warn_after_minutes", "value"}},
          {"set_setting", {"key\": \"hard_block_after_minutes", "value"}},
          {"set_setting", {"key\": \"vision_chat", "value"}},
          {"set_setting", {"key\": \"screenshot_analysis_enabled", "value"}},
          {"set_setting", {"key\": \"ai_sensitivity", "value"}},
          {"set_app_threshold", {"app", "warn_min", "hard_min"}},
          {"clear_app_threshold", {"app"}},
          {"set_chat_widget", {"key\": \"checkin_interval_minutes", "value"}},
          {"set_chat_widget", {"key\": \"enabled", "value"}}}},
        {"WHAT A BLOCK DOES (their choice, one setting for every hard block):",
         {{"set_setting", {"key\": \"block_behavior", "value"}},
          {"set_setting", {"key\": \"block_warning_minutes", "value"}},
          {"set_setting", {"key\": \"block_wait_for_game_break", "value"}}}},
        {"TALK THEIR WAY OUT OF A BLOCK:", {{"hold_block", {"app", "minutes"}}, {"release_block_hold", {"app"}}}},
        {"APPEARANCE + (almost) ANY SETTING:",
         {{"set_palette", {"value"}}, {"set_theme", {"value"}}, {"set_setting", {"key", "value"}}}},
        {"QUIET SPECIFIC KINDS OF POP-UP (granular Do-Not-Disturb):",
         {{"quiet_category", {"category", "minutes"}}, {"unquiet_category", {"category"}}, {"clear_quiet", {}}}},
        {"Today's-mission actions (for in-flight task management):",
         {{"add_task", {"title", "priority", "estimated_minutes", "recurring"}},
          {"complete_task", {"title"}},
          {"remove_task", {"title"}},
          {"update_main_goal", {"value"}}}},
        {"CLEARING MANY TASKS BY WHAT THEY SAY:",
         {{"let_go_tasks", {"match", "confirmed"}}, {"remove_tasks", {"match", "confirmed"}}}},
        {"Notifications and nudges on an app or site (fire based on which window is active; the action is "
         "add_triggered_nudge for both kinds):",
         {{"add_triggered_nudge", {"match", "message", "show_as", "when", "once", "mode", "description", "lock", "every"}},
          {"clear_triggered_nudges", {}}}},
        {"Reaching them inside their browser:", {{"send_browser_nudge", {"text", "browser"}}}},
        {"Break / fun-mode actions:", {{"pause_monitoring", {"minutes", "reason"}}, {"resume_monitoring", {}}}},
        {"Reminders + wins:", {{"set_reminder", {"content", "in_minutes", "at", "repeat"}}, {"log_win", {"text"}}}},
        {"Focus environment:",
         {{"apply_focus_profile", {"name"}},
          {"start_cowork", {"intent", "minutes"}},
          {"start_away", {"until"}},
          {"end_away", {}},
          {"start_wind_down", {"minutes"}},
          {"snooze_wind_down", {"minutes"}},
          {"cancel_wind_down", {}},
          {"start_time_blocks", {"blocks", "label", "minutes"}},
          {"skip_time_block", {}},
          {"cancel_time_blocks", {}}}},
        {"Goals:", {{"add_goal", {"title", "horizon", "parent"}}}},
        {"Learning decks (flashcards):",
         {{"add_learning_card", {"deck", "front", "back"}},
          {"add_learning_deck", {"deck", "cards", "front", "back"}},
          {"delete_learning_deck", {"deck"}}}},
    };
    return kSections;
}

// Where each text first stands after `from`, in the order given; npos when missing.
std::vector<std::size_t> positions(const std::string& text, const std::vector<std::string>& parts) {
    std::vector<std::size_t> out;
    std::size_t from = 0;
    for (const std::string& p : parts) {
        const std::size_t at = text.find(p, from);
        out.push_back(at);
        if (at != std::string::npos) from = at + p.size();
    }
    return out;
}

TEST(ActionLanguage, SectionsInTheirOrder) {
    const std::string text = action_language();
    std::vector<std::string> order = {
        "When the user asks you to change settings (block X, warn me sooner on Y, etc.), INCLUDE the matching actions "
        "in 'changes'.",
        "GETTING RULES EXACTLY RIGHT (a rule that is set wrong is worse than a question):",
        "ASK, DON'T SUBSTITUTE.",
        "A TIME LIMIT CLOSES.",
    };
    for (const Section& s : catalogue()) {
        order.push_back(s.heading);
        if (s.heading.rfind("Notifications and nudges", 0) == 0) order.push_back("use the task actions above");
        if (s.heading == "Break / fun-mode actions:") order.push_back("CRITICAL:");
    }
    for (const char* tail : {"WHEN THEY MENTION A GOAL OR ASPIRATION", "WHEN THEY ASK YOU TO PLAN",
                             "HOW CHANGES ARE APPLIED", "ABSOLUTE HONESTY RULE: NEVER state that something was added, "
                             "changed, set, blocked, or done unless the matching action object is in the \"changes\" "
                             "array of THIS SAME reply.",
                             "Common process names: chrome.exe, firefox.exe, msedge.exe, steam.exe, "
                             "epicgameslauncher.exe, discord.exe, spotify.exe, vlc.exe"})
        order.push_back(tail);
    const auto at = positions(text, order);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_NE(at[i], std::string::npos) << "missing or out of order: " << order[i];
}

TEST(ActionLanguage, EveryActionTaughtWithItsFields) {
    const std::string text = action_language();
    const auto& sections = catalogue();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::size_t begin = text.find(sections[s].heading);
        ASSERT_NE(begin, std::string::npos) << sections[s].heading;
        const std::size_t end = s + 1 < sections.size() ? text.find(sections[s + 1].heading, begin) : text.size();
        const std::string body = text.substr(begin, end - begin);
        std::size_t from = 0;
        for (const Action& a : sections[s].actions) {
            const std::string tag = "{\"action\": \"" + a.name + "\"";
            // An action taught with several keys is found by the line that names the key.
            std::size_t line_at = std::string::npos;
            for (std::size_t at = body.find(tag, from); at != std::string::npos; at = body.find(tag, at + 1)) {
                const std::string line = body.substr(at, body.find('\n', at) - at);
                bool all = true;
                for (const std::string& f : a.fields) all = all && line.find("\"" + f + "\"") != std::string::npos;
                if (all) {
                    line_at = at;
                    break;
                }
            }
            EXPECT_NE(line_at, std::string::npos) << a.name << " with its fields in " << sections[s].heading;
            if (line_at != std::string::npos) from = line_at + 1;
        }
    }
}

TEST(ActionLanguage, ExactlyOneConfirmationInstruction) {
    const std::string offer = action_language(ChangeConfirmation::Offer);
    EXPECT_EQ(offer, action_language());
    const std::string at_once = action_language(ChangeConfirmation::AppliedAtOnce);
    for (const std::string* t : {&offer, &at_once}) {
        const std::size_t how = t->find("HOW CHANGES ARE APPLIED");
        EXPECT_NE(how, std::string::npos);
        EXPECT_EQ(t->find("HOW CHANGES ARE APPLIED", how + 1), std::string::npos);
        EXPECT_GT(t->find("ABSOLUTE HONESTY RULE"), how);
        EXPECT_EQ(t->find("applies them immediately"), std::string::npos);
        // No long dashes in what the model is told to imitate.
        EXPECT_EQ(t->find("\u2014"), std::string::npos);
        EXPECT_EQ(t->find("\u2013"), std::string::npos);
    }
    EXPECT_NE(offer.find("taps Apply"), std::string::npos);
    EXPECT_NE(offer.find("Tap Apply and I'll go quiet for an hour"), std::string::npos);
    EXPECT_EQ(offer.find("phrase the reply as done"), std::string::npos);
    EXPECT_EQ(offer.find("Done - Discord is blocked now."), std::string::npos);

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(confirmation_for(config, true), ChangeConfirmation::Offer);  // "confirm" by default
    settings::ai_action_mode.set(config, " Auto ");
    EXPECT_EQ(confirmation_for(config, true), ChangeConfirmation::AppliedAtOnce);
    EXPECT_EQ(confirmation_for(config, false), ChangeConfirmation::Offer);

    EXPECT_NE(at_once.find("phrase the reply as done (\"Done - Discord is blocked now.\")"), std::string::npos);
    EXPECT_EQ(at_once.find("Apply"), std::string::npos);
}

}  // namespace
}  // namespace orvane::ai
