// The goal pages' and the Rhythm page's words and choices without a
// widget: timeframe labels and long dates, the shaping chat's opening and
// seed, the plan card's lines, the actions a goal's card offers, the
// picker's steps over a real goal store, the Rhythm page's numbers, and the
// one-pass-at-a-time guard of the rhythm store.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QSignalSpy>

#include "data/day_records.h"
#include "data/goal_store.h"
#include "data/rhythm.h"
#include "fakes/test_util.h"
#include "gui/day/goal_shape_chat/shape_rules.h"
#include "gui/day/goals_view/roadmap_view_rules.h"
#include "gui/day/looking_back/rhythm_text.h"

namespace orvane::gui {
namespace {

using goal_shape::apply_seed;
using goal_shape::human_date;
using goal_shape::opening_message;
using goal_shape::plan_lines;
using goal_shape::plan_node_count;
using goal_shape::timeframe_label;
using goals_view::card_actions;

TEST(GoalWords, TimeframeLabelsAndLongDates) {
    const std::pair<const char*, const char*> labels[] = {
        {"year", "12 months"}, {"half_year", "6 months"}, {"quarter", "3 months"}, {"month", "1 month"},
        {"week", "Week"},      {"day", "Day"},            {"custom", "Custom"},    {"decade", ""}};
    for (const auto& [h, want] : labels) EXPECT_EQ(timeframe_label(h), QString::fromUtf8(want)) << h;
    EXPECT_EQ(goal_shape::timeframe_or_word("decade"), QStringLiteral("decade"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(human_date("2026-07-21"), QStringLiteral("July 21, 2026"));
    EXPECT_EQ(human_date("2026-03-05"), QStringLiteral("March 5, 2026"));
    EXPECT_EQ(human_date(""), QString());
    EXPECT_EQ(human_date("next summer"), QStringLiteral("next summer"));
    EXPECT_EQ(human_date("2026-02-30"), QStringLiteral("2026-02-30"));
    QLocale::setDefault(QLocale::c());
}

TEST(GoalShapeRules, TheOpeningMessageCarriesTheSeed) {
    struct Case {
        const char* horizon;
        const char* custom;
        const char* target;
        const char* want;
    };
    const Case cases[] = {
        {"custom", "Summer 2026", "", "My goal: Ship v2\nTimeframe: Summer 2026"},
        {"custom", "", "", "My goal: Ship v2\nTimeframe: Custom"},
        {"quarter", "ignored", "", "My goal: Ship v2\nTimeframe: 3 months"},
        {"decade", "", "", "My goal: Ship v2\nTimeframe: decade"},
        {"", "", "2026-07-21", "My goal: Ship v2\nTarget date: July 21, 2026"},
        {"year", "", "2026-07-21", "My goal: Ship v2\nTimeframe: 12 months\nTarget date: July 21, 2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opening_message(QStringLiteral("  Ship v2 "), c.horizon, QString::fromUtf8(c.custom), c.target),
                  QString::fromUtf8(c.want))
            << c.horizon << "|" << c.target;
    EXPECT_TRUE(opening_message(QStringLiteral("   "), "year", {}, {}).isEmpty());
}

TEST(GoalShapeRules, TheSeedWinsOverThePlansTop) {
    const json plan = {{"title", "Ship v2"},
                       {"horizon", "quarter"},
                       {"custom_label", "Q3"},
                       {"target_date", "2026-09-30"},
                       {"children", json::array({{{"title", "Beta"}, {"horizon", "month"}}})}};
    json seeded = apply_seed(plan, "custom", "Summer 2026", "");
    EXPECT_EQ(seeded["horizon"], "custom");
    EXPECT_EQ(seeded["custom_label"], "Summer 2026");
    EXPECT_EQ(seeded["target_date"], "2026-09-30");
    EXPECT_EQ(seeded["children"][0]["horizon"], "month");

    seeded = apply_seed(plan, "", "", "2026-08-01");
    EXPECT_EQ(seeded["horizon"], "quarter");
    EXPECT_EQ(seeded["custom_label"], "Q3");
    EXPECT_EQ(seeded["target_date"], "2026-08-01");

    // "custom" without a name keeps the plan's label.
    EXPECT_EQ(apply_seed(plan, "custom", "  ", "")["custom_label"], "Q3");
}

TEST(GoalShapeRules, PlanCardLinesAndCount) {
    const json plan = {
        {"title", "Ship v2"},
        {"horizon", "quarter"},
        {"target_date", "2026-07-21"},
        {"children",
         json::array({{{"title", "Beta out"}, {"horizon", "month"}, {"children", json::array()}},
                      {{"title", ""},
                       {"horizon", "month"},
                       {"children", json::array({{{"title", "Write docs"}, {"horizon", "odd"}}})}}})}};
    const auto lines = plan_lines(plan);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, QStringLiteral("\u2022 Ship v2   (3 months) \u00b7 by July 21, 2026"));
    EXPECT_EQ(lines[0].depth, 0);
    EXPECT_EQ(lines[1].text, QStringLiteral("    \u2022 Beta out   (1 month)"));
    // The untitled node has no line, its child keeps its depth.
    EXPECT_EQ(lines[2].text, QStringLiteral("        \u2022 Write docs   (odd)"));
    EXPECT_EQ(plan_node_count(plan), 4);
    EXPECT_EQ(plan_node_count(json::object({{"title", "Solo"}})), 1);
    EXPECT_EQ(plan_node_count(json()), 0);
    EXPECT_FALSE(goal_shape::plan_has_title(json{{"title", "  "}}));
}

Goal goal_at(const std::string& horizon, const std::string& title = "Run a marathon") {
    Goal g;
    g.title = title;
    g.horizon = horizon;
    return g;
}

TEST(RoadmapRules, WhatACardOffers) {
    struct Case {
        const char* horizon;
        bool children;
        bool complete;
        bool send;
        bool break_down, to_today, reopen;
        const char* sub_horizon;
    };
    const Case cases[] = {
        {"year", false, false, true, true, true, false, "half_year"},
        {"year", true, false, true, true, false, false, "half_year"},   // a goal with children: never → Today
        {"month", false, true, true, false, false, true, "week"},      // complete: neither, and Reopen
        {"week", false, false, false, true, false, false, "day"},      // no send-to-today callback
        {"day", false, false, true, false, true, false, "day"},        // no finer horizon
        {"custom", false, false, true, false, true, false, "day"},
    };
    for (const Case& c : cases) {
        const Goal g = goal_at(c.horizon);
        const auto a = card_actions(g, c.children, c.complete, c.send);
        EXPECT_EQ(a.break_down, c.break_down) << c.horizon << c.children << c.complete;
        EXPECT_EQ(a.to_today, c.to_today) << c.horizon << c.children << c.complete;
        EXPECT_EQ(a.reopen, c.reopen) << c.horizon;
        EXPECT_EQ(goals_view::sub_goal_horizon(g), c.sub_horizon) << c.horizon;
    }
}

TEST(RoadmapRules, QuestionsChipsAndDueTexts) {
    Goal g = goal_at("quarter", std::string(70, 'x'));
    EXPECT_EQ(goals_view::delete_question(g, 2),
              QStringLiteral("Delete \u201c") + QString(50, QLatin1Char('x')) +
                  QStringLiteral("\u201d?\n\nThis also deletes its 2 sub-goal(s)."));
    EXPECT_EQ(goals_view::delete_question(goal_at("day", "Walk"), 0), QStringLiteral("Delete \u201cWalk\u201d?"));
    EXPECT_EQ(goals_view::sub_goal_question(g),
              QStringLiteral("A 1 month-level step toward \u201c") + QString(40, QLatin1Char('x')) +
                  QStringLiteral("\u201d:"));
    EXPECT_EQ(goals_view::break_down_tip("week"), QStringLiteral("Split into week steps (auto or your own)"));
    EXPECT_EQ(goals_view::break_down_heading(goal_at("month", "Ship"), "week"),
              QStringLiteral("Split \u201cShip\u201d into week steps"));

    EXPECT_EQ(goals_view::chip_text(goal_at("half_year")), QStringLiteral("6 MONTHS"));
    Goal custom = goal_at("custom");
    custom.custom_label = "Summer 2026";
    EXPECT_EQ(goals_view::chip_text(custom), QStringLiteral("SUMMER 2026"));
    custom.target_date = "2026-07-01";
    EXPECT_TRUE(goals_view::chip_text(custom).isEmpty());
    EXPECT_EQ(goals_view::due_text("2026-07-01"), QStringLiteral("by Jul 1"));
    EXPECT_TRUE(goals_view::due_text("2026-13-01").isEmpty());
    EXPECT_TRUE(goals_view::due_text("soon").isEmpty());
}

TEST(RoadmapRules, ThePickerOffersOpenLeafStepsNotOnToday) {
    test::TempDir dir;
    GoalStore store(dir.file("goals.json"));
    const std::string parent = store.add("Launch", {.horizon = "quarter"}).id;
    const std::string late = store.add("Record demo", {.horizon = "week", .parent_id = parent, .target_date = "2026-03-20"}).id;
    const std::string early = store.add("Draft copy", {.horizon = "week", .parent_id = parent, .target_date = "2026-03-02"}).id;
    const std::string undated = store.add("Call Ana", {.horizon = "day"}).id;
    const std::string done = store.add("Old step", {.horizon = "day"}).id;
    store.set_status(done, "Completed");
    const std::string on_today = store.add("Already there", {.horizon = "day"}).id;
    store.add("Bad date", {.horizon = "day", .target_date = "2026-02-31"});

    DailyMission today;
    Task t;
    t.title = "something else entirely";
    t.goal_id = on_today;
    today.tasks.push_back(t);

    std::vector<std::string> ids;
    for (const Goal& g : goals_view::picker_steps(store, &today)) ids.push_back(g.title);
    EXPECT_EQ(ids, (std::vector<std::string>{"Draft copy", "Record demo", "Call Ana", "Bad date"}));
    EXPECT_EQ(goals_view::picker_label(*store.get(early)), QStringLiteral("Draft copy    (by Mar 2)"));
    EXPECT_EQ(goals_view::picker_label(*store.get(undated)), QStringLiteral("Call Ana"));
    (void)late;

    for (int i = 0; i < 30; ++i) store.add("Step " + std::to_string(i), {.horizon = "day"});
    const auto capped = goals_view::picker_steps(store, nullptr);
    ASSERT_EQ(capped.size(), 20u);
    EXPECT_EQ(capped.front().title, "Draft copy");
}

RhythmReport report_with(std::vector<int> peak, long long set, long long completed, double rate) {
    RhythmReport r;
    r.peak_focus_hours = std::move(peak);
    r.missions_set = set;
    r.missions_completed = completed;
    r.mission_completion_rate = rate;
    return r;
}

TEST(RhythmText, TheNumbersRows) {
    using looking_back::rhythm_numbers;
    RhythmReport r = report_with({10, 11}, 5, 3, 0.6);
    r.best_weekday = "Tuesday";
    auto rows = rhythm_numbers(r);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringLiteral("10am-12pm"));
    EXPECT_EQ(rows[1], QStringLiteral("Tuesday"));
    EXPECT_EQ(rows[2], QStringLiteral("(unclear)"));
    EXPECT_EQ(rows[3], QStringLiteral("3 of 5 (60%)"));

    rows = rhythm_numbers(report_with({13}, 0, 0, 0));
    EXPECT_EQ(rows[0], QStringLiteral("1pm"));
    EXPECT_EQ(rows[3], QStringLiteral("(no missions set in this window)"));
    EXPECT_EQ(rhythm_numbers(report_with({}, 3, 2, 2.0 / 3))[0], QStringLiteral("(not enough signal yet)"));
    EXPECT_EQ(rhythm_numbers(report_with({}, 3, 2, 2.0 / 3))[3], QStringLiteral("2 of 3 (67%)"));
}

TEST(RhythmText, TheMetaLineIsEnglishInAnyLocaleAndDriftLinesStopAtFive) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RhythmReport r;
    r.generated_at = static_cast<double>(QDateTime(QDate(2026, 3, 5), QTime(9, 5)).toSecsSinceEpoch());
    r.window_days = 14;
    EXPECT_EQ(looking_back::rhythm_meta(r),
              QStringLiteral("Last refreshed Mar 05, 2026 at 09:05 AM  \u00b7  window: 14 days"));
    r.generated_at = static_cast<double>(QDateTime(QDate(2026, 12, 24), QTime(0, 30)).toSecsSinceEpoch());
    EXPECT_EQ(looking_back::rhythm_refreshed_at(r.generated_at), QStringLiteral("Dec 24, 2026 at 12:30 AM"));
    EXPECT_EQ(looking_back::rhythm_refreshed_at(std::nan("")), QStringLiteral("recently"));
    EXPECT_EQ(looking_back::rhythm_refreshed_at(1e300), QStringLiteral("recently"));
    QLocale::setDefault(QLocale::c());

    for (int i = 0; i < 7; ++i) r.top_drift_apps.emplace_back("App" + std::to_string(i), 12 - i);
    const auto lines = looking_back::rhythm_drift_lines(r);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], QStringLiteral("  App0  \u00b7  12 drift events"));
}

TEST(RhythmPassGuard, OnePassAtATimeWhoeverAsks) {
    test::TempDir dir;
    RhythmStore store(dir.file("rhythm.json"));
    QSignalSpy spy(&store, &RhythmStore::pass_running_changed);
    {
        RhythmPass manual(&store);
        ASSERT_TRUE(manual.held());
        EXPECT_TRUE(store.pass_running());
        // The weekly job meanwhile gets nothing and ends nothing.
        RhythmPass weekly(&store);
        EXPECT_FALSE(weekly.held());
    }
    EXPECT_FALSE(store.pass_running());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_TRUE(RhythmPass(&store).held());
    EXPECT_FALSE(RhythmPass(nullptr).held());
}

}  // namespace
}  // namespace orvane::gui
