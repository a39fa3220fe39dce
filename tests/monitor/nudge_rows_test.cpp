#include "monitor/nudge_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prose.h"

namespace orvane::nudge_rows {
namespace {

using Rows = std::vector<Row>;

json with(json record, const json& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) record[it.key()] = it.value();
    return record;
}

const std::string kTitle70 = "Quarterly planning notes for the team offsite and the budget review ok";

TEST(NudgeRowsTest, PanelsForRecords) {
    static_assert(sizeof("Quarterly planning notes for the team offsite and the budget review ok") - 1 == 70);
    const json drift = sample_reason("mission_drift");
    const json limit = sample_reason("time_limit");
    struct Case {
        const char* name;
        json record;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"no record", json(), {{"why now", "I nudged you here."}}},
        {"not a mapping", json::array({1, 2}), {{"why now", "I nudged you here."}}},
        {"a reminder without a version",
         json{{"kind", "reminder"}, {"headline", "Stand up"}},
         {{"why now", "you scheduled this one."}}},
        {"a legacy record of another kind keeps its headline",
         json{{"v", 1}, {"kind", "focus"}, {"headline", "  Back to it  "}, {"mission", "m"}},
         {{"why now", "Back to it"}}},
        {"mission_drift sample",
         drift,
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"related?", "no."}}},
        {"blocked_app sample",
         sample_reason("blocked_app"),
         {{"mission", "finish the pricing page"},
          {"window", "Steam"},
          {"time", "about 6 minutes here today"},
          {"your rule", "you asked me to keep Steam closed."}}},
        {"time_limit sample",
         limit,
         {{"mission", "finish the pricing page"},
          {"window", "Discord"},
          {"time", "about 31 minutes here today"},
          {"your limit", "you set a check in at 5 minutes."}}},
        {"time_limit over the limit",
         with(limit, {{"state", "over_limit"}}),
         {{"mission", "finish the pricing page"},
          {"window", "Discord"},
          {"time", "about 31 minutes here today"},
          {"your limit", "you set a hard stop at 5 minutes."}}},
        {"time_limit without minutes",
         with(limit, {{"limit_minutes", "junk"}, {"state", "blocked_activity"}}),
         {{"mission", "finish the pricing page"},
          {"window", "Discord"},
          {"time", "about 31 minutes here today"},
          {"your limit", "you set a hard stop for this one."}}},
        {"contextual sample",
         sample_reason("contextual"),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"why now", "you just wrapped a solid focus block."}}},
        {"reminder sample",
         sample_reason("reminder"),
         {{"mission", "finish the pricing page"}, {"why now", "you scheduled this one."}}},
        {"a kind without a sample reads as the drift sample with its own last row",
         sample_reason("triggered"),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"why now", "you asked me to catch you here."}}},
        {"distracted at 0.74 is not a plain no",
         with(drift, {{"confidence", 0.74}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"related?", "it doesn't look like it."}}},
        {"confidence as text at 0.75, blocked for the task",
         with(drift, {{"confidence", " 0.75 "}, {"state", "BLOCKED_ACTIVITY"}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"related?", "no, and you blocked this one for this task."}}},
        {"a vision line at 89 s is on screen",
         with(drift, {{"doing", "watching a boss fight"}, {"cache_age_s", 89}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"on screen", "watching a boss fight"},
          {"related?", "no."}}},
        {"a vision line at 90 s gives way to the time",
         with(drift, {{"doing", "watching a boss fight"}, {"cache_age_s", 90}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "about 6 minutes here today"},
          {"related?", "no."}}},
        {"a vision line of unknown age is fresh; an unreadable age is not",
         with(drift, {{"doing", "reading"}, {"cache_age_s", nullptr}, {"seconds_today", 30}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"on screen", "reading"},
          {"related?", "no."}}},
        {"unreadable age",
         with(drift, {{"doing", "reading"}, {"cache_age_s", "soon"}, {"seconds_today", 30}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"time", "you just got here"},
          {"related?", "no."}}},
        {"the day row falls back to the task, then the list's state",
         with(drift, {{"mission", " "}, {"task_in_hand", "Email Ana"}, {"window_title", ""}, {"titles_hidden", true}}),
         {{"task", "Email Ana"},
          {"window", "hidden while window titles are off"},
          {"time", "about 6 minutes here today"},
          {"related?", "no."}}},
        {"an empty list, the application's name in place of a title",
         with(drift, {{"mission", ""}, {"list_state", "empty"}, {"window_title", nullptr}, {"app", "discord.exe"}}),
         {{"today", "nothing on your list yet"},
          {"window", "Discord"},
          {"time", "about 6 minutes here today"},
          {"related?", "no."}}},
        {"a finished list, nothing to name",
         json{{"v", 2}, {"kind", "mission_drift"}, {"list_state", "done"}},
         {{"today", "everything on your list is done"}, {"related?", "it doesn't look like it."}}},
        {"no list facts",
         json{{"v", "2"}, {"kind", "contextual"}, {"headline", "Time for a stretch"}},
         {{"mission", "nothing set for today"}, {"why now", "Time for a stretch"}}},
        {"a blocked_app record with four rows loses its mission row to the block row",
         with(sample_reason("blocked_app"), {{"block_row", {"Closing in", "2 minutes"}}}),
         {{"window", "Steam"},
          {"time", "about 6 minutes here today"},
          {"your rule", "you asked me to keep Steam closed."},
          {"closing in", "2 minutes"}}},
        {"a drift record with an on-screen row keeps mission, window and related?",
         with(drift, {{"doing", "watching"}, {"block_row", {"heads up", "closing soon"}}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"related?", "no."},
          {"heads up", "closing soon"}}},
        {"a drift record loses its time row first",
         with(drift, {{"block_row", {"heads up", "closing soon"}}}),
         {{"mission", "finish the pricing page"},
          {"window", "Every boss in one sitting, the full playthrough | YouTube"},
          {"related?", "no."},
          {"heads up", "closing soon"}}},
        {"a short record simply gains the block row; a damaged block row is ignored",
         with(sample_reason("reminder"), {{"block_row", {"Key", "value"}}}),
         {{"mission", "finish the pricing page"}, {"why now", "you scheduled this one."}, {"key", "value"}}},
        {"damaged block rows",
         with(sample_reason("reminder"), {{"block_row", {"key", " "}}}),
         {{"mission", "finish the pricing page"}, {"why now", "you scheduled this one."}}},
        {"damaged fields read as empty or 0",
         json{{"v", 2},
              {"kind", json::array({"x"})},
              {"mission", json::object()},
              {"seconds_today", "many"},
              {"app", 5},
              {"block_row", "nope"}},
         {{"mission", "{}"}, {"window", "5"}, {"time", "you just got here"}, {"why now", "I nudged you here."}}},
        {"a 70-character title is cut to 63 characters and the ellipsis",
         with(drift, {{"window_title", kTitle70}}),
         {{"mission", "finish the pricing page"},
          {"window", kTitle70.substr(0, 63) + "\u2026"},
          {"time", "about 6 minutes here today"},
          {"related?", "no."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_rows(c.record), c.rows);
        // The detailed rows carry the same compact values.
        const std::vector<ReasonRow> detailed = build_rows_detailed(c.record);
        ASSERT_EQ(detailed.size(), c.rows.size());
        for (std::size_t i = 0; i < detailed.size(); ++i) {
            EXPECT_EQ(detailed[i].key, c.rows[i].key);
            EXPECT_EQ(detailed[i].compact, c.rows[i].value);
            EXPECT_EQ(detailed[i].full.empty(), detailed[i].compact.empty());
        }
    }
}

TEST(NudgeRowsTest, DetailedRowsKeepTheWholeText) {
    std::string mission;
    for (int i = 0; i < 12; ++i) mission += (i ? " " : "") + std::string("ünïcode");  // 95 characters
    const std::string note(120, 'n');
    const json r = with(sample_reason("contextual"), {{"window_title", kTitle70}, {"mission", mission}, {"note", note}});
    const auto rows = build_rows_detailed(r);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].full, mission);
    EXPECT_EQ(char_count(rows[0].compact), 64u);
    EXPECT_EQ(rows[0].compact, cut_chars(mission, 63) + "\u2026");
    EXPECT_EQ(rows[1].full, kTitle70);
    EXPECT_EQ(rows[1].compact, kTitle70.substr(0, 63) + "\u2026");
    EXPECT_EQ(rows[3].full, note);
    EXPECT_EQ(rows[3].compact, std::string(95, 'n') + "\u2026");
    // A short row has equal values, so the card offers no expansion.
    EXPECT_EQ(rows[2].compact, rows[2].full);
}

TEST(NudgeRowsTest, ElideCountsCharacters) {
    struct Case {
        std::string text;
        int limit;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"short", 64, "short"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde\u2026"},
        {"abcd  efg", 7, "abcd\u2026"},         // trailing blanks go before the ellipsis
        {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},  // code points, not bytes
        {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
        {"anything long", 1, "anything long"},
        {"anything long", 0, "anything long"},
        {"anything long", -5, "anything long"},
        {"abc", 2, "a\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(elide(c.text, c.limit), c.out) << c.text << " @" << c.limit;
}

TEST(NudgeRowsTest, HumanMinutes) {
    struct Case {
        json seconds;
        const char* said;
    };
    const std::vector<Case> cases = {
        {-5, "under a minute"},
        {"junk", "under a minute"},
        {nullptr, "under a minute"},
        {59, "under a minute"},
        {60, "about a minute"},
        {119, "about a minute"},
        {120, "about 2 minutes"},
        {372, "about 6 minutes"},
        {"1840", "about 31 minutes"},
        {3570, "about 60 minutes"},
        {3600, "about 1 hour"},
        {3630, "about 1 hour and 1 minute"},
        {3690, "about 1 hour and 2 minutes"},
        {7170, "about 2 hours"},
        {7200 + 1800, "about 2 hours and 30 minutes"},
    };
    for (const Case& c : cases) EXPECT_EQ(human_minutes(c.seconds), c.said) << c.seconds.dump();
}

TEST(NudgeRowsTest, KindRules) {
    EXPECT_FALSE(allows_snooze(json{{"kind", "Mission_Drift"}}));
    EXPECT_FALSE(allows_snooze(json{{"kind", "time_limit"}}));
    EXPECT_FALSE(allows_snooze(json{{"kind", "blocked_app"}}));
    EXPECT_TRUE(allows_snooze(json{{"kind", "reminder"}}));
    EXPECT_TRUE(allows_snooze(json::object()));
    EXPECT_TRUE(allows_snooze(json("garbage")));
    EXPECT_TRUE(offers_amnesty(json{{"kind", "mission_drift"}}));
    EXPECT_FALSE(offers_amnesty(json{{"kind", "mission_drift"}}, " BLOCK "));
    EXPECT_FALSE(offers_amnesty(json{{"kind", "blocked_app"}}));
    EXPECT_EQ(amnesty_target(json{{"pattern", " Steam "}, {"app", "steam.exe"}}), "steam");
    EXPECT_EQ(amnesty_target(json{{"pattern", nullptr}, {"app", "Code.exe"}}), "code.exe");
    EXPECT_EQ(amnesty_target(json()), "");
    EXPECT_EQ(amnesty_label(json{{"pattern", "steam"}}), "Steam");
    EXPECT_EQ(kind_of(json{{"kind", " Time_Limit "}}), "time_limit");
    EXPECT_EQ(friendly_app(""), "");
    EXPECT_TRUE(is_legacy(json{{"v", "two"}}));
    EXPECT_FALSE(is_legacy(json{{"v", 2.0}}));

    // The card's reasoning answers from these rules.
    MeasuredReasoning reasoning;
    EXPECT_FALSE(reasoning.allows_snooze("mission_drift"));
    EXPECT_TRUE(reasoning.allows_snooze(""));
    EXPECT_EQ(reasoning.rows(sample_reason("time_limit")).size(), 4u);
    EXPECT_NE(dynamic_cast<MeasuredReasoning*>(&nudge_reasoning()), nullptr);
}

}  // namespace
}  // namespace orvane::nudge_rows
