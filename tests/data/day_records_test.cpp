#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/json_writer.h"
#include "data/day_records.h"
#include "data/reminders.h"
#include "data/time_blocks.h"

namespace orvane {

namespace {
Task task_with(const std::string& status) {
    Task t;
    t.status = status;
    return t;
}
DailyMission day_with(const std::string& status, std::vector<std::string> task_statuses) {
    DailyMission d;
    d.status = status;
    for (auto& s : task_statuses) d.tasks.push_back(task_with(s));
    return d;
}
}  // namespace

TEST(DayRules, GoalAndNoGoalDay) {
    DailyMission d;
    EXPECT_FALSE(is_no_goal_day(d));
    EXPECT_TRUE(is_no_goal_day(json{{"no_goal_day", true}}));
    EXPECT_FALSE(is_no_goal_day(json(nullptr)));
    EXPECT_FALSE(is_no_goal_day(std::optional<DailyMission>{}));
    d.main_goal = "  ship it \n";
    EXPECT_EQ(mission_goal_of(d), "ship it");
    EXPECT_EQ(mission_goal_of(json::object()), "");
    EXPECT_EQ(mission_goal_of(json(nullptr)), "");
}

TEST(DayRules, MissionIsComplete) {
    struct Case {
        std::string status;
        std::vector<std::string> tasks;
        bool complete;
    };
    const Case cases[] = {
        {"DONE", {}, true},
        {"Completed", {}, true},
        {"active", {}, false},
        {"active", {"completed", "Done"}, true},
        {"active", {"completed", "skipped"}, false},
        {"active", {"completed", "pending"}, false},
        // Lower-cased, never stripped: blanks around a status do not finish it.
        {"done ", {}, false},
        {"active", {" completed"}, false},
    };
    for (const auto& c : cases) {
        const DailyMission d = day_with(c.status, c.tasks);
        EXPECT_EQ(mission_is_complete(d), c.complete) << c.status;
        EXPECT_EQ(mission_is_complete(d.to_json()), c.complete) << c.status;
    }
    EXPECT_FALSE(mission_is_complete(json(nullptr)));
}

TEST(DayRules, ScrubMissionDashes) {
    DailyMission d;
    d.main_goal = "write\xE2\x80\x94ship";
    d.tasks.push_back(Task{});
    d.tasks[0].description = "a\xE2\x80\x92" "b\xE2\x80\x95" "c\xE2\x80\x93";
    EXPECT_TRUE(scrub_mission_dashes(d));
    EXPECT_EQ(d.main_goal, "write-ship");
    EXPECT_EQ(d.tasks[0].description, "a-b-c-");
    EXPECT_FALSE(scrub_mission_dashes(d));

    DailyMission only_source;
    only_source.source_text = "said \xE2\x80\x94 this";
    EXPECT_FALSE(scrub_mission_dashes(only_source));
    EXPECT_EQ(only_source.source_text, "said \xE2\x80\x94 this");
}

TEST(DayRules, DayIsBlank) {
    DailyMission blank;
    blank.strictness = "";
    blank.suggested_focus_minutes = 0;
    blank.main_goal = "   ";
    blank.tasks.push_back(Task{});
    blank.status = "completed";
    blank.no_goal_day = true;
    EXPECT_TRUE(day_is_blank(blank));

    const std::vector<std::function<void(DailyMission&)>> not_blank = {
        [](DailyMission& d) { d.user_today_allowlist.push_back(json{{"pattern", "x"}}); },
        [](DailyMission& d) { d.distraction_rules.push_back(DistractionRule{}); },
        // Whole strings moved in: GCC 12 at -O3 warns falsely about
        // assigning a short literal into a copied string (-Wrestrict).
        [](DailyMission& d) { d.main_goal = std::string("a"); },
        [](DailyMission& d) { d.why = std::string("b"); },
        [](DailyMission& d) { d.energy_level = 3; },
        [](DailyMission& d) { d.strictness = std::string("high"); },
        [](DailyMission& d) { d.suggested_focus_minutes = 30; },
    };
    for (std::size_t i = 0; i < not_blank.size(); ++i) {
        DailyMission d = blank;
        not_blank[i](d);
        EXPECT_FALSE(day_is_blank(d)) << i;
    }
}

TEST(DayRules, StatusFollowsTasks) {
    auto tasks = [](std::vector<std::string> s) {
        std::vector<Task> out;
        for (auto& x : s) out.push_back(task_with(x));
        return out;
    };
    EXPECT_TRUE(status_follows_tasks("active", "completed", tasks({"completed", "done"})));
    EXPECT_FALSE(status_follows_tasks("active", "completed", tasks({})));
    EXPECT_FALSE(status_follows_tasks("completed", "active", tasks({"completed", "skipped"})));
    EXPECT_TRUE(status_follows_tasks("completed", "active", tasks({"completed", "pending"})));
    EXPECT_FALSE(status_follows_tasks("done", "completed", tasks({"completed"})));
    EXPECT_FALSE(status_follows_tasks("active", "abandoned", tasks({"completed"})));
    EXPECT_TRUE(status_follows_tasks(" Active", "DONE ", json::array({json{{"status", "done"}}})));
}

TEST(DayRecords, DecodingIgnoresUnknownKeysAndFillsDefaults) {
    ManualClock clk(1'700'000'000.0);
    ScopedClock sc(clk);
    const json in = {{"date", "2025-01-08"},
                     {"main_goal", "ship"},
                     {"energy_level", "high"},  // wrong type: default
                     {"mystery", 42},
                     {"tasks", json::array({json{{"title", "a"}}, json{{"id", ""}, {"title", "b"}}})}};
    const DailyMission d = DailyMission::from_json(in);
    EXPECT_EQ(d.main_goal, "ship");
    EXPECT_EQ(d.energy_level, 0);
    EXPECT_EQ(d.updated_at, 1'700'000'000.0);
    ASSERT_EQ(d.tasks.size(), 2u);
    EXPECT_EQ(d.tasks[0].id.size(), 36u);
    EXPECT_NE(d.tasks[0].id, d.tasks[1].id);
    EXPECT_FALSE(d.id.empty());
    const json out = d.to_json();
    EXPECT_FALSE(out.contains("mystery"));
    EXPECT_EQ(out.begin().key(), "id");
    EXPECT_THROW(DailyMission::from_json(json::array({1, 2})), RecordError);
    EXPECT_THROW(Task::from_json(json("text")), RecordError);
    // A task that is no mapping (a null too) is left out, and counted so.
    for (const json& odd : {json(1), json(nullptr), json("a task")}) {
        const LeftOutWatch watch;
        EXPECT_EQ(DailyMission::from_json(json{{"tasks", json::array({odd, json{{"title", "kept"}}})}}).tasks.size(), 1u);
        EXPECT_TRUE(watch.any()) << odd.dump();
    }

    // A round trip through the dictionary form keeps every field.
    EXPECT_EQ(DailyMission::from_json(out).to_json(), out);
    ActivityEvent e;
    e.related_task_id = "t1";
    EXPECT_EQ(ActivityEvent::from_json(e.to_json()), e);
    EXPECT_TRUE(ActivityEvent{}.to_json()["related_task_id"].is_null());
    DailyStats s;
    s.focused_minutes = 2.5;
    s.nudges_sent = 3;
    EXPECT_EQ(DailyStats::from_json(s.to_json()), s);

    // The streamed form is the dictionary form.
    DailyMission full = DailyMission::from_json(out);
    full.distraction_rules.push_back(DistractionRule{"app", "steam", {"docs"}, "block"});
    full.user_today_allowlist.push_back(json{{"pattern", "x"}, {"added_at_ts", 1.5}});
    full.tasks[0].allowed_apps = {"code"};
    auto streamed = [](const auto& rec) {
        std::string text;
        JsonWriter w(text, 2);
        rec.write(w);
        return text;
    };
    EXPECT_EQ(streamed(full), dump(full.to_json(), 2, false));
    EXPECT_EQ(streamed(e), dump(e.to_json(), 2, false));
    EXPECT_EQ(streamed(ActivityEvent{}), dump(ActivityEvent{}.to_json(), 2, false));
    EXPECT_EQ(streamed(s), dump(s.to_json(), 2, false));
}

TEST(ParseRepeatDays, Table) {
    using S = std::set<int>;
    EXPECT_EQ(parse_repeat_days(" Daily "), (S{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(parse_repeat_days("days:mon,wed, friday"), (S{0, 2, 4}));
    EXPECT_EQ(parse_repeat_days("DAYS:Sat,sun"), (S{5, 6}));
    EXPECT_EQ(parse_repeat_days("days:xyz,abc"), S{});
    EXPECT_EQ(parse_repeat_days("weekly"), S{});
    EXPECT_EQ(parse_repeat_days(""), S{});
}

TEST(CleanBlocks, KeepsOnlyUsableBlocks) {
    const json in = json::array({
        json{{"label", "  Deep work "}, {"minutes", 90}},
        json{{"title", "Email"}, {"minutes", 1000}},
        json{{"label", ""}, {"title", "From title"}, {"minutes", 0.5}},
        json{{"label", "zero"}, {"minutes", 0}},
        json{{"label", "   "}, {"minutes", 30}},
        json{{"label", "text minutes"}, {"minutes", "30"}},
        json{{"label", "word minutes"}, {"minutes", "half an hour"}},
        json{{"label", "no minutes"}},
        json("not a record"),
        json{{"label", std::string(100, 'x')}, {"minutes", 5}},
    });
    const json out = clean_blocks(in);
    ASSERT_EQ(out.size(), 5u);
    // Minutes are held as a real number; a text that reads as one counts.
    EXPECT_EQ(out[0], (json{{"label", "Deep work"}, {"minutes", 90.0}}));
    EXPECT_TRUE(out[0]["minutes"].is_number_float());
    EXPECT_EQ(out[1]["minutes"], 480.0);
    EXPECT_EQ(out[2], (json{{"label", "From title"}, {"minutes", 1.0}}));
    EXPECT_EQ(out[3], (json{{"label", "text minutes"}, {"minutes", 30.0}}));
    EXPECT_EQ(out[4]["label"].get<std::string>().size(), 80u);
    EXPECT_TRUE(clean_blocks(json::object()).empty());
}

}  // namespace orvane
