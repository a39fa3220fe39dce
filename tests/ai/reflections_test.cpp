// The end-of-day message, the weekly retrospective, the compassion path,
// the rule-built text, the rhythm refresh and the calm-down line, over a
// scripted provider and a manual clock.
#include <stdexcept>

#include "ai/ai_state.h"
#include "ai/conversation_store.h"
#include "ai/moments_fixture.h"
#include "core/settings.h"
#include "data/capture_reads.h"
#include "data/rhythm.h"

namespace orvane::ai {
namespace {

using test::MomentsFixture;

constexpr double kDay = 86400;

class ReflectionTest : public MomentsFixture {
protected:
    // Today (Monday) is the retrospective's day unless a test moves it.
    void SetUp() override { orvane::settings::weekly_retrospective_weekday.set(config, 0); }
    void no_weekly() { orvane::settings::weekly_retrospective_enabled.set(config, false); }
};

TEST_F(ReflectionTest, TheEndOfDayTriesTheWeekThenCompassionThenReflectionThenTheRules) {
    day("Ship the beta", "active", {task("Draft", "completed")});
    const auto text = engine->generate_daily_reflection_message(stores());
    EXPECT_EQ(provider->ops(), (std::vector<std::string>{"retrospective", "compassion", "reflection"}));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind("Couldn't reach the cloud for a full reflection", 0), 0u);
    // No retrospective came back, so none is stamped.
    EXPECT_FALSE(orvane::settings::last_weekly_retrospective_at.is_stored(config));
}

TEST_F(ReflectionTest, EachPathThatAnswersEndsTheWalk) {
    struct Case {
        const char* answering;
        std::vector<std::string> asked;
    };
    for (const Case& c : {Case{"retrospective", {"retrospective"}}, Case{"compassion", {"retrospective", "compassion"}},
                          Case{"reflection", {"retrospective", "compassion", "reflection"}}}) {
        SCOPED_TRACE(c.answering);
        renew();
        orvane::settings::last_weekly_retrospective_at.set(config, 0);
        day("Ship the beta");
        // An empty answer counts as none.
        if (std::string(c.answering) != "retrospective") provider->answer("retrospective", "  ");
        provider->answer(c.answering, std::string("From the ") + c.answering + ".");
        EXPECT_EQ(engine->generate_daily_reflection_message(stores()), std::string("From the ") + c.answering + ".");
        EXPECT_EQ(provider->ops(), c.asked);
    }
}

TEST_F(ReflectionTest, TheRetrospectiveRunsOnItsDayOrWhenOverdue) {
    struct Case {
        const char* name;
        int target;       // Monday (today) is 0
        double last_ago;  // days; 0: never
        bool runs;
    };
    day("Ship the beta");
    for (const Case& c :
         {Case{"on its day, 5 days after the last", 0, 5, false}, Case{"on its day, 6 days after the last", 0, 6, true},
          Case{"another day, 9 days after the last", 3, 9, true},
          Case{"another day, 7 days after the last", 3, 7, false}, Case{"another day, never before", 3, 0, false},
          Case{"on its day, never before", 0, 0, true}}) {
        SCOPED_TRACE(c.name);
        orvane::settings::weekly_retrospective_weekday.set(config, c.target);
        const double last = c.last_ago > 0 ? orvane::now() - c.last_ago * kDay : 0;
        orvane::settings::last_weekly_retrospective_at.set(config, last);
        renew();
        provider->answer("retrospective", "The week.");
        const auto text = engine->maybe_run_weekly_retrospective(stores());
        EXPECT_EQ(provider->calls().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(text.has_value(), c.runs);
        EXPECT_EQ(orvane::settings::last_weekly_retrospective_at.get(config), c.runs ? orvane::now() : last);
    }
}

TEST_F(ReflectionTest, AWeekWithoutSignalIsSkippedAndAnEmptyAnswerIsNotStamped) {
    // No day record this week, 4 focused minutes, no message.
    missions->add_minutes("focused", 4);
    EXPECT_FALSE(engine->maybe_run_weekly_retrospective(stores()));
    EXPECT_TRUE(provider->calls().empty());

    day("Ship the beta");
    provider->answer("retrospective", "");
    EXPECT_FALSE(engine->maybe_run_weekly_retrospective(stores()));
    EXPECT_EQ(provider->ops(), std::vector<std::string>{"retrospective"});
    EXPECT_FALSE(orvane::settings::last_weekly_retrospective_at.is_stored(config));
}

TEST_F(ReflectionTest, CompassionIsForAnUnfinishedDayWithAGoal) {
    no_weekly();
    struct Case {
        const char* status;
        bool compassion;
    };
    for (const Case& c : {Case{"active", true}, Case{"completed", false}, Case{"Done", false}}) {
        SCOPED_TRACE(c.status);
        const std::size_t before = provider->calls().size();
        day("Ship the beta", c.status);
        engine->generate_daily_reflection_message(stores());
        const auto calls = provider->calls();
        std::vector<std::string> asked;
        for (std::size_t i = before; i < calls.size(); ++i) asked.push_back(calls[i].op);
        const std::vector<std::string> expected = c.compassion ? std::vector<std::string>{"compassion", "reflection"}
                                                               : std::vector<std::string>{"reflection"};
        EXPECT_EQ(asked, expected);
    }
    // The switch turns it off.
    orvane::settings::compassion_mode_enabled.set(config, false);
    day("Ship the beta", "active");
    const std::size_t before = provider->calls().size();
    engine->generate_daily_reflection_message(stores());
    EXPECT_EQ(provider->calls().size() - before, 1u);
    EXPECT_EQ(provider->calls().back().op, "reflection");
}

TEST_F(ReflectionTest, TheRuleBuiltTextCountsCompletedAndDoneTasks) {
    no_weekly();
    struct Case {
        std::vector<std::string> statuses;
        std::string text;
    };
    const std::string head =
        "Couldn't reach the cloud for a full reflection, so here's the quick local version of your day:\n"
        "\u2022 Mission: Ship the beta\n";
    for (const Case& c :
         {Case{{"completed", "Done", "pending"},
               head + "\u2022 Tasks: 2 of 3 done\nWhatever you got to today counts. Tomorrow's a fresh start."},
          Case{{"completed", "completed", "DONE"},
               head + "\u2022 Tasks: 3 of 3 done, all wrapped up, nice.\nSolid work closing it out. Rest up."}}) {
        std::vector<Task> tasks;
        for (const auto& s : c.statuses) tasks.push_back(task("t " + s, s));
        day("Ship the beta", "completed", tasks);
        EXPECT_EQ(engine->generate_daily_reflection_message(stores()), c.text);
    }
}

TEST_F(ReflectionTest, TheRuleBuiltTextAddsFocusedMinutesAndTheAppLines) {
    const json ctx{{"main_goal", ""},
                   {"tasks", json::array()},
                   {"today_stats", {{"focused_minutes", 42.9}}},
                   {"app_extras", "Also today across the app:\n  - Reminders: 2 still scheduled\n  - Goals: Launch"}};
    EXPECT_EQ(AIEngine::rule_based_reflection(ctx),
              "Couldn't reach the cloud for a full reflection, so here's the quick local version of your day:\n"
              "\u2022 Focused time today: about 42 min\n"
              "\u2022 Reminders: 2 still scheduled\n"
              "\u2022 Goals: Launch\n"
              "Whatever you got to today counts. Tomorrow's a fresh start.");
}

TEST_F(ReflectionTest, ADayWithNothingToReflectOnAsksNothing) {
    EXPECT_FALSE(engine->generate_daily_reflection_message(stores()));
    EXPECT_TRUE(provider->calls().empty());
    // Stats the store holds count, even at zero.
    missions->add_minutes("focused", 0);
    no_weekly();
    EXPECT_TRUE(engine->generate_daily_reflection_message(stores()));
}

TEST_F(ReflectionTest, TheDayContextCarriesTheDayAndOnlyConfirmedMemories) {
    no_weekly();
    day("Ship the beta", "", {task("Draft", "pending")});
    profiles->add_memory("preference", "Works best mornings");
    profiles->add_memory("preference", "Maybe likes tea", "ai_inferred", "inferred");
    engine->generate_daily_reflection_message(stores());
    const auto ctx = provider->last("compassion");
    ASSERT_TRUE(ctx);
    EXPECT_EQ((*ctx)["main_goal"], "Ship the beta");
    EXPECT_EQ((*ctx)["mission_status"], "active");
    EXPECT_EQ((*ctx)["memories"], json::array({"Works best mornings"}));
    EXPECT_EQ((*ctx)["tasks"][0]["title"], "Draft");
    EXPECT_EQ((*ctx)["app"], "");
    EXPECT_EQ((*ctx)["window_title"], "");
}

// A brain dump whose reads fail.
class BrokenDump : public BrainDumpReader {
public:
    std::vector<json> records(const std::optional<std::string>&) const override { throw std::runtime_error("locked"); }
};

class Dump : public BrainDumpReader {
public:
    std::vector<json> items;
    std::vector<json> records(const std::optional<std::string>&) const override { return items; }
};

TEST_F(ReflectionTest, TheWeekContextCountsTheWeekAndAFailingStoreLeavesItsFieldsEmpty) {
    day("Old", "completed", {}, days_ago(7));
    day("Mon", "done", {}, days_ago(6));
    day("Wed", "abandoned", {}, days_ago(4));
    day("Today", "", {});
    missions->add_minutes("focused", 30);
    ConversationStore chat(dir.file("conversation.json"));
    for (int i = 0; i < 8; ++i) chat.add(i % 2 ? "assistant" : "user", "said " + std::to_string(i));
    for (int i = 8; i < 16; ++i) chat.add("user", "said " + std::to_string(i));
    Dump dump;
    dump.items = {{{"category", "idea"}, {"status", "open"}},
                  {{"category", ""}, {"status", "open"}},
                  {{"category", "task"}, {"status", "done"}, {"updated_at", orvane::now() - 3600}},
                  {{"category", "task"}, {"status", "done"}, {"updated_at", orvane::now() - 8 * kDay}}};
    DayStores s = stores();
    s.conversation = &chat;
    s.brain_dump = &dump;
    const json week = engine->build_weekly_context(s);
    EXPECT_EQ(week["missions_set"], 3);
    EXPECT_EQ(week["missions_completed"], 1);
    EXPECT_EQ(week["missions_abandoned"], 1);
    std::vector<std::string> goals;
    for (const auto& h : week["mission_history"]) goals.push_back(h["main_goal"]);
    EXPECT_EQ(goals, (std::vector<std::string>{"Mon", "Wed", "Today"}));
    EXPECT_EQ(week["mission_history"][2]["status"], "active");
    EXPECT_EQ(week["week_focused_minutes"], 30.0);
    EXPECT_EQ(week["brain_dump_open_counts"], (json{{"idea", 1}, {"note", 1}}));
    EXPECT_EQ(week["brain_dump_completed_week"], 1);
    EXPECT_EQ(week["recent_user_messages"],
              json::array({"said 10", "said 11", "said 12", "said 13", "said 14", "said 15"}));

    BrokenDump broken;
    s.brain_dump = &broken;
    const json partial = engine->build_weekly_context(s);
    EXPECT_EQ(partial["brain_dump_open_counts"], json::object());
    EXPECT_EQ(partial["brain_dump_completed_week"], 0);
    EXPECT_EQ(partial["missions_set"], 3);
}

// ------------------------------------------------------------ rhythm

class RhythmTest : public MomentsFixture {
protected:
    RhythmStore store{dir.file("rhythm.json")};
    std::vector<int> windows;
    RhythmAnalysis analysis(bool enough = true) {
        return [this, enough](const MissionStore&, int window) {
            windows.push_back(window);
            RhythmReport r = RhythmReport::fresh();
            r.window_days = window;
            r.has_enough_data = enough;
            r.peak_focus_hours = {10, 11};
            r.missions_set = 4;
            r.missions_completed = 3;
            return r;
        };
    }
};

TEST_F(RhythmTest, TheWindowIsHeldToThreeToSixtyDays) {
    for (auto [asked, used] : {std::pair{1, 3}, std::pair{90, 60}, std::pair{14, 14}}) {
        const auto got = engine->refresh_rhythm_now(*missions, store, nullptr, asked, analysis());
        ASSERT_TRUE(got);
        EXPECT_EQ((*got)["window_days"], used);
        EXPECT_EQ(windows.back(), used);
    }
    orvane::settings::rhythm_window_days.set(config, 100);
    engine->refresh_rhythm_now(*missions, store, nullptr, std::nullopt, analysis());
    EXPECT_EQ(windows.back(), 60);
}

TEST_F(RhythmTest, InsightsAreStoredAsTheModelGaveThemOrEmpty) {
    provider->answer("rhythm", json::array({"Mornings carry you.", "Fridays drift."}));
    auto got = engine->refresh_rhythm_now(*missions, store, profiles.get(), 14, analysis());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (json{{"has_enough_data", true},
                          {"insights_count", 2},
                          {"window_days", 14},
                          {"peak_focus_hours", {10, 11}},
                          {"missions_set", 4},
                          {"missions_completed", 3}}));
    EXPECT_EQ(store.latest()->insights, (std::vector<std::string>{"Mornings carry you.", "Fridays drift."}));
    EXPECT_EQ((*provider->last("rhythm"))["peak_focus_label"], "10am-12pm");

    // No answer: the report is stored with no insights.
    got = engine->refresh_rhythm_now(*missions, store, nullptr, 14, analysis());
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["insights_count"], 0);
    EXPECT_TRUE(store.latest()->insights.empty());

    // Too little data: no model is asked.
    const std::size_t before = provider->calls().size();
    engine->refresh_rhythm_now(*missions, store, nullptr, 14, analysis(false));
    EXPECT_EQ(provider->calls().size(), before);
}

TEST_F(RhythmTest, AFailingAnalysisOrTheSwitchOffGiveNothing) {
    const RhythmAnalysis crashing = [](const MissionStore&, int) -> RhythmReport {
        throw std::runtime_error("bad day data");
    };
    EXPECT_FALSE(engine->refresh_rhythm_now(*missions, store, nullptr, 14, crashing));
    EXPECT_FALSE(store.has_report());
    orvane::settings::rhythm_enabled.set(config, false);
    EXPECT_FALSE(engine->refresh_rhythm_now(*missions, store, nullptr, 14, analysis()));
    EXPECT_TRUE(windows.empty());
}

// ------------------------------------------------------------ grounding

TEST_F(MomentsFixture, TheCalmDownLineFallsBackByTheClock) {
    const std::vector<std::string> lines = {
        "Got it.  Going quiet.  No nudges, no overlays, nothing.",
        "Stepping back.  I'll be here whenever you're ready.",
        "Quieting down.  Take whatever you need.",
        "Okay, hands off.  Nothing in your face until you come back.",
        "I've got the door.  Go.",
    };
    for (double t : {1'765'000'000.2, 1'765'000'003.9, 1'765'000'009.0}) {
        clock.set(t);
        EXPECT_EQ(engine->grounding_message(30, "", missions.get(), profiles.get()),
                  lines[static_cast<long long>(t) % 5]);
    }
    provider->fail("grounding");
    EXPECT_EQ(engine->grounding_message(30, "", missions.get(), profiles.get()), lines[4]);
    provider->answer("grounding", "Go, I've got it.");
    EXPECT_EQ(engine->grounding_message(30, "too much", missions.get(), profiles.get()), "Go, I've got it.");
    const auto ctx = provider->last("grounding");
    EXPECT_EQ((*ctx)["duration_minutes"], 30);
    EXPECT_EQ((*ctx)["overwhelm_text"], "too much");
}

}  // namespace
}  // namespace orvane::ai
