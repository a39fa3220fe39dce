// The nudge prompts, compared byte for byte with the files in golden/.
// A prompt change shows up here as a diff to read; to take a new wording on
// purpose, run this test once with ORVANE_WRITE_GOLDEN=1 and review the
// changed files before committing them.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <cstdlib>
#include <functional>

#include "ai/ai_engine.h"
#include "ai/nudge_message.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::ai::AIEngine;
using orvane::ai::NudgeImage;

namespace {

std::string nudge_golden_path(const std::string& name) {
    return (QStringLiteral(ORVANE_AI_GOLDEN_DIR "/") + QString::fromStdString(name) + QStringLiteral(".txt"))
        .toStdString();
}

json tasks(std::initializer_list<std::pair<const char*, const char*>> list) {
    json out = json::array();
    for (const auto& [title, status] : list) out.push_back({{"title", title}, {"status", status}});
    return out;
}

// A drift warning about a browser tab, on a day with a mission.
json drift_context() {
    return {{"app", "firefox"},
            {"window_title", "Castle sieges explained - VideoTube"},
            {"hwnd", 77},
            {"main_goal", "Ship the landing page"},
            {"time_spent_minutes", 12.7},
            {"tasks", tasks({{"Write the hero copy", "active"}, {"Pick the hero images", "pending"}})}};
}

json with(json base, const json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) base[it.key()] = it.value();
    return base;
}

json layout(bool ok, double share, int visible, json others = json::array()) {
    return {{"ok", ok}, {"foreground_fraction", share}, {"visible_count", visible}, {"other_titles", std::move(others)}};
}

struct Case {
    std::string name;
    std::string kind;
    json context;
    json situation = json::object();
    QTime at = QTime(10, 0);
    NudgeImage image{true, true};
    std::function<void(ConfigManager&)> setup = {};
};

std::vector<Case> cases() {
    const json thread = json::array({"10:02 on Editor: index.html (on task)", "10:09 on Firefox: forum post (on task)",
                                     "10:11 Orvane nudged about Firefox", "10:12 on Firefox: network settings"});
    json memory = json::array({
        {{"content", "Guesses they like mornings"}, {"confidence", "inferred"}, {"status", "active"}},
        {{"content", "Used to run marathons"}, {"confidence", "user_confirmed"}, {"status", "archived"}},
        {{"content", "Works best with music on"}},
        {{"content", "Has a standup at 9"}, {"confidence", "user_confirmed"}, {"status", "active"}},
        {{"content", "Dislikes long emails"}, {"confidence", "user_confirmed"}},
        {{"content", "Rejected once"}, {"confidence", "rejected"}},
        {{"content", "Plays chess at lunch"}, {"confidence", "user_confirmed"}},
        {{"content", "Keeps a paper notebook"}, {"confidence", "user_confirmed"}},
    });
    const json full_situation = {
        {"profile",
         {{"long_term_goals", json::array({"Launch a design studio", "Run a half marathon"})},
          {"common_distractions", "video essays"},
          {"preferred_coaching_tone", "dry humour"}}},
        {"memory", json::array({{{"content", "Works best with music on"}, {"confidence", "user_confirmed"}}})},
        {"today_stats", {{"focused_minutes", 84.6}, {"distracted_minutes", 21.0}, {"tasks_completed", 2}}},
        {"recent_activity", json::array({{{"app_name", "Terminal"}, {"classification", "on_task"}},
                                         {{"app_name", "Editor"}, {"classification", "on_task"}},
                                         {{"app_name", "Slack"}, {"classification", "neutral"}},
                                         {{"app_name", "Editor"}, {"classification", "on_task"}},
                                         {{"app_name", "Firefox"}, {"classification", "probably_distracted"}},
                                         {{"app_name", "Firefox"}, {"classification", "distracted"}}})},
        {"context_thread", thread},
        {"wind_down", {{"active", true}, {"remaining_min", 32.5}}},
        {"time_block", {{"label", "Deep work: landing page"}, {"remaining_min", 17.4}}},
    };
    const json six_done = tasks({{"One", "completed"}, {"Two", "done"}, {"Three", "Completed"},
                                 {"Four", "completed"}, {"Five", "done"}, {"Six", "completed"}});
    return {
        {"warn_layout_shared", "warn",
         with(drift_context(), {{"window_context", layout(true, 0.5, 3, {"Editor - index.html", "Terminal"})}})},
        {"warn_layout_middle", "warn", with(drift_context(), {{"window_context", layout(true, 0.7, 3)}})},
        {"warn_layout_sole", "warn", with(drift_context(), {{"window_context", layout(true, 0.9, 1)}})},
        {"warn_layout_unreadable", "warn", with(drift_context(), {{"window_context", layout(false, 0.5, 3)}})},
        {"warn_banking_tab_beside", "warn",
         with(drift_context(),
              {{"window_context", layout(true, 0.4, 4, {"Online Banking - Northwind Bank", "Editor - index.html",
                                                         "Terminal", "Music"})}})},
        {"warn_verdict_too_old", "warn",
         with(drift_context(), {{"verdict",
                                 {{"state", "probably_distracted"},
                                  {"reason", "a video unrelated to the landing page"},
                                  {"doing", "watching a video about trebuchets"},
                                  {"cache_age_s", 120}}}})},
        {"warn_verdict_fresh", "warn",
         with(drift_context(), {{"verdict",
                                 {{"state", "distracted"},
                                  {"reason", "entertainment"},
                                  {"doing", "watching a video about trebuchets"},
                                  {"cache_age_s", 30}}}})},
        {"warn_memory_filter", "warn", drift_context(), {{"memory", memory}}},
        {"warn_six_tasks_done", "warn", with(drift_context(), {{"tasks", six_done}})},
        {"warn_skipped_counts_open", "warn",
         with(drift_context(), {{"tasks", tasks({{"Write the hero copy", "completed"}, {"Pick the hero images",
                                                                                       "skipped"}})}})},
        {"warn_whole_situation", "warn",
         with(drift_context(), {{"mission_why", "the launch is on Friday"},
                                {"energy_level", 3},
                                {"task_in_hand", "Write the hero copy"},
                                {"window_context", layout(true, 0.95, 2)},
                                {"verdict", {{"state", "distracted"}, {"reason", "a video"}}}}),
         full_situation},
        {"warn_without_a_screenshot", "warn", drift_context(), json::object(), QTime(10, 0), NudgeImage{false, false}},
        {"warn_screenshot_without_box", "warn", drift_context(), json::object(), QTime(10, 0), NudgeImage{true, false}},
        {"warn_sensitive_window", "warn",
         with(drift_context(), {{"app", "keepassxc.exe"}, {"window_title", "Passwords.kdbx"}})},
        {"warn_no_goal_day_with_task", "warn",
         with(drift_context(), {{"main_goal", ""}, {"no_goal_day", true}, {"energy_level", 9}})},
        {"hard_block_with_thread", "hard_block",
         with(drift_context(), {{"app", "steam.exe"}, {"window_title", "Skyreach"},
                                {"window_context", layout(true, 0.5, 3)}}),
         {{"context_thread", thread}}, QTime(15, 30), NudgeImage{true, true},
         [](ConfigManager& c) { c.set({"settings", "ai_sensitivity"}, "high"); }},
        {"celebrate_focus_at_10_59", "celebrate_focus",
         with(drift_context(), {{"app", "code"}, {"focus_minutes", 47.9}}), json::object(), QTime(10, 59)},
        {"stuck_view_at_11_00", "stuck_view",
         with(drift_context(), {{"app", "code"}, {"view_minutes", 25}, {"energy_level", 5}}), json::object(),
         QTime(11, 0)},
        {"idle_return_at_22_00", "idle_return",
         with(drift_context(), {{"idle_minutes", 18}, {"previously_focused_app", "code"}}), json::object(),
         QTime(22, 0)},
        {"late_day_offer", "late_day_offer", with(drift_context(), {{"local_hour", 19}}), json::object(),
         QTime(19, 5)},
        {"encourage", "encourage", with(drift_context(), {{"app", "code"}, {"window_title", "landing.html"}}),
         json::object(), QTime(14, 0)},
    };
}

struct NudgePrompts : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::test::TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
};

TEST_F(NudgePrompts, MatchTheGoldenFiles) {
    const bool write = std::getenv("ORVANE_WRITE_GOLDEN") != nullptr;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ConfigManager config(dir.file(c.name + ".json"));
        if (c.setup) c.setup(config);
        clock.set_local(QDateTime(QDate(2026, 12, 14), c.at));
        const AIEngine engine(config);
        const std::string prompt = engine.build_prompt(c.context, c.kind, c.situation, c.image);
        if (write) {
            orvane::test::write_bytes(nudge_golden_path(c.name), QByteArray::fromStdString(prompt));
            continue;
        }
        const QByteArray golden = orvane::test::read_bytes(nudge_golden_path(c.name));
        ASSERT_FALSE(golden.isEmpty()) << "missing " << nudge_golden_path(c.name) << " (ORVANE_WRITE_GOLDEN=1 writes it)";
        EXPECT_EQ(prompt, golden.toStdString());
    }
}

// What the golden files must show, checked on the prompts themselves, so a
// regenerated file that lost one of these facts cannot pass unnoticed.
TEST_F(NudgePrompts, FactsTheGoldenFilesHold) {
    std::map<std::string, std::string> p;
    for (const Case& c : cases()) {
        ConfigManager config(dir.file(c.name + ".json"));
        if (c.setup) c.setup(config);
        clock.set_local(QDateTime(QDate(2026, 12, 14), c.at));
        p[c.name] = AIEngine(config).build_prompt(c.context, c.kind, c.situation, c.image);
    }
    const auto has = [&](const std::string& name, const std::string& part) {
        return p.at(name).find(part) != std::string::npos;
    };
    EXPECT_TRUE(has("warn_layout_shared", "covers only ~50% of the screen, with 3 windows open (others include: "
                                          "Editor - index.html, Terminal)."));
    EXPECT_FALSE(has("warn_layout_middle", "ON-SCREEN LAYOUT"));
    EXPECT_TRUE(has("warn_layout_sole", "ON-SCREEN LAYOUT: this window fills the screen"));
    EXPECT_FALSE(has("warn_layout_unreadable", "ON-SCREEN LAYOUT"));
    EXPECT_FALSE(has("warn_banking_tab_beside", "Bank"));
    EXPECT_TRUE(has("warn_banking_tab_beside", "(others include: Editor - index.html, Terminal, Music)"));
    EXPECT_TRUE(has("warn_verdict_too_old", "too old to repeat"));
    EXPECT_FALSE(has("warn_verdict_too_old", "trebuchets"));
    EXPECT_TRUE(has("warn_verdict_fresh", "and what I saw on screen was: watching a video about trebuchets."));
    for (const char* kept : {"Works best with music on", "Has a standup at 9", "Dislikes long emails",
                             "Plays chess at lunch"})
        EXPECT_TRUE(has("warn_memory_filter", std::string("    - ") + kept)) << kept;
    for (const char* left : {"Guesses", "marathons", "Rejected", "notebook"})
        EXPECT_FALSE(has("warn_memory_filter", left)) << left;
    EXPECT_TRUE(has("warn_six_tasks_done", "Tasks (6 of 6 done, 0 left):\n  - One\n  - Two\n  - Three\n  - Four\n"
                                           "  - Five\n(The mission name above is just a label; the user has 6 "
                                           "task(s) today, 0 still open."));
    EXPECT_TRUE(has("warn_skipped_counts_open", "Tasks (1 of 2 done, 1 left):\n  - Pick the hero images\n"));
    EXPECT_TRUE(has("celebrate_focus_at_10_59", "  Time of day: morning (10:00 local)"));
    EXPECT_TRUE(has("stuck_view_at_11_00", "  Time of day: midday (11:00 local)"));
    EXPECT_TRUE(has("idle_return_at_22_00", "  Time of day: late night (22:00 local)"));
    EXPECT_TRUE(has("hard_block_with_thread", "RECENT THREAD"));
    EXPECT_FALSE(has("hard_block_with_thread", "ESCAPE HATCH"));
    EXPECT_FALSE(has("hard_block_with_thread", "ON-SCREEN LAYOUT"));
    EXPECT_TRUE(has("hard_block_with_thread", "strict and direct"));
    EXPECT_TRUE(has("warn_whole_situation", "ESCAPE HATCH"));
    // Only a screenshot that really rides along is mentioned, and only a
    // box that is really drawn.
    EXPECT_TRUE(has("warn_layout_middle", "A screenshot is attached."));
    EXPECT_TRUE(has("warn_layout_middle", "bright green box"));
    EXPECT_FALSE(has("warn_without_a_screenshot", "screenshot"));
    EXPECT_TRUE(has("warn_without_a_screenshot", "that names what the window title shows and invites"));
    EXPECT_FALSE(has("warn_screenshot_without_box", "bright green box"));
    EXPECT_TRUE(has("warn_screenshot_without_box", "that names what you actually see on screen and invites"));
    EXPECT_TRUE(has("warn_sensitive_window", "THIS NUDGE IS ABOUT: [sensitive app], window '[sensitive content]'."));
    EXPECT_FALSE(has("warn_sensitive_window", "Passwords"));
    for (const auto& [name, prompt] : p) {
        EXPECT_EQ(prompt.back(), '\n') << name;
        // No long dash anywhere but in the rule that bans them.
        const auto first = prompt.find("—");
        EXPECT_EQ(first, prompt.find("em-dash (—)") + std::string("em-dash (").size()) << name;
        EXPECT_EQ(prompt.find("—", first + 1), std::string::npos) << name;
    }
}

}  // namespace
