// Goal drafts from the setup answers: the dash and title clean-up, the page
// repair, the tree repair, when a draft may run and the all-or-nothing write.
#include "ai/goal_draft.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ai/ai_state.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/goal_store.h"
#include "fakes/test_util.h"

namespace orvane::ai::goal_draft {
namespace {

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::size_t chars(const std::string& s) { return QString::fromStdString(s).toUcs4().size(); }

TEST(GoalDraft, PlainDashesKeepRangesAndTurnAsidesIntoCommas) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"3 \u2013 5 hours", "3-5 hours"}, Case{"focus \u2014 mostly mornings", "focus, mostly mornings"},
          Case{"2024\u20152026 and 1\u20122\u20133", "2024-2026 and 1-2-3"},
          Case{"Ship it. \u2014 then rest", "Ship it. then rest"}, Case{"the end \u2014.", "the end."},
          Case{"\u2014 leading aside", "leading aside"}, Case{"line one \u2014\nline two", "line one\nline two"},
          Case{" , plain text ,", "plain text"}}) {
        EXPECT_EQ(plain_dashes(c.in), c.out) << c.in;
    }
}

TEST(GoalDraft, TitlesAreOneLineAndCutAtAWordInTheirSecondHalf) {
    EXPECT_EQ(clean_title(json("  Launch \u2014 the\n app \U0001F680 ")), "Launch, the app");
    EXPECT_EQ(clean_title(json(12)), "12");
    EXPECT_EQ(clean_title(json::array({"a"})), "");
    // 15 words of 7 characters: cut at the last blank within 121.
    const std::string words = repeat("abcdef ", 30);
    EXPECT_EQ(clean_title(json(words)), trim(repeat("abcdef ", 17)));
    // One long word: the first 120 characters.
    EXPECT_EQ(clean_title(json(repeat("\u00e9", 130))), repeat("\u00e9", 120));
    // A blank only in the first half does not count; trailing marks go.
    EXPECT_EQ(clean_title(json("ab " + repeat("c", 50)), 40), "ab " + repeat("c", 37));
    EXPECT_EQ(clean_title(json(repeat("x", 30) + ", - y z"), 33), repeat("x", 30));
}

TEST(GoalDraft, ThePageIsRepairedOrRefused) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string body = "I am building a small app for runners and want to ship it this spring.";
    for (const Case& c :
         {Case{"{\"page\": \"x\"}", ""}, Case{"[1]", ""}, Case{"<p>hi there friends of mine</p>", ""},
          Case{"```\ncode block here ok\n```", ""}, Case{"\u201C" + body + "\u201D", body},
          Case{"\"" + body + "\"", body},
          Case{"# About me\n" + body + "\n\n\n\nSecond   paragraph here.", body + "\n\nSecond paragraph here."},
          Case{"I work \u2014 mostly \U0001F600 at night.", "I work, mostly at night."},
          Case{"Too short, nineteen", ""}, Case{"Just long enough: 20", "Just long enough: 20"}}) {
        EXPECT_EQ(clean_page(json(c.in)), c.out) << c.in;
    }
    EXPECT_EQ(clean_page(json(42)), "");
    EXPECT_EQ(chars("Too short, nineteen"), 19u);
}

TEST(GoalDraft, ALongPageIsCutAtASentenceEndOrAtAWord) {
    // Sentences end at character 1100 and nowhere after; "é" makes bytes and
    // characters differ.
    const std::string head = repeat("\u00e9", 1099) + ".";
    const std::string tail = " " + repeat("word ", 80);
    const std::string page = clean_page(json(head + tail));
    EXPECT_EQ(page, head);
    EXPECT_EQ(chars(page), 1100u);

    // The only sentence end is at 300: cut at the last blank instead.
    std::string early = repeat("a", 299) + ". ";
    while (chars(early) < 1500) early += "word ";
    const std::string cut = clean_page(json(early));
    EXPECT_LE(chars(cut), 1200u);
    EXPECT_GT(chars(cut), 1190u);
    EXPECT_EQ(cut.back(), 'd');
}

json node(const std::string& title, json children = json::array(), const std::string& horizon = "week") {
    return json{{"title", title}, {"horizon", horizon}, {"children", std::move(children)}};
}

int depth_of(const json& n) {
    int d = 0;
    for (const auto& c : n["children"]) d = std::max(d, depth_of(c));
    return d + 1;
}

TEST(GoalDraft, ThePlanKeepsSixChildrenTwentyGoalsAndThreeLevels) {
    json nine = node("Top");
    for (int i = 0; i < 9; ++i) nine["children"].push_back(node("Child " + std::to_string(i)));
    EXPECT_EQ(clean_plan(nine)["children"].size(), 6u);

    // 50 nodes, the first branch heavy: all six first-level goals stay.
    json big = node("Top");
    for (int i = 0; i < 7; ++i) {
        json child = node("Child " + std::to_string(i));
        for (int j = 0; j < 6; ++j) {
            json step = node("Step");
            step["children"] = json::array({node("Too deep")});
            child["children"].push_back(step);
        }
        big["children"].push_back(child);
    }
    const json cleaned = clean_plan(big, "2026-12-14");
    EXPECT_EQ(count_goals(cleaned), 20);
    ASSERT_EQ(cleaned["children"].size(), 6u);
    EXPECT_EQ(cleaned["children"][5]["title"], "Child 5");
    EXPECT_EQ(depth_of(cleaned), 3);
    EXPECT_EQ(cleaned["children"][0]["children"].size(), 6u);
}

TEST(GoalDraft, ThePlanRepairsHorizonsLabelsAndDates) {
    json tree = node("Top", json::array(), "quarter");
    tree["target_date"] = "2027-03-01";
    tree["extra"] = "dropped";
    json custom = node("Custom", json::array(), "custom");
    json labelled = node("Labelled", json::array(), "custom");
    labelled["custom_label"] = "Sprint \u2014 one";
    json labelled_month = node("Label on a month", json::array(), "month");
    labelled_month["custom_label"] = "ignored";
    json past = node("Past");
    past["target_date"] = "2026-12-13";
    json impossible = node("Impossible");
    impossible["target_date"] = "2026-02-30";
    json sloppy = node("Sloppy", json::array(), "decade");
    sloppy["target_date"] = "2026-1-5";
    tree["children"] = {custom, labelled, labelled_month, past, impossible, sloppy, json("not a goal")};

    const json c = clean_plan(tree, "2026-12-14");
    EXPECT_EQ(c["target_date"], "2027-03-01");
    EXPECT_FALSE(c.contains("extra"));
    EXPECT_EQ(c["children"][0]["horizon"], "month");
    EXPECT_EQ(c["children"][0]["custom_label"], "");
    EXPECT_EQ(c["children"][1]["horizon"], "custom");
    EXPECT_EQ(c["children"][1]["custom_label"], "Sprint, one");
    EXPECT_EQ(c["children"][2]["custom_label"], "");
    EXPECT_EQ(c["children"][3]["target_date"], "");
    EXPECT_EQ(c["children"][4]["target_date"], "");
    EXPECT_EQ(c["children"][5]["horizon"], "month");
    EXPECT_EQ(c["children"][5]["target_date"], "");
    EXPECT_EQ(c["children"].size(), 6u);

    EXPECT_EQ(clean_plan(json("Top")), json::object());
    EXPECT_EQ(clean_plan(node(" \u2014 ")), json::object());
}

// ------------------------------------------------------------ who may draft

class DraftRules : public ::testing::Test {
protected:
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    GoalReader goals;
    const json answered{{"computer_goals", "Ship the runner app"}};
};

TEST_F(DraftRules, ThePageSkipReasonsComeInTheirOrder) {
    const json none = json::object();
    EXPECT_EQ(page_skip_reason(answered, nullptr), "no_config");
    orvane::settings::privacy_mode.set(config, "fully_local");
    EXPECT_EQ(page_skip_reason(none, &config), "fully_local");
    EXPECT_FALSE(can_offer(answered, &config));
    orvane::settings::privacy_mode.set(config, "balanced");
    EXPECT_EQ(page_skip_reason(none, &config), "no_answer");
    EXPECT_TRUE(should_draft_page(answered, &config));
    EXPECT_TRUE(can_offer(answered, &config));

    save_page(config, "  My own words.  ");
    EXPECT_EQ(page_text(config), "My own words.");
    EXPECT_EQ(page_skip_reason(answered, &config), "has_words");
    mark_page_drafted(config);
    EXPECT_EQ(page_skip_reason(answered, &config), "already_drafted");
    EXPECT_EQ(page_skip_reason(answered, &config, true), "");
    EXPECT_EQ(page_skip_reason(none, &config, true), "no_answer");

    // Values that cannot be read: the flag counts as set, the mode as fully local.
    config.set({"settings", "my_goals_drafted_from_onboarding"}, "yes");
    EXPECT_TRUE(page_drafted(config));
    config.set({"settings", "privacy_mode"}, 3);
    EXPECT_TRUE(is_fully_local(&config));
    EXPECT_TRUE(is_fully_local(nullptr));
}

TEST_F(DraftRules, TheListSkipReasonsComeInTheirOrder) {
    EXPECT_EQ(skip_reason(answered, nullptr, &config), "no_store");
    EXPECT_EQ(skip_reason(answered, &goals, nullptr), "no_config");
    orvane::settings::privacy_mode.set(config, "fully_local");
    EXPECT_EQ(skip_reason(json(), &goals, &config), "fully_local");
    orvane::settings::privacy_mode.set(config, "balanced");
    EXPECT_EQ(skip_reason(json(), &goals, &config), "no_answer");
    EXPECT_EQ(skip_reason(answered, &goals, &config), "");
}

TEST(GoalDraft, AnswersAreReadBackFromTheProfile) {
    const json profile{
        {"computer_goals", "  Ship the runner app "},
        {"long_term_goals", ""},
        {"primary_purpose", "Design"},
        {"distracting_apps", json::array({"Discord", " ", "Steam"})},
        {"user_custom_instructions", "Be blunt.\n\n## Role\nFounder\n\n## Best work window\nearly_morning"},
        {"display_name", "never sent"}};
    EXPECT_EQ(answers_from_profile(profile, PAGE_FIELDS), (json{{"current_project", "Ship the runner app"},
                                                                {"role", "Founder"},
                                                                {"work_type", "Design"},
                                                                {"best_work_time", "early_morning"},
                                                                {"distracting_apps", "Discord, Steam"},
                                                                {"custom_instructions", "Be blunt."}}));
    EXPECT_EQ(answers_from_profile(profile),
              (json{{"current_project", "Ship the runner app"}, {"role", "Founder"}, {"work_type", "Design"}}));
    EXPECT_EQ(answers_from_profile(nullptr), json::object());

    // A choice reads back in the words of the setup's question bank; a
    // value that is no choice, or a question without choices, passes as is.
    EXPECT_EQ(in_words("best_work_time", json(" early_morning ")), "Early morning");
    EXPECT_EQ(in_words("drift_time", json("midday")), "Midday / lunchtime");
    EXPECT_EQ(in_words("best_work_time", json("late")), "late");
    EXPECT_EQ(in_words("role", json("early_morning")), "early_morning");
    EXPECT_EQ(in_words("focused_hours_per_day", json(4)), "4");
}

// ------------------------------------------------------------ writing

// A goal store that fails on the nth add.
class FailingTarget : public GoalTarget {
public:
    explicit FailingTarget(int fail_at) : fail_at_(fail_at) {}
    struct Row {
        std::string id, title, parent, notes;
    };
    std::vector<Row> rows{{"kept", "Already there", "", ""}};
    std::vector<std::string> root_ids() const override {
        std::vector<std::string> ids;
        for (const auto& r : rows)
            if (r.parent.empty()) ids.push_back(r.id);
        return ids;
    }
    std::string add(const std::string& title, const NewGoal& more) override {
        if (++adds_ == fail_at_) throw std::runtime_error("disk full");
        rows.push_back({"g" + std::to_string(adds_), title, more.parent_id.value_or(""), more.notes});
        return rows.back().id;
    }
    void remove(const std::string& id) override {
        std::vector<std::string> gone = {id};
        for (std::size_t i = 0; i < gone.size(); ++i)
            for (const auto& r : rows)
                if (r.parent == gone[i]) gone.push_back(r.id);
        std::erase_if(rows, [&](const Row& r) { return std::find(gone.begin(), gone.end(), r.id) != gone.end(); });
    }

private:
    int fail_at_;
    int adds_ = 0;
};

TEST(GoalDraft, ADraftIsWrittenWholeOrNotAtAll) {
    const json tree = node("Top", json::array({node("A", json::array({node("A1")})), node("B")}));
    FailingTarget failing(3);
    EXPECT_THROW(apply_draft(failing, tree, json("Because")), std::runtime_error);
    ASSERT_EQ(failing.rows.size(), 1u);
    EXPECT_EQ(failing.rows[0].id, "kept");

    FailingTarget fine(0);
    EXPECT_EQ(apply_draft(fine, tree, json("  Because it matters  ")), 4);
    ASSERT_EQ(fine.rows.size(), 5u);
    EXPECT_EQ(fine.rows[1].notes, "Because it matters");
    EXPECT_EQ(fine.rows[2].notes, "");
    EXPECT_EQ(fine.rows[3].parent, fine.rows[2].id);
    EXPECT_EQ(apply_draft(fine, json::object(), json()), 0);
}

TEST(GoalDraft, ADraftLandsInTheGoalStore) {
    test::TempDir dir;
    GoalStore store(dir.file("goals.json"));
    store.add("Mine");
    StoreTarget target(store);
    const json tree =
        clean_plan(node("Run a marathon", json::array({node("Build the base", json::array(), "month")}), "half_year"));
    EXPECT_EQ(apply_draft(target, tree, json(42)), 2);
    const auto roots = store.children_of(std::nullopt);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1].title, "Run a marathon");
    EXPECT_EQ(roots[1].horizon, "half_year");
    EXPECT_EQ(store.children_of(roots[1].id)[0].horizon, "month");
}

}  // namespace
}  // namespace orvane::ai::goal_draft
