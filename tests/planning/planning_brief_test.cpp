// The planning brief over real stores (plan_rig.h: Tuesday 29 September
// 2026, 10:00) and a real profile store: a fresh install reports every gap
// in order and logs one line, the person's answers are read from their
// "## heading" stanzas, goals, the last 14 days and what is fixed ahead are
// summarised as a planner needs them.
#include <memory>

#include "ai/profile_store.h"
#include "core/log_capture.h"
#include "data/rhythm.h"
#include "planning/plan_rig.h"
#include "planning/planning_brief.h"

namespace orvane::planning {
namespace {

const std::vector<std::string> kFreshMissing = {
    "They have not told me what they are focused on right now.",
    "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every "
    "day), not something they told me.",
    "They have not said how many focused hours a day is realistic for them. Assume about four, and say so.",
    "I do not know whether starting or stopping is the harder part of their day.",
    "They have not said when in the day they usually drift.",
    "They have not named the apps or sites that pull them off track.",
    "They have no goals written down, so there is nothing to work back from.",
    "I have nothing from the last 14 days to go on.",
    "I have not seen enough days to know their rhythm yet, so there are no best focus hours to plan around.",
};

struct Brief : test::PlanRig {
    ai::ProfileStore profile{dir_.file("data/profile.json")};
    RhythmStore rhythm{dir_.file("data/rhythm.json")};

    Stores brief_stores() {
        Stores s = stores();
        s.profile_store = &profile;
        s.rhythm_store = &rhythm;
        return s;
    }
    json build() { return planning_brief(brief_stores()); }

    bool misses(const json& brief, const std::string& sentence) {
        for (const json& m : brief["missing"])
            if (m == sentence) return true;
        return false;
    }

    void past_day(int back, std::vector<std::pair<std::string, std::string>> tasks) {
        DailyMission d;
        d.date = day(-back);
        int n = 0;
        for (const auto& [title, status] : tasks) {
            Task t;
            t.id = d.date + "-" + std::to_string(n++);
            t.title = title;
            t.status = status;
            d.tasks.push_back(t);
        }
        missions.set_mission(d);
    }
};

TEST_F(Brief, AFreshInstallReportsEveryGapInOrderAndLogsOneLine) {
    test::LogCapture seen;
    const json brief = build();

    std::vector<std::string> keys;
    for (auto it = brief.begin(); it != brief.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"today", "person", "goals", "last_14_days", "rhythm",
                                              "fixed_in_the_next_14_days", "principles", "how_to_plan", "missing"}));
    EXPECT_EQ(brief["today"], (json{{"date", "2026-09-29"}, {"weekday", "Tuesday"}, {"time", "10:00"}}));
    for (auto it = brief["person"].begin(); it != brief["person"].end(); ++it) {
        if (it.key() == "coaching_style" || it.key() == "strictness") EXPECT_FALSE(it->is_null()) << it.key();
        else EXPECT_TRUE(it->is_null()) << it.key() << " is " << it->dump();
    }
    EXPECT_EQ(brief["person"]["coaching_style"], "gentle");
    EXPECT_EQ(brief["missing"].get<std::vector<std::string>>(), kFreshMissing);
    EXPECT_EQ(brief["rhythm"], (json{{"enough_data", false}}));
    EXPECT_EQ(brief["last_14_days"]["days"].size(), 14u);
    EXPECT_EQ(brief["last_14_days"]["days"][0]["date"], "2026-09-15");
    EXPECT_EQ(brief["last_14_days"]["days"][13]["date"], "2026-09-28");
    EXPECT_TRUE(brief["last_14_days"]["done_share"].is_null());
    EXPECT_EQ(brief["last_14_days"]["lately"]["said"], "Nothing was planned over the last three days.");
    EXPECT_EQ(brief["fixed_in_the_next_14_days"]["days"].size(), 14u);
    EXPECT_EQ(brief["principles"].size(), 10u);

    // The brief carries the person's words: the log gets counts alone.
    EXPECT_EQ(seen.infos(), 1);
    EXPECT_EQ(seen.infos("planning brief built: 0 goal(s), 9 missing"), 1);
    EXPECT_EQ(seen.warnings(), 0);
}

TEST_F(Brief, WithoutAnyStoreTheBriefStillAnswers) {
    Stores bare;
    bare.today_fn = [this] { return today; };
    bare.now_fn = [this] { return now; };
    const json brief = planning_brief(bare);
    EXPECT_TRUE(brief["person"]["coaching_style"].is_null()) << "no profile: nothing was given";
    EXPECT_TRUE(misses(brief, "Goals are not available right now."));
    EXPECT_FALSE(misses(brief, "They have no goals written down, so there is nothing to work back from."));
    EXPECT_EQ(brief["last_14_days"]["waiting_from_earlier_days"], 0);
}

TEST_F(Brief, ThePersonIsReadFromTheProfileTheStanzasAndTheHours) {
    struct Case {
        const char* what;
        const char* instructions;
        json widget;  // chat_widget block
        const char* key;
        json expected;
        const char* sentence;  // a gap sentence that must be there (or absent when expected is not null)
    };
    const json weekdays = json::array({0, 1, 2, 3, 4});
    const std::vector<Case> cases = {
        {"night owl", "## Chronotype:\nnight\n", json::object(), "morning_or_night", "night owl", nullptr},
        {"the later answer wins", "## chronotype\nmorning\n## Chronotype\nevening\n", json::object(), "morning_or_night",
         "evening", nullptr},
        {"an unknown answer as written", "## Usual drift time\nAfter Lunch\n", json::object(), "usual_drift_time",
         "after lunch", "They have not said when in the day they usually drift."},
        {"four hours", "## Realistic focused hours per day\n4 hours\n", json::object(),
         "realistic_focused_hours_per_day", 4,
         "They have not said how many focused hours a day is realistic for them. Assume about four, and say so."},
        {"about four", "## Realistic focused hours per day\nabout four\n", json::object(),
         "realistic_focused_hours_per_day", nullptr,
         "They have not said how many focused hours a day is realistic for them. Assume about four, and say so."},
        {"the harder part", "## Hardest part of the work day\nstart", json::object(), "harder_part", "starting",
         "I do not know whether starting or stopping is the harder part of their day."},
        {"half past eight to five on weekdays", "", json{{"start_time", "08:30"}, {"end_time", "17:00"}, {"days", weekdays}},
         "hours",
         json{{"start", "8:30"},
              {"end", "17:00"},
              {"days", {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}},
              {"from", HOURS_FROM}},
         "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every "
         "day), not something they told me."},
        {"the default times on five days", "", json{{"days", json::array({"mon", "tue", "wed", "thu", "fri"})}}, "hours",
         json{{"start", "9:00"},
              {"end", "21:00"},
              {"days", {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}},
              {"from", HOURS_FROM}},
         "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every "
         "day), not something they told me."},
        {"empty times are the defaults", "", json{{"start_time", ""}, {"end_time", "21:00"}}, "hours", nullptr,
         "I do not know their working hours or days. The hours on file are Orvane's defaults (9:00 to 21:00, every "
         "day), not something they told me."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile.update_profile(json{{"user_custom_instructions", c.instructions}});
        config.set({"chat_widget"}, c.widget);
        const json brief = build();
        EXPECT_EQ(brief["person"][c.key], c.expected);
        if (c.sentence) {
            EXPECT_EQ(misses(brief, c.sentence), c.expected.is_null());
        }
    }

    profile.update_profile(json{{"computer_goals", "  Ship the launch  "},
                                {"distracting_apps", json::array({" Slack ", "", "  "})},
                                {"user_custom_instructions", "## Websites the user wants to use less\nnews sites"}});
    const json brief = build();
    EXPECT_EQ(brief["person"]["focused_on"], "Ship the launch");
    EXPECT_EQ(brief["person"]["distracting_apps"], json::array({"Slack"}));
    EXPECT_EQ(brief["person"]["sites_to_use_less"], "news sites");
    EXPECT_FALSE(misses(brief, "They have not told me what they are focused on right now."));
    EXPECT_FALSE(misses(brief, "They have not named the apps or sites that pull them off track."));
}

TEST_F(Brief, StanzasKeepTheLaterAnswerAndDropEmptyOnes) {
    const auto s = stanzas("ignored before\n## First:  \n line one\nline two \n##  Second\n\n## third\nx\n## First\nlater\n#3 no\n##nope\n");
    EXPECT_EQ(s, (std::map<std::string, std::string>{{"first", "later\n#3 no\n##nope"}, {"third", "x"}}));
}

TEST_F(Brief, GoalsListTheirStepsDatesAndProgress) {
    Goal launch = goals.add("Launch", NewGoal{.target_date = day(-5)});
    for (int i = 1; i <= 15; ++i) goals.add("Step " + std::to_string(i), NewGoal{.parent_id = launch.id});
    Goal done = goals.add("Finished one");
    goals.set_status(done.id, GOAL_COMPLETED);
    goals.add("Undated");

    const json brief = build();
    ASSERT_EQ(brief["goals"].size(), 2u) << "a completed goal is left out";
    const json& g = brief["goals"][0];
    EXPECT_EQ(g["title"], "Launch");
    EXPECT_EQ(g["days_left"], -5);
    EXPECT_EQ(g["steps"].size(), 12u);
    EXPECT_EQ(g["steps"][0]["title"], "Step 1");
    EXPECT_EQ(g["more_steps"], 3);
    EXPECT_FALSE(brief["goals"][1].contains("days_left"));
    EXPECT_FALSE(brief["goals"][1].contains("more_steps"));
    EXPECT_TRUE(brief["goals"][1]["target_date"].is_null());
    EXPECT_FALSE(misses(brief, "None of their goals has a date."));
    EXPECT_FALSE(misses(brief, "They have no goals written down, so there is nothing to work back from."));

    goals.update(launch.id, json{{"target_date", ""}});
    EXPECT_TRUE(misses(build(), "None of their goals has a date."));
}

TEST_F(Brief, TheLastThreeDaysSayWhenToPlanLighter) {
    struct Case {
        int planned, done;
        bool lighter;
        const char* said;
    };
    for (const Case& c : std::vector<Case>{
             {4, 1, true, "They finished 1 of 4 tasks over the last three days. Plan lighter, not heavier."},
             {2, 0, false, "They finished 0 of 2 tasks over the last three days."},
             {4, 2, false, "They finished 2 of 4 tasks over the last three days."},
         }) {
        SCOPED_TRACE(c.said);
        for (const auto& m : missions.all_missions()) missions.remove_day(m.date);
        std::vector<std::pair<std::string, std::string>> tasks;
        for (int i = 0; i < c.planned; ++i)
            tasks.emplace_back("Task " + std::to_string(i), i < c.done ? "completed" : "pending");
        past_day(2, tasks);
        past_day(5, {{"Earlier, outside the three days", "pending"}});
        const json recent = build()["last_14_days"];
        EXPECT_EQ(recent["lately"]["plan_lighter"], c.lighter);
        EXPECT_EQ(recent["lately"]["said"], c.said);
        EXPECT_EQ(recent["lately"]["tasks_planned_last_3_days"], c.planned);
        EXPECT_EQ(recent["tasks_planned"], c.planned + 1);
        EXPECT_EQ(recent["days_with_anything"], 2);
    }
}

TEST_F(Brief, TasksThatKeepSlippingComeMostDaysFirst) {
    past_day(9, {{"Call the bank", "pending"}, {"Tidy the desk", "pending"}});
    past_day(6, {{"call  the BANK", "pending"}, {"Tidy the desk", "pending"}, {"Once only", "pending"}});
    past_day(3, {{"Call the bank", "pending"}, {"Done anyway", "completed"}});
    const json recent = build()["last_14_days"];
    EXPECT_EQ(recent["slipping"],
              (json::array({json{{"title", "Call the bank"}, {"days_not_done", 3}, {"last_seen", day(-3)}},
                            json{{"title", "Tidy the desk"}, {"days_not_done", 2}, {"last_seen", day(-6)}}})));
    EXPECT_EQ(recent["tasks_done"], 1);
    EXPECT_EQ(recent["done_share"], 0.14);
}

TEST_F(Brief, ADailyAlarmIsFixedEveryWeekAndAOneTimeAlarmOnItsDay) {
    engine.add_alarm("Stand up", 9, 30, true);
    engine.add_alarm("Dentist", 14, 0, false, DEFAULT_ALARM_TONE, 0, day(2));
    const json fixed = build()["fixed_in_the_next_14_days"];
    ASSERT_EQ(fixed["every_week"].size(), 1u);
    EXPECT_EQ(fixed["every_week"][0]["text"], "Stand up");
    EXPECT_EQ(fixed["every_week"][0]["time"], "9:30");
    for (const json& d : fixed["days"]) {
        const bool dentist_day = d["date"] == day(2);
        EXPECT_EQ(d.contains("at_set_times"), dentist_day) << d.dump();
        if (dentist_day) {
            ASSERT_EQ(d["at_set_times"].size(), 1u);
            EXPECT_EQ(d["at_set_times"][0]["text"], "Dentist");
            EXPECT_EQ(d["at_set_times"][0]["kind"], "alarm");
        }
    }
}

TEST_F(Brief, EnoughRhythmNamesTheBestHoursAndSaysTheyAreForTheWholeWeek) {
    RhythmReport r = RhythmReport::fresh();
    r.has_enough_data = true;
    r.window_days = 0;
    r.peak_focus_hours = {9, 10};
    r.drift_events_by_hour = {{13, 2}, {15, 5}, {16, 2}, {20, 1}};
    r.top_drift_apps = {{"a", 3}, {"b", 2}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}};
    r.best_weekday = "Tuesday";
    rhythm.replace(r);
    const json brief = build();
    const json& rh = brief["rhythm"];
    EXPECT_EQ(rh["over_the_last_days"], 14);
    EXPECT_EQ(rh["best_focus_hours"], "9:00 to 11:00");
    EXPECT_EQ(rh["drift_hours"], json::array({"15:00", "13:00", "16:00"}));
    EXPECT_EQ(rh["drift_goes_to_apps"].size(), 5u);
    EXPECT_TRUE(rh["hardest_weekday"].is_null());
    EXPECT_TRUE(misses(brief, "I know their best focus hours across the whole week, not for each weekday."));

    const std::string text = brief_text(brief);
    EXPECT_NE(text.find("Today is Tuesday, 2026-09-29, 10:00.\n\nTHE PERSON\n  Name: not known"), std::string::npos) << text;
    EXPECT_NE(text.find("  Best focus: 9:00 to 11:00\n  Best day: Tuesday; hardest: not known\n  Drifts most at: 15:00, 13:00, 16:00"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("WHAT I DO NOT KNOW\n  They have not told me"), std::string::npos);
}

}  // namespace
}  // namespace orvane::planning
