// The day form's rules without a widget: the state table with its words,
// the footer table, the count line, the energy words, the meta line, the
// plan summary, carried tasks, suggested tasks and typed distractions.
#include <gtest/gtest.h>

#include "gui/day/daily_mission/form_rules.h"

namespace orvane::gui::daily_mission {
namespace {

TEST(FormRules, StateTableAndItsWords) {
    struct Case {
        FormFlags flags;
        const char* state;
        const char* energy;
        const char* why;
        const char* confirm;
        const char* title;
    };
    const char* kWhyToday = "WHY DOES THIS MATTER TO YOU TODAY?";
    const char* kWhy = "WHY DOES THIS MATTER TO YOU?";
    const Case cases[] = {
        // Edit wins over everything, next over later, later needs embedded, no skip and no plan.
        {{.edit = true, .next_mission = true, .embedded = true}, "edit", "ENERGY NOW", kWhy, "Save changes",
         "Edit Today's Mission"},
        {{.next_mission = true, .embedded = true, .allow_skip = true, .planned = true}, "next", "ENERGY NOW", kWhy,
         "Confirm", "Today's Mission"},
        {{.embedded = true}, "later", "ENERGY NOW", kWhy, "Confirm", "Today's Mission"},
        {{.embedded = true, .allow_skip = true}, "morning", "ENERGY TODAY", kWhyToday, "Confirm & Start",
         "Today's Mission"},
        {{.embedded = true, .planned = true}, "morning", "ENERGY TODAY", kWhyToday, "Confirm & Start",
         "Today's Mission"},
        {{}, "morning", "ENERGY TODAY", kWhyToday, "Confirm & Start", "Today's Mission"},
    };
    for (const Case& c : cases) {
        const FormState s = form_state_of(c.flags);
        SCOPED_TRACE(c.state);
        EXPECT_EQ(state_name(s), QString::fromUtf8(c.state));
        EXPECT_EQ(energy_label(s), QString::fromUtf8(c.energy));
        EXPECT_EQ(why_label(s), QString::fromUtf8(c.why));
        EXPECT_EQ(confirm_label(s), QString::fromUtf8(c.confirm));
        EXPECT_EQ(window_title_of(s), QString::fromUtf8(c.title));
    }
    // The ampersand shows as a character, not as a mnemonic.
    EXPECT_EQ(button_text(QStringLiteral("Confirm & Start")), QStringLiteral("Confirm && Start"));
}

TEST(FormRules, FooterForEveryStepAndState) {
    struct Case {
        const char* name;
        int step;
        FormFlags flags;
        bool parse_running;
        Footer want;
    };
    const Case cases[] = {
        {"intent, morning with skip", 0, {.embedded = true, .allow_skip = true}, false,
         {true, false, true, "Suggest tasks for me"}},
        {"intent, later", 0, {.embedded = true}, false, {false, false, true, "Suggest tasks for me"}},
        {"intent, next, parsing", 0, {.next_mission = true}, true, {false, false, true, "Thinking\u2026"}},
        {"review, morning", 1, {}, false, {false, true, false, "Confirm & Start"}},
        {"review, later", 1, {.embedded = true}, false, {false, true, false, "Confirm"}},
        {"review, next", 1, {.next_mission = true, .allow_skip = true}, false, {false, true, false, "Confirm"}},
        {"review, planned", 1, {.embedded = true, .allow_skip = true, .planned = true}, false,
         {false, false, false, "Confirm & Start"}},
        {"review, edit", 1, {.edit = true, .allow_skip = true}, false, {false, false, false, "Save changes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Footer got = footer_for(c.step, c.flags, c.parse_running);
        EXPECT_EQ(got.skip, c.want.skip);
        EXPECT_EQ(got.back, c.want.back);
        EXPECT_EQ(got.create_prompt, c.want.create_prompt);
        EXPECT_EQ(got.primary, c.want.primary);
    }
}

TEST(FormRules, GateHoldsOnlyOnTheNextReviewWithAnEmptyList) {
    EXPECT_TRUE(gate_holds(FormState::Next, 1, true));
    EXPECT_FALSE(gate_holds(FormState::Next, 1, false));
    EXPECT_FALSE(gate_holds(FormState::Next, 0, true));
    for (FormState s : {FormState::Morning, FormState::Later, FormState::Edit}) EXPECT_FALSE(gate_holds(s, 1, true));
}

TEST(FormRules, CountLineCountsCodePointsAndPromisesAt200) {
    EXPECT_EQ(count_line(QStringLiteral("  abc  ")), QStringLiteral("1 word, 3 characters"));
    EXPECT_EQ(count_line(QStringLiteral("Finish deck.\n\n Call   Ana")), QStringLiteral("4 words, 25 characters"));
    EXPECT_EQ(count_line(QStringLiteral(" \n\t ")), QString());
    const QString promise = QString::fromUtf8(kReadingPromise);
    EXPECT_FALSE(count_line(QString(199, QLatin1Char('a'))).endsWith(promise));
    EXPECT_EQ(count_line(QString(200, QLatin1Char('a'))), QStringLiteral("1 word, 200 characters") + promise);
    // 100 emoji are 200 UTF-16 units but 100 characters: no promise.
    QString emoji;
    for (int i = 0; i < 100; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(count_line(emoji), QStringLiteral("1 word, 100 characters"));
}

TEST(FormRules, EnergyWords) {
    const std::pair<json, const char*> cases[] = {
        {0, "Not set yet"},           {-3, "Not set yet"},         {"7", "Not set yet"},
        {nullptr, "Not set yet"},     {1, "1 / 10  \u00b7  drained"}, {2, "2 / 10  \u00b7  drained"},
        {3, "3 / 10  \u00b7  low"},   {4, "4 / 10  \u00b7  low"},   {5, "5 / 10  \u00b7  steady"},
        {7, "7 / 10  \u00b7  strong"}, {8, "8 / 10  \u00b7  strong"}, {10, "10 / 10  \u00b7  on fire"},
    };
    for (const auto& [v, want] : cases) EXPECT_EQ(energy_text(v), QString::fromUtf8(want)) << v.dump();
    EXPECT_EQ(energy_of("high"), 0);
    EXPECT_EQ(energy_of(7.9), 7);
    for (int e : {1, 2, 3}) EXPECT_TRUE(smaller_version_offered(e));
    for (int e : {0, 4, 10}) EXPECT_FALSE(smaller_version_offered(e));
}

TEST(FormRules, MetaLine) {
    EXPECT_EQ(meta_line(json::object()), QStringLiteral("Strictness: Medium    \u2022    Suggested focus session: 45 "
                                                         "min    \u2022    Tone: Gentle"));
    EXPECT_EQ(meta_line(json{{"strictness", "hIGH"}, {"suggested_focus_minutes", 0},
                             {"coaching_preferences", "very_strict"}}),
              QStringLiteral("Strictness: High    \u2022    Suggested focus session: 45 min    \u2022    Tone: Very "
                             "strict"));
    EXPECT_EQ(tone_index(json{{"coaching_preferences", "FIRM"}}), 2);
    EXPECT_EQ(tone_index(json{{"coaching_preferences", "harsh"}}), 0);
}

TEST(FormRules, CarriedTasksFoldInFrontOnceById) {
    const json own = json::array({json{{"title", "Own"}, {"id", "a"}}});
    const json carried =
        json::array({json{{"title", "Carried"}, {"id", "c"}}, json{{"title", "Own again"}, {"id", "a"}}});
    const json folded = fold_carried(own, carried);
    ASSERT_EQ(folded.size(), 2u);
    EXPECT_EQ(folded[0]["title"], "Carried");
    EXPECT_EQ(folded[1]["title"], "Own");
    EXPECT_FALSE(id_listed(own, json{{"title", "x"}}));  // no id: never a repeat
}

TEST(FormRules, SuggestionsAreCleanedAndOnlyNewOnesKept) {
    const json listed = json::array({json{{"title", "Call  Ana"}}, "Write notes"});
    const QString long_title(200, QLatin1Char('x'));
    const json answer = json::array({
        json{{"title", "call ana"}, {"priority", "high"}},           // listed, other case and spacing
        json{{"title", "  Draft\tthe   deck "}, {"priority", "medium"}, {"estimated_minutes", 30}},
        json{{"title", "DRAFT THE DECK"}},                           // repeated within the answer
        json{{"title", "   "}},                                      // blank
        "Not a mapping",
        json{{"title", long_title.toStdString()}},
    });
    const json fresh = new_suggestions(listed, answer);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], (json{{"title", "Draft the deck"}, {"priority", "medium"}, {"estimated_minutes", 30}}));
    EXPECT_EQ(fresh[1]["title"].get<std::string>().size(), 160u);
    EXPECT_TRUE(new_suggestions(listed, json::array({json{{"title", "WRITE notes"}}})).empty());
    EXPECT_TRUE(new_suggestions(listed, json::object()).empty());
}

TEST(FormRules, PlanSummary) {
    json eight = json::array();
    for (int i = 1; i <= 8; ++i) eight.push_back(json{{"title", "Task " + std::to_string(i)}});
    eight.push_back(json{{"title", "   "}});  // untitled: not counted
    eight[0]["status"] = "DONE";
    eight[1]["status"] = "Completed";
    eight[2]["status"] = "skipped";
    const PlanSummary p = plan_summary(QStringLiteral("  Ship it "), QString(), eight);
    EXPECT_EQ(p.goal, QStringLiteral("Ship it"));
    EXPECT_FALSE(p.goal_empty);
    EXPECT_TRUE(p.why.isEmpty());
    ASSERT_EQ(p.tasks.size(), 6);
    EXPECT_EQ(p.tasks[0], QStringLiteral("\u2713  Task 1"));
    EXPECT_EQ(p.tasks[1], QStringLiteral("\u2713  Task 2"));
    EXPECT_EQ(p.tasks[2], QStringLiteral("\u25cb  Task 3"));
    EXPECT_EQ(p.more, QStringLiteral("and 2 more below"));

    const PlanSummary none = plan_summary(QString(), QStringLiteral(" because "), json::array({"text only"}));
    EXPECT_TRUE(none.goal_empty);
    EXPECT_EQ(none.goal, QStringLiteral("No mission today, just the list."));
    EXPECT_EQ(none.why, QStringLiteral("because"));
    EXPECT_TRUE(none.tasks.isEmpty());
    EXPECT_EQ(none.more, QStringLiteral("No tasks planned yet."));
}

TEST(FormRules, TypedDistractionsBecomeRules) {
    struct Case {
        const char* text;
        const char* action;
        const char* type;
        const char* pattern;
        const char* want_action;
    };
    const Case cases[] = {
        {"https://www.YouTube.com/watch?v=1", "nudge", "website", "youtube.com", "nudge"},
        {"HTTP://WWW.News.example.org/a/b", "block", "website", "news.example.org", "block"},
        {"Notepad.EXE", "nudge", "app", "Notepad.EXE", "nudge"},
        {"reddit", "BLOCK", "title", "reddit", "block"},
        {"  news    sites ", "nudge", "title", "news sites", "nudge"},
        {"...", "nudge", "title", "...", "nudge"},
        {".com", "whatever", "title", ".com", "nudge"},
        {"Steam.exe", "Block", "app", "Steam.exe", "block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const json r = distraction_rule(QString::fromUtf8(c.text), QString::fromUtf8(c.action));
        EXPECT_EQ(r["type"], c.type);
        EXPECT_EQ(r["pattern"], c.pattern);
        EXPECT_EQ(r["action"], c.want_action);
        EXPECT_EQ(r["allowed_if_keywords"], json::array());
    }
}

TEST(FormRules, AListedPatternChangesOnlyItsActionAndRowsReadAsTold) {
    json rules = json::array({json{{"type", "website"}, {"pattern", "youtube.com"}, {"action", "nudge"},
                                   {"allowed_if_keywords", json::array({"tutorial", "course"})}}});
    rules = add_rule(rules, distraction_rule(QStringLiteral("YOUTUBE.com"), QStringLiteral("block")));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["action"], "block");
    EXPECT_EQ(rules[0]["pattern"], "youtube.com");
    EXPECT_EQ(rules[0]["allowed_if_keywords"].size(), 2u);
    EXPECT_EQ(rule_row_text(rules[0]),
              QStringLiteral("youtube.com  \u00b7  block  \u00b7  allowed if: tutorial, course"));
    rules = add_rule(rules, distraction_rule(QStringLiteral("reddit")));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rule_row_text(json{{"pattern", "x"}}), QStringLiteral("x  \u00b7  nudge"));
}

TEST(FormRules, ManualMissionDefaults) {
    const json m = manual_mission(QStringLiteral("  Finish deck. Call Ana  "));
    EXPECT_EQ(m, (json{{"why", ""},
                       {"tasks", json::array()},
                       {"distraction_rules", json::array()},
                       {"strictness", "medium"},
                       {"suggested_focus_minutes", 45},
                       {"coaching_preferences", "gentle"},
                       {"energy_level", 0},
                       {"main_goal", "Finish deck. Call Ana"},
                       {"source_text", "Finish deck. Call Ana"}}));
}

}  // namespace
}  // namespace orvane::gui::daily_mission
