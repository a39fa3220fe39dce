// The day form's requests against the fake Messages server: the mission
// parser (its fallback, the retry of a reply cut at the output cap, the
// filling in), the split into steps and the smaller day.
#include <gtest/gtest.h>

#include "ai/answer_cleanup.h"
#include "ai/mission_prompts.h"
#include "engine_fixture.h"

using orvane::json;
using orvane::test::EngineFixture;
using Reply = orvane::test::FakeMessagesServer::Reply;

namespace {

using MissionTest = EngineFixture;

std::string system_of(const json& body) { return body.value("system", std::string()); }

TEST_F(MissionTest, WithoutAClientTheFallbackMissionAnswers) {
    drop_key();
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += "Do thing number " + std::to_string(i) + ". ";
    struct Case {
        std::string text;
        std::size_t tasks;
        std::string goal, first_title;
        int first_minutes;
    } cases[] = {
        {"  Write the intro. Email Sam about the invoice. Water the plants.  ", 3, "Write the intro.", "Write the intro.",
         30},
        {"", 1, "Stay focused", "Work toward today's goal", 45},
        {twenty, 12, "Do thing number 1.", "Do thing number 1.", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const json m = engine->parse_daily_mission(c.text, nullptr, 0);
        ASSERT_EQ(m["tasks"].size(), c.tasks);
        EXPECT_EQ(m["main_goal"], c.goal);
        EXPECT_EQ(m["tasks"][0]["title"], c.first_title);
        EXPECT_EQ(m["tasks"][0]["priority"], "high");
        EXPECT_EQ(m["tasks"][0]["estimated_minutes"], c.first_minutes);
        for (std::size_t i = 1; i < m["tasks"].size(); ++i) {
            EXPECT_EQ(m["tasks"][i]["priority"], "medium");
            EXPECT_EQ(m["tasks"][i]["estimated_minutes"], 30);
        }
        EXPECT_EQ(m["source_text"], orvane::trim(c.text));
        EXPECT_EQ(m["strictness"], "medium");
        EXPECT_EQ(m["suggested_focus_minutes"], 45);
        EXPECT_EQ(m["coaching_preferences"], "gentle");
        EXPECT_EQ(m["distraction_rules"], json::array());
    }
    EXPECT_EQ(fake.count(), 0u);
    // The split and the smaller day give nothing without a client.
    EXPECT_EQ(engine->propose_mission_split("Ship it", 3), json::array());
    EXPECT_FALSE(engine->suggest_mission_downscale("Ship it", 3, json::array({"a"})));
    EXPECT_EQ(fake.count(), 0u);
}

TEST_F(MissionTest, TheParseRequestAndTheFillingIn) {
    fake.push(says(R"({"main_goal": "", "tasks": [], "why": "Launch \u2014 finally", "strictness": "high"})"));
    const std::string text = "Finish the launch post. Then reply to Dana.";
    const json m = engine->parse_daily_mission(text, json{{"long_term_goals", "Run a studio"}}, 4);
    ASSERT_EQ(fake.count(), 1u);
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-sonnet-5-5");
    EXPECT_EQ(b["max_tokens"], orvane::ai::mission_max_tokens(text));
    EXPECT_FALSE(b.contains("thinking"));
    EXPECT_EQ(b["messages"], json::array({{{"role", "user"}, {"content", text}}}));
    const std::string sys = system_of(b);
    EXPECT_NE(sys.find("Output strict JSON only - no fences, no commentary."), std::string::npos);
    EXPECT_NE(sys.find("User profile (for context - adapt the mission to fit):\nLong-term goals: Run a studio\n"
                       "Computer goals:  - \n"),
              std::string::npos);
    EXPECT_NE(sys.find("Preferred tone: gentle\nStrictness: medium\n"), std::string::npos);
    EXPECT_NE(sys.find("The user rated their energy 4/10 today (low)."), std::string::npos);
    // The empty goal and task list come from the fallback, the rest as the model sent it.
    EXPECT_EQ(m["main_goal"], "Finish the launch post.");
    ASSERT_EQ(m["tasks"].size(), 2u);
    EXPECT_EQ(m["tasks"][1]["title"], "Then reply to Dana.");
    EXPECT_EQ(m["why"], "Launch - finally");
    EXPECT_EQ(m["strictness"], "high");
    EXPECT_EQ(m["coaching_preferences"], "gentle");
    EXPECT_EQ(m["source_text"], text);
}

TEST_F(MissionTest, LongDashesInTheAnswerBecomeHyphens) {
    fake.push(says("```json\n{\"main_goal\": \"Ship \u2013 today\", \"tasks\": [{\"title\": \"Draft \u2014 then "
                   "edit\", \"description\": \"a\u2015b\"}]}\n```"));
    const json m = engine->parse_daily_mission("Ship today.", nullptr, 0);
    EXPECT_EQ(m["main_goal"], "Ship - today");
    EXPECT_EQ(m["tasks"][0]["title"], "Draft - then edit");
    EXPECT_EQ(m["tasks"][0]["description"], "a-b");
}

TEST_F(MissionTest, AReplyCutAtTheCapIsAskedAgainOnceAndSalvaged) {
    // Cut, then an answer that cannot be read: the rebuilt first reply stays.
    fake.push(cut_off(R"({"main_goal": "Two things", "tasks": [{"title": "One"}, {"title": "Tw)"));
    fake.push(cut_off("I could not"));
    json m = engine->parse_daily_mission("One. Two.", nullptr, 0);
    ASSERT_EQ(fake.count(), 2u);
    EXPECT_EQ(body(1)["max_tokens"], 2 * body(0)["max_tokens"].get<int>());
    EXPECT_EQ(m["main_goal"], "Two things");
    ASSERT_EQ(m["tasks"].size(), 1u);
    EXPECT_EQ(m["tasks"][0]["title"], "One");

    // A long text: the doubled budget stops at 8000; a whole second reply wins.
    const std::string long_text(1000, 'a');
    fake.push(cut_off(R"({"main_goal": "Cut)"));
    fake.push(says(R"({"main_goal": "Whole", "tasks": [{"title": "T"}]})"));
    m = engine->parse_daily_mission(long_text, nullptr, 0);
    ASSERT_EQ(fake.count(), 4u);
    EXPECT_EQ(body(2)["max_tokens"], 6500);
    EXPECT_EQ(body(3)["max_tokens"], 8000);
    EXPECT_EQ(m["main_goal"], "Whole");

    // An answer that ends normally is never asked again; nothing readable
    // gives the fallback.
    fake.push(says("no json here"));
    m = engine->parse_daily_mission("Walk the dog.", nullptr, 0);
    EXPECT_EQ(fake.count(), 5u);
    EXPECT_EQ(m["tasks"][0]["title"], "Walk the dog.");
}

TEST_F(MissionTest, AFailedCallGivesTheFallback) {
    Reply r;
    r.status = 500;
    r.body = orvane::test::FakeMessagesServer::error_body("api_error", "boom");
    fake.push(r);
    const json m = engine->parse_daily_mission("Plan the week.", nullptr, 0);
    EXPECT_EQ(m["main_goal"], "Plan the week.");
    EXPECT_EQ(m["tasks"].size(), 1u);
}

TEST_F(MissionTest, TheEnergyRuleOnlyForLowLevels) {
    for (const json& level : {json(0), json(5), json(4), json("3"), json("tired")}) {
        SCOPED_TRACE(level.dump());
        const int n = orvane::ai::energy_level_of(level);
        const bool low = n >= 1 && n <= 4;
        fake.push(says(R"({"main_goal": "G", "tasks": [{"title": "T"}]})"));
        fake.push(says(R"({"tasks": []})"));
        const std::size_t before = fake.count();
        engine->parse_daily_mission("G.", nullptr, level);
        engine->propose_mission_split("G", level);
        ASSERT_EQ(fake.count(), before + 2);
        EXPECT_EQ(system_of(body(before)).find("rated their energy") != std::string::npos, low);
        EXPECT_EQ(system_of(body(before + 1)).find("energy today is") != std::string::npos, low);
    }
}

TEST_F(MissionTest, SplitReadsAndClampsTheSteps) {
    json tasks = json::array();
    tasks.push_back({{"title", "Big \u2014 one"}, {"priority", "HIGH"}, {"estimated_minutes", 500}});
    tasks.push_back({{"title", "Tiny"}, {"priority", "urgent"}, {"estimated_minutes", 2}});
    tasks.push_back({{"title", "Unsized"}, {"priority", "low"}});
    tasks.push_back({{"title", "   "}});
    for (int i = 0; i < 11; ++i) tasks.push_back({{"title", "Step " + std::to_string(i)}, {"estimated_minutes", "x"}});
    fake.push(says(json{{"tasks", tasks}}.dump()));
    const std::string context = "I want to ship the app and also call mum";
    const json steps = engine->propose_mission_split(
        "  Ship the app ", 0, context, {"Write  tests", "write tests", "", std::string(300, 'q')});
    // The first 12 items were looked at; the blank one made no step.
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps[0], json({{"title", "Big - one"}, {"priority", "high"}, {"estimated_minutes", 240}}));
    EXPECT_EQ(steps[1], json({{"title", "Tiny"}, {"priority", "medium"}, {"estimated_minutes", 5}}));
    EXPECT_EQ(steps[2], json({{"title", "Unsized"}, {"priority", "low"}, {"estimated_minutes", 30}}));
    EXPECT_EQ(steps[3]["estimated_minutes"], 30);

    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-haiku-5-5");
    EXPECT_EQ(b["thinking"], json({{"type", "disabled"}}));
    EXPECT_EQ(b["max_tokens"], 1500 + 3 * static_cast<int>(context.size()));
    const std::string user = b["messages"][0]["content"];
    EXPECT_EQ(user, "Goal: Ship the app\n\nWhat the user said about today, in full:\n" + context +
                        "\n\nAlready on the user's list (do not repeat these):\n- Write tests\n- " +
                        std::string(160, 'q'));
    const std::string sys = system_of(b);
    EXPECT_NE(sys.find("Cover EVERYTHING they described there"), std::string::npos);
    EXPECT_NE(sys.find("Some tasks are ALREADY on the user's list"), std::string::npos);

    // A bare goal is the whole message, and a long context caps the budget.
    fake.push(says(R"({"tasks": [{"title": "A"}]})"));
    engine->propose_mission_split("Tidy", 0);
    EXPECT_EQ(body(1)["messages"][0]["content"], "Tidy");
    EXPECT_EQ(body(1)["max_tokens"], 1500);
    EXPECT_EQ(system_of(body(1)).find("ALREADY"), std::string::npos);
    fake.push(says("not json"));
    EXPECT_EQ(engine->propose_mission_split("Tidy", 0, std::string(2000, 'c')), json::array());
    EXPECT_EQ(body(2)["max_tokens"], 4000);
    EXPECT_EQ(engine->propose_mission_split("  ", 0), json::array());
    EXPECT_EQ(fake.count(), 3u);
}

TEST_F(MissionTest, DownscaleKeepsThreeSmallerTasks) {
    json revised = json::array();
    revised.push_back({{"title", "Outline only"}, {"estimated_minutes", 300}, {"priority", "HIGH"}});
    revised.push_back({{"title", "Reply"}, {"priority", "whenever"}});
    revised.push_back({{"title", ""}});
    revised.push_back({{"title", "Fourth"}});
    revised.push_back({{"title", "Fifth"}});
    fake.push(says(json{{"revised_goal", "  Just the outline today. "}, {"reasoning", std::string(250, 'r')},
                        {"revised_tasks", revised}}
                       .dump()));
    const auto d = engine->suggest_mission_downscale(
        "Ship the launch", 2, json::array({json{{"title", "Write post"}}, "Record video", json{{"title", " "}}}));
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["revised_goal"], "Just the outline today.");
    EXPECT_EQ((*d)["reasoning"], std::string(200, 'r'));
    ASSERT_EQ((*d)["revised_tasks"].size(), 2u);  // of the first three, one had no title
    EXPECT_EQ((*d)["revised_tasks"][0],
              json({{"title", "Outline only"}, {"priority", "high"}, {"estimated_minutes", 180}}));
    EXPECT_EQ((*d)["revised_tasks"][1], json({{"title", "Reply"}, {"priority", "medium"}, {"estimated_minutes", 20}}));
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-haiku-5-5");
    EXPECT_EQ(b["thinking"], json({{"type", "disabled"}}));
    EXPECT_EQ(b["max_tokens"], 500);
    EXPECT_EQ(b["messages"][0]["content"], "Mission: Ship the launch\nCurrent tasks:\n- Write post\n- Record video");
    EXPECT_NE(system_of(b).find("2/10 (low)"), std::string::npos);

    // Five usable tasks give three; an empty revised goal gives nothing.
    revised = json::array();
    for (int i = 0; i < 5; ++i) revised.push_back({{"title", "T" + std::to_string(i)}});
    fake.push(says(json{{"revised_goal", "Smaller"}, {"revised_tasks", revised}}.dump()));
    EXPECT_EQ((*engine->suggest_mission_downscale("Goal", 2, json::array()))["revised_tasks"].size(), 3u);
    fake.push(says(R"({"revised_goal": "  ", "revised_tasks": [{"title": "x"}]})"));
    EXPECT_FALSE(engine->suggest_mission_downscale("Goal", 2, json::array()));
    EXPECT_FALSE(engine->suggest_mission_downscale(" ", 2, json::array()));
    EXPECT_EQ(fake.count(), 3u);
}

}  // namespace
