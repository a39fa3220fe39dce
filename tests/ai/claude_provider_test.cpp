// The cloud provider's own requests: what each sends to the fake Messages
// server, which gate each asks, the readers of the answers (no server), the
// prompt forms and the prompts themselves against the files in golden/.
//
// To change a prompt on purpose, run this test once with
// ORVANE_WRITE_GOLDEN=1 and review the difference of the files.
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <functional>

#include "ai/claude_provider.h"
#include "core/prose.h"
#include "engine_fixture.h"

using orvane::json;
using orvane::test::FakeMessagesServer;
using orvane::ai::ClaudeProvider;

namespace {

struct CloudProvider : orvane::test::EngineFixture {
    ClaudeProvider cloud{*engine};
};

// A context of a sensitive window, and the one every request reads.
json full_context(const std::string& app = "firefox") {
    return {
        {"app", app},
        {"window_title", "Notes"},
        {"main_goal", "Ship the landing page"},
        {"mission_why", "Launch is Friday"},
        {"mission_status", ""},
        {"tasks", json::array({json{{"title", "Hero copy"}, {"status", "done"}}, json{{"title", "Deploy"}},
                               json{{"title", ""}, {"status", "todo"}}})},
        {"today_stats", {{"focused_minutes", 95.7}, {"distracted_minutes", 20}, {"tasks_completed", 1}, {"nudges_sent", 3}}},
        {"recent_activity", json::array({json{{"app_name", "code"}, {"classification", "on_task"}},
                                         json{{"app_name", "firefox"}, {"classification", "probably_distracted"},
                                              {"notes", "castle videos"}},
                                         json{{"classification", "on_task"}}, "not a record"})},
        {"memories", json::array({"Works best mornings", json{{"content", "Hates long meetings"}}, ""})},
        {"relevant_memories", json::array({"Works best mornings"})},
        {"app_extras", "Extra block from the engine."},
        {"window_days", 0},
        {"peak_focus_label", "9-11am"},
        {"best_weekday", "Tuesday"},
        {"mission_completion_rate", 0.625},
        {"missions_set", 8},
        {"missions_completed", 5},
        {"missions_abandoned", 1},
        {"top_drift_apps", json::array({json::array({"youtube", 7}), json::array({"reddit", 2})})},
        {"by_weekday", {{"0", {{"focus_events", 10}, {"drift_events", 2}, {"focused_minutes", 120.4},
                               {"missions_set", 1}, {"mission_completed", 1}}}}},
        {"mission_history",
         json::array({json{{"date", "2026-12-07"}, {"main_goal", "Write the copy"}, {"why", std::string(100, 'w')},
                           {"status", "completed"}},
                      json{{"date", "2026-12-08"}, {"main_goal", ""}},
                      json{{"date", "2026-12-09"}, {"main_goal", "Fix the form"}, {"status", ""}}})},
        {"rhythm_insights", json::array({"Mornings are strong.", "  "})},
        {"rhythm_completion_rate", 0.5},
        {"week_focused_minutes", 600},
        {"week_distracted_minutes", 120},
        {"brain_dump_open_counts", {{"task", 3}, {"idea", 0}, {"question", 1}}},
        {"brain_dump_completed_week", 4},
        {"recent_user_messages", json::array({"old", "one\ntwo", std::string(150, 'm'), "  ", "last"})},
        {"current_settings", {{"warn_after_minutes", 5}, {"ai_sensitivity", "medium"}, {"snooze", nullptr},
                              {"blocked_apps", json::array({"steam.exe", "épée.exe"})},
                              {"thresholds", {{"chrome.exe", {{"warn", 5}}}}}, {"nudge_voice", true},
                              {"ratio", 0.5}}},
        {"profile", {{"long_term_goals", json::array({"Ship", "Rest"})}, {"preferred_coaching_tone", "gentle"}}},
        {"recent_missions", json::array({json{{"date", "2026-12-10"}, {"main_goal", "Ship"},
                                              {"stats", {{"focused_minutes", 50}, {"distracted_minutes", 10},
                                                         {"tasks_completed", 2}}}}})},
        {"current_mission", "Ship the landing page"},
        {"intent", "the landing page hero"},
        {"elapsed_minutes", 20},
        {"remaining_minutes", 30},
        {"current_app", app},
        {"mission_goal", "Ship the landing page"},
        {"suggestions_so_far", 1},
        {"user_requested", false},
        {"text", "it's for work"},
        {"items", json::array({json{{"id", "a1"}, {"text", "buy running shoes"}}})},
        {"topics", json::array({"Health"})},
    };
}

json memories_with_ids() {
    return json::array({json{{"id", "m1"}, {"type", "preference"}, {"content", "Works best mornings"},
                             {"confidence", 0.8}, {"status", "user_confirmed"}},
                        json{{"id", ""}, {"content", "no id"}}, json{{"id", "m3"}, {"content", "  "}}});
}

// Every own request but the memory suggestions: its model, limit, options
// and whether a sensitive window in its context stops it.
TEST_F(CloudProvider, EveryOwnRequest) {
    struct Case {
        const char* op;
        const char* model;
        int max_tokens;
        bool small;
        bool gated_by_window;  // the request's own window is its gate
        std::function<bool(ClaudeProvider&, const json&)> call;
        const char* reply;
    };
    const Case cases[] = {
        {"summarize_day", "claude-sonnet-5-5", 2048, false, true,
         [](auto& p, const json& c) { return p.summarize_day(c).has_value(); }, "A fine day."},
        {"generate_reflection_message", "claude-sonnet-5-5", 2048, false, true,
         [](auto& p, const json& c) { return p.generate_reflection_message(c).has_value(); }, "How did it go?"},
        {"generate_compassion_message", "claude-sonnet-5-5", 2048, false, true,
         [](auto& p, const json& c) { return p.generate_compassion_message(c).has_value(); }, "Rough one."},
        {"summarize_rhythm", "claude-sonnet-5-5", 1024, false, true,
         [](auto& p, const json& c) { return p.summarize_rhythm(c).has_value(); }, "Mornings win."},
        {"generate_weekly_retrospective", "claude-sonnet-5-5", 2048, false, false,
         [](auto& p, const json& c) { return p.generate_weekly_retrospective(c).has_value(); }, "A week."},
        {"propose_adaptations", "claude-sonnet-5-5", 2500, false, true,
         [](auto& p, const json& c) { return p.propose_adaptations(c).has_value(); }, R"({"proposals": []})"},
        {"consolidate_memories", "claude-sonnet-5-5", 1500, false, true,
         [](auto& p, json c) {
             c["memories"] = memories_with_ids();
             return p.consolidate_memories(c).has_value();
         },
         R"({"merges": []})"},
        {"generate_cowork_intro", "claude-haiku-5-5", 350, true, false,
         [](auto& p, const json& c) { return p.generate_cowork_intro(c).has_value(); }, "Here with you."},
        {"generate_cowork_checkin", "claude-haiku-5-5", 350, true, false,
         [](auto& p, const json& c) { return p.generate_cowork_checkin(c).has_value(); }, "Halfway."},
        {"generate_cowork_outro", "claude-haiku-5-5", 350, true, false,
         [](auto& p, const json& c) { return p.generate_cowork_outro(c).has_value(); }, "Good block."},
        {"generate_grounding_message", "claude-haiku-5-5", 350, true, false,
         [](auto& p, const json& c) { return p.generate_grounding_message(c).has_value(); }, "Go, I've got it."},
        {"generate_cowork_suggestion", "claude-haiku-5-5", 350, true, true,
         [](auto& p, const json& c) { return p.generate_cowork_suggestion(c).has_value(); }, "Try the headline next."},
        {"parse_nudge_response", "claude-haiku-5-5", 300, true, true,
         [](auto& p, const json& c) { return p.parse_nudge_response(c).has_value(); }, R"({"snooze_minutes": 10})"},
        {"detect_reminder", "claude-haiku-5-5", 400, true, false,
         [](auto& p, const json& c) { return p.detect_reminder(c).has_value(); },
         R"({"is_reminder": true, "content": "call", "fire_at_iso": "2026-12-14T18:00:00", "confidence": 0.9})"},
        {"categorize_brain_dump", "claude-haiku-5-5", 300, true, true,
         [](auto& p, const json& c) { return p.categorize_brain_dump(c).has_value(); }, R"({"category": "task"})"},
        {"assign_brain_dump_topics", "claude-haiku-5-5", 1200, true, true,
         [](auto& p, const json& c) { return p.assign_brain_dump_topics(c).has_value(); },
         R"({"assignments": {"a1": "health"}})"},
    };
    // An open window: every request goes out, as the table says.
    for (const Case& c : cases) {
        const std::size_t before = fake.count();
        fake.push(says(c.reply));
        EXPECT_TRUE(c.call(cloud, full_context())) << c.op;
        ASSERT_EQ(fake.count(), before + 1) << c.op;
        const json b = body(before);
        EXPECT_EQ(b["model"], c.model) << c.op;
        EXPECT_EQ(b["max_tokens"], c.max_tokens) << c.op;
        EXPECT_EQ(b.contains("thinking"), c.small) << c.op;
        EXPECT_FALSE(b.contains("system")) << c.op;
        EXPECT_FALSE(b.contains("temperature")) << c.op;
        EXPECT_TRUE(b["messages"][0]["content"].is_string()) << c.op;
    }
    // A sensitive window (a password manager): only the requests gated by
    // their own window stay home; the weekly retrospective still goes.
    for (const Case& c : cases) {
        const std::size_t before = fake.count();
        if (!c.gated_by_window) fake.push(says(c.reply));
        const bool answered = c.call(cloud, full_context("keepassxc"));
        EXPECT_EQ(answered, !c.gated_by_window) << c.op;
        EXPECT_EQ(fake.count(), before + (c.gated_by_window ? 0 : 1)) << c.op;
    }
    // Fully local: unavailable, and nothing is sent.
    config.set({"settings", "privacy_mode"}, "fully_local");
    EXPECT_FALSE(cloud.is_available());
    const std::size_t before = fake.count();
    for (const Case& c : cases) EXPECT_FALSE(c.call(cloud, full_context())) << c.op;
    EXPECT_EQ(fake.count(), before);
}

TEST_F(CloudProvider, EmptyRequiredInputAndFailures) {
    EXPECT_FALSE(cloud.parse_nudge_response({{"text", "  "}}));
    EXPECT_FALSE(cloud.detect_reminder({{"text", ""}}));
    EXPECT_FALSE(cloud.categorize_brain_dump({{"text", " "}}));
    EXPECT_FALSE(cloud.assign_brain_dump_topics({{"items", json::array({json{{"id", " "}, {"text", "x"}}, "x"})}}));
    EXPECT_FALSE(cloud.consolidate_memories({{"memories", json::array({json{{"content", "no id"}}})}}));
    EXPECT_EQ(fake.count(), 0u);
    // A service error: nothing, one request.
    FakeMessagesServer::Reply down;
    down.status = 400;
    down.body = FakeMessagesServer::error_body("invalid_request_error", "bad");
    fake.push(down);
    EXPECT_FALSE(cloud.summarize_day(full_context()));
    // An empty summary is no summary.
    fake.push(says(""));
    EXPECT_FALSE(cloud.summarize_day(full_context()));
    // A figure that cannot be read is the caller's to catch.
    json c = full_context();
    c["today_stats"]["focused_minutes"] = nullptr;
    EXPECT_THROW(cloud.summarize_day(c), std::invalid_argument);
    EXPECT_EQ(fake.count(), 2u);
}

// ------------------------------------------------------------------ readers

TEST(CloudReaders, QuoteStripping) {
    // Through the reflection's reader: the rhythm reader is the only public one
    // for plain lines, so the quotes are checked on both.
    EXPECT_EQ(ClaudeProvider::read_rhythm("\"Mornings are strong.\""),
              std::vector<std::string>{"Mornings are strong."});
    EXPECT_EQ(ClaudeProvider::read_rhythm("\""), std::vector<std::string>{"\""});
    EXPECT_EQ(ClaudeProvider::read_suggestion("  \"Try the headline next.\"  "), "Try the headline next.");
    EXPECT_EQ(ClaudeProvider::read_suggestion("\"\""), std::nullopt);
}

TEST(CloudReaders, RhythmLines) {
    const auto got = ClaudeProvider::read_rhythm(
        "1. Mornings are strong.\n- - Tuesdays drift.\n\n10. Ten stays numbered.\n2) Second form.\n* Star line.\n"
        "Sixth line.\nSeventh line.");
    EXPECT_EQ(got, (std::vector<std::string>{"Mornings are strong.", "Tuesdays drift.", "10. Ten stays numbered.",
                                             "Second form.", "Star line."}));
    EXPECT_EQ(ClaudeProvider::read_rhythm("   \n  "), std::nullopt);
    EXPECT_EQ(ClaudeProvider::read_rhythm("\"\"\n  "), std::nullopt);
}

TEST(CloudReaders, Proposals) {
    const auto got = ClaudeProvider::read_adaptations(
        R"({"summary": "  A steady week.  ", "proposals": [
            {"action": "set_setting", "key": "warn_after_minutes", "value": 7, "rationale": " You drift at 6. ", "confidence": "HIGH"},
            {"action": "add_blocked_app", "value": "steam.exe", "rationale": "Evenings.", "confidence": "certain"},
            {"action": "remove_blocked_app", "value": "x", "rationale": "  "},
            {"action": "", "rationale": "no action"},
            {"action": "set_setting", "key": "ai_sensitivity", "value": "low", "rationale": "Calm."},
            "text"]})");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["summary"], "A steady week.");
    const json& p = (*got)["proposals"];
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], json({{"action", "set_setting"}, {"key", "warn_after_minutes"}, {"value", 7},
                          {"rationale", "You drift at 6."}, {"confidence", "high"}}));
    EXPECT_EQ(p[1]["confidence"], "low");
    EXPECT_EQ(p[2]["confidence"], "low");
    // A confidence that is not text spoils the answer (read as a failure).
    EXPECT_THROW(ClaudeProvider::read_adaptations(
                     R"({"proposals": [{"action": "a", "rationale": "b", "confidence": 3}]})"),
                 std::invalid_argument);
    EXPECT_EQ(ClaudeProvider::read_adaptations("[1]"), std::nullopt);
    EXPECT_EQ(*ClaudeProvider::read_adaptations("{}"), json({{"summary", ""}, {"proposals", json::array()}}));
    // The consolidation plan: missing or empty parts are empty lists.
    EXPECT_EQ(*ClaudeProvider::read_consolidation(R"({"retire": ["m2"], "merges": null, "approve": {}})"),
              json({{"merges", json::array()}, {"retire", {"m2"}}, {"refresh", json::array()},
                    {"approve", json::array()}}));
}

TEST(CloudReaders, StayQuietVariants) {
    for (const char* quiet : {"STAY_QUIET", "stay quiet.", "STAY-QUIET", "Pass", "", "OK", "  nothing  ",
                              "I'll stay_quiet for now", "\"- ok\""})
        EXPECT_EQ(ClaudeProvider::read_suggestion(quiet), std::nullopt) << quiet;
    EXPECT_EQ(ClaudeProvider::read_suggestion("- Try the headline next."), "Try the headline next.");
    EXPECT_EQ(ClaudeProvider::read_suggestion("Passive voice is fine here, keep going."),
              "Passive voice is fine here, keep going.");
}

TEST_F(CloudProvider, TheClosingLineAndTheTypedReplyInTheirPrompts) {
    json c = full_context();
    c["completed"] = true;
    fake.push(says("\"- Good block on the hero.\""));
    EXPECT_EQ(cloud.generate_cowork_outro(c), "Good block on the hero.");
    c.erase("completed");
    fake.push(says("ok"));
    cloud.generate_cowork_outro(c);
    c["text"] = "it's \"for\" work\n";
    fake.push(says("{}"));
    cloud.parse_nudge_response(c);
    const std::string first = body(0)["messages"][0]["content"], second = body(1)["messages"][0]["content"],
                      third = body(2)["messages"][0]["content"];
    EXPECT_NE(first.find("\nHit the full target: True\n"), std::string::npos);
    EXPECT_NE(second.find("\nHit the full target: False\n"), std::string::npos);
    EXPECT_NE(third.find("\nUser's reply: 'it\\'s \"for\" work'\n"), std::string::npos);
}

TEST_F(CloudProvider, StayQuietEvenWhenAskedForHelp) {
    json c = full_context();
    c["user_requested"] = true;
    fake.push(says("STAY_QUIET"));
    EXPECT_EQ(cloud.generate_cowork_suggestion(c), std::nullopt);
    const std::string prompt = body(0)["messages"][0]["content"];
    EXPECT_NE(prompt.find("Do NOT reply STAY_QUIET."), std::string::npos);
}

TEST(CloudReaders, NudgeCardReply) {
    struct Case {
        const char* name;
        std::string answer;
        json expected;  // the fields checked
    };
    const Case cases[] = {
        {"clamped high", R"({"snooze_minutes": 500})", {{"snooze_minutes", 120}}},
        {"clamped low", R"({"snooze_minutes": -3})", {{"snooze_minutes", 0}}},
        {"a word", R"({"snooze_minutes": "ten"})", {{"snooze_minutes", 5}}},
        {"missing", R"({})", {{"snooze_minutes", 5}, {"rule_scope", "none"}, {"honors_mission", false}}},
        {"fraction", R"({"snooze_minutes": 14.9})", {{"snooze_minutes", 14}}},
        {"permanent",
         R"({"rule_scope": " Permanent ", "rule_pattern": " Notion ", "rule_rationale": "Notes app"})",
         {{"rule_scope", "permanent"}, {"rule_pattern", "notion"}, {"rule_rationale", "Notes app"}}},
        {"always", R"({"rule_scope": "always", "rule_pattern": "notion"})", {{"rule_scope", "none"}}},
        {"scope without pattern", R"({"rule_scope": "today", "rule_pattern": "  "})",
         {{"rule_scope", "none"}, {"rule_pattern", ""}}},
        {"long reasoning", R"({"reasoning": ")" + std::string(130, 'r') + R"(", "honors_mission": true})",
         {{"reasoning", std::string(120, 'r')}, {"honors_mission", true}}},
    };
    for (const Case& c : cases) {
        const auto got = ClaudeProvider::read_nudge_reply(c.answer);
        ASSERT_TRUE(got) << c.name;
        for (const auto& [k, v] : c.expected.items()) EXPECT_EQ((*got)[k], v) << c.name << " " << k;
    }
    EXPECT_EQ(ClaudeProvider::read_nudge_reply("sure, ten minutes"), std::nullopt);
}

TEST(CloudReaders, Reminder) {
    const std::string base = R"("is_reminder": true, "content": " call mum ", "fire_at_iso": "2026-12-14T18:00:00")";
    EXPECT_EQ(ClaudeProvider::read_reminder("{" + base + R"(, "confidence": 0.55})"), std::nullopt);
    EXPECT_EQ(ClaudeProvider::read_reminder("{" + base + R"(, "confidence": "high"})"), std::nullopt);
    EXPECT_EQ(ClaudeProvider::read_reminder(R"({"is_reminder": false, "confidence": 1})"), std::nullopt);
    EXPECT_EQ(ClaudeProvider::read_reminder(R"({"is_reminder": true, "content": "x", "confidence": 1})"), std::nullopt);
    const auto demoted = ClaudeProvider::read_reminder(
        "{" + base +
        R"(, "confidence": 0.9, "is_travel_aware": true, "appointment_at_iso": "2026-12-14T18:30:00", "travel_minutes": 0, "prep_buffer_minutes": 5, "interpretation": " at six "})");
    ASSERT_TRUE(demoted);
    EXPECT_EQ(*demoted, json({{"is_reminder", true}, {"is_travel_aware", false}, {"content", "call mum"},
                              {"fire_at_iso", "2026-12-14T18:00:00"}, {"appointment_at_iso", ""},
                              {"travel_minutes", 0}, {"prep_buffer_minutes", 0}, {"confidence", 0.9},
                              {"interpretation", "at six"}}));
    const auto travel = ClaudeProvider::read_reminder(
        "{" + base +
        R"(, "confidence": 0.9, "is_travel_aware": true, "appointment_at_iso": "2026-12-14T18:30:00", "travel_minutes": 20.5, "prep_buffer_minutes": -4})");
    ASSERT_TRUE(travel);
    EXPECT_EQ((*travel)["is_travel_aware"], true);
    EXPECT_EQ((*travel)["travel_minutes"], 20);
    EXPECT_EQ((*travel)["prep_buffer_minutes"], 0);
}

TEST(CloudReaders, Category) {
    EXPECT_EQ(*ClaudeProvider::read_category(R"({"category": "Task", "extra": {"estimated_minutes": 30}})"),
              json({{"category", "task"}, {"extra", {{"estimated_minutes", 30}}}}));
    EXPECT_EQ((*ClaudeProvider::read_category(R"({"category": "chore"})"))["category"], "note");
    EXPECT_EQ((*ClaudeProvider::read_category(R"({"category": "idea"})"))["extra"], json::object());
    EXPECT_EQ((*ClaudeProvider::read_category(R"({"category": "idea", "extra": [1]})"))["extra"], json::object());
    EXPECT_THROW(ClaudeProvider::read_category(R"({"category": 3})"), std::invalid_argument);
    EXPECT_EQ(ClaudeProvider::read_category("task"), std::nullopt);
}

TEST(CloudReaders, TopicNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"health & fitness!", "Health & Fitness"},
        {"iPhone apps", "IPhone Apps"},
        {"NASA launch", "NASA Launch"},
        {"Notes", "Notes"},
        {"note", ""},
        {"TASK", ""},
        {"one two three four", ""},
        {"  ", ""},
        {"\u00e9t\u00e9 plans", "\u00c9t\u00e9 Plans"},
        {"o'brien's move", "O'brien's Move"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ClaudeProvider::clean_topic_name(in), out) << in;
    const std::string forty(40, 'a'), forty_one(41, 'a');
    EXPECT_EQ(ClaudeProvider::clean_topic_name(forty), "A" + std::string(39, 'a'));
    EXPECT_EQ(ClaudeProvider::clean_topic_name(forty_one), "");
}

TEST(CloudReaders, TopicAssignments) {
    const std::vector<std::string> ids = {"a1", "a2", "a3"};
    const auto got = ClaudeProvider::read_topics(
        R"({"assignments": {"a1": "health", "a2": "garden", "zz": "Health", " a1 ": "Work", "a3": "!!"},
            "topics": ["ignored"]})",
        ids, {"Health", "Work"});
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["assignments"], json({{"a1", "Health"}, {"a2", "Garden"}}));
    EXPECT_EQ((*got)["topics"], json({"Health", "Garden"}));

    // Twelve names in play: no allowance for a new one.
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("Topic " + std::to_string(i));
    const auto full = ClaudeProvider::read_topics(R"({"assignments": {"a1": "Garden", "a2": "topic 3"}})", ids, twelve);
    ASSERT_TRUE(full);
    EXPECT_EQ((*full)["assignments"], json({{"a2", "Topic 3"}}));
    // Eleven in play: one new name, the second is dropped.
    twelve.pop_back();
    const auto one_more =
        ClaudeProvider::read_topics(R"({"assignments": {"a1": "Garden", "a2": "Kitchen", "a3": "garden"}})", ids, twelve);
    EXPECT_EQ((*one_more)["assignments"], json({{"a1", "Garden"}, {"a3", "Garden"}}));
    EXPECT_EQ(ClaudeProvider::read_topics(R"({"assignments": {"zz": "Health"}})", ids, {}), std::nullopt);
    EXPECT_EQ(ClaudeProvider::read_topics(R"({"assignments": ["a1"]})", ids, {}), std::nullopt);
}

// ------------------------------------------------------------ prompt forms

TEST(CloudPromptForms, QuotedLiteralsAndTruth) {
    const std::pair<const char*, const char*> cases[] = {
        {"it's for work", "\"it's for work\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"both ' and \"", "'both \\' and \"'"},
        {"tab\there\nline \\ end", "'tab\\there\\nline \\\\ end'"},
        {"bell\x07", "'bell\\x07'"},
        {"caf\u00e9 \u2028", "'caf\u00e9 \\u2028'"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(orvane::py_quoted(in), out) << in;
    EXPECT_EQ(orvane::to_text(true), "True");
    EXPECT_EQ(orvane::to_text(false), "False");
}

TEST(CloudPromptForms, JsonInsidePrompts) {
    json c = full_context();
    const std::string adaptation = ClaudeProvider::adaptation_prompt(c);
    EXPECT_NE(adaptation.find("  blocked_apps: (2) [\"steam.exe\", \"\\u00e9p\\u00e9e.exe\"]\n"), std::string::npos);
    EXPECT_NE(adaptation.find("  thresholds: {\"chrome.exe\": {\"warn\": 5}}\n"), std::string::npos);
    EXPECT_NE(adaptation.find("  nudge_voice: True\n"), std::string::npos);
    EXPECT_EQ(adaptation.find("snooze"), std::string::npos);
    c["items"] = json::array({json{{"id", " a1 "}, {"text", " caf\u00e9 run "}}});
    c["topics"] = json::array({"Caf\u00e9s", " "});
    const auto topics = ClaudeProvider::topics_prompt(c);
    ASSERT_TRUE(topics);
    EXPECT_NE(topics->find("topics_in_play: [\"Caf\u00e9s\"]\nitems: [{\"id\": \"a1\", \"text\": \"caf\u00e9 run\"}]"),
              std::string::npos);
}

std::string golden_path(const std::string& name) {
    return std::string(ORVANE_AI_GOLDEN_DIR "/") + name + ".txt";
}

TEST(CloudPromptForms, GoldenPrompts) {
    json c = full_context();
    json consolidation = c;
    consolidation["memories"] = memories_with_ids();
    json suggestion_asked = c;
    suggestion_asked["user_requested"] = true;
    const std::pair<const char*, std::string> prompts[] = {
        {"claude_summarize_day", ClaudeProvider::summary_prompt(c)},
        {"claude_reflection", ClaudeProvider::reflection_prompt(c)},
        {"claude_compassion", ClaudeProvider::compassion_prompt(c)},
        {"claude_rhythm", ClaudeProvider::rhythm_prompt(c)},
        {"claude_week_look_back", ClaudeProvider::retrospective_prompt(c)},
        {"claude_adaptations", ClaudeProvider::adaptation_prompt(c)},
        {"claude_consolidation", *ClaudeProvider::consolidation_prompt(consolidation)},
        {"claude_cowork_suggestion", ClaudeProvider::suggestion_prompt(c)},
        {"claude_cowork_suggestion_asked", ClaudeProvider::suggestion_prompt(suggestion_asked)},
        {"claude_empty_reflection", ClaudeProvider::reflection_prompt(json::object())},
    };
    const bool write = std::getenv("ORVANE_WRITE_GOLDEN") != nullptr;
    for (const auto& [name, prompt] : prompts) {
        if (write) {
            orvane::test::write_bytes(golden_path(name), QByteArray::fromStdString(prompt));
            continue;
        }
        const QByteArray golden = orvane::test::read_bytes(golden_path(name));
        ASSERT_FALSE(golden.isEmpty()) << "missing " << golden_path(name) << " (ORVANE_WRITE_GOLDEN=1 writes it)";
        EXPECT_EQ(prompt, golden.toStdString()) << name;
    }
}

}  // namespace
