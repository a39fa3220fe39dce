// The chat's pure pieces: the partial reply read from a growing answer, the
// change decoder, the completed-action test and the user block.
#include "ai/chat_request.h"

#include <gtest/gtest.h>

using orvane::json;
using namespace orvane::ai;

namespace {

TEST(PartialReply, ReadsTheReplySoFar) {
    struct Case {
        const char* buffer;
        std::string want;
    } cases[] = {
        {"", ""},
        {"{\"rep", ""},
        {"{\"reply\":", ""},
        {"{\"reply\": \"", ""},
        {"{\"reply\": \"Hel", "Hel"},
        {"{ \"reply\" :\n \"Hello\", \"changes\": [\"{\\\"action\\\"", "Hello"},
        {"{\"reply\": \"say \\\"hi\\\" now", "say \"hi\" now"},
        {"{\"reply\": \"a\\\\b\\/c", "a\\b/c"},
        {"{\"reply\": \"one\\ntwo\\tthree\\r", "one\ntwo\tthree\r"},
        {"{\"reply\": \"caf\\u00e9!", "caf\u00e9!"},
        {"{\"reply\": \"smile \\ud83d\\ude00 ok", "smile \U0001F600 ok"},
        // Cut inside an escape: the escape waits for the rest.
        {"{\"reply\": \"ab\\", "ab"},
        {"{\"reply\": \"caf\\u00", "caf"},
        {"{\"reply\": \"x\\ud83d\\ude", "x"},
        // Cut inside a character's bytes.
        {"{\"reply\": \"caf\xc3", "caf"},
        // Any other escaped character is itself.
        {"{\"reply\": \"\\q", "q"},
        // The key as a value elsewhere does not start the reply.
        {"{\"note\": \"reply\", \"reply\": \"real\"}", "real"},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_partial_reply(c.buffer), c.want) << c.buffer;
}

TEST(ChatChanges, DecodesTextsAndRecordsInOrder) {
    int dropped = -1;
    const json got = decode_chat_changes(
        json::array({"{\"action\": \"add_task\", \"title\": \"A\"}", json{{"action", "pause"}}, "not json {",
                     "[1, 2]", 7, " {\"action\": \"block_app\", \"app\": \"steam\"} "}),
        &dropped);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["title"], "A");
    EXPECT_EQ(got[1]["action"], "pause");
    EXPECT_EQ(got[2]["app"], "steam");
    EXPECT_EQ(dropped, 3);
    EXPECT_TRUE(decode_chat_changes(json(), &dropped).empty());
    EXPECT_EQ(dropped, 0);
}

TEST(ClaimTest, TheRulesAndTheExamples) {
    struct Case {
        const char* reply;
        bool claims;
    } cases[] = {
        // The examples.
        {"Done - it's blocked now.", true},
        {"Want me to block it?", false},
        {"I'll block it if you want.", false},
        {"I'll block it.", true},
        {"Okay, I'll go quiet for an hour.", true},
        {"Blocking it now.", true},
        {"Added.", true},
        // 1: the phrases.
        {"Consider it done!", true},
        {"You\u2019re all set for tomorrow.", true},
        // 2: a lead and a verb.
        {"I've turned off the nudges for an hour.", true},
        {"I went ahead and scheduled it.", true},
        {"I just cleared the list.", true},
        // 3: the one word.
        {"Applied!!", true},
        // 4: starts with the word.
        {"Blocked steam until five.", true},
        // 5: done and a mark.
        {"Done: the list is shorter.", true},
        // 6: logged, marked, noted.
        {"Noted.", true},
        // 7: logged or marked and more.
        {"Logged, nice work.", true},
        {"Marked the first task.", true},
        // 8: I'm and a gerund.
        {"Right, I'm muting them.", true},
        // 9: a gerund first, with now.
        {"Pausing the timer now.", true},
        {"Pausing is fine whenever.", false},
        // 10: an acknowledgment and a promise.
        {"Sure, adding the task.", true},
        {"Sure, that sounds nice.", false},
        // 11: will do, on it.
        {"Will do!", true},
        {"On it.", true},
        // 12: a promise, unless it is conditional.
        {"Then I will remind you at three.", true},
        {"Once you say so, I'll set the timer.", false},
        {"I'll add it once you confirm.", false},
        {"I'll think about what helps.", false},
        // No claim at all.
        {"", false},
        {"That sounds like a long day.  What comes first?", false},
        {"Did I add it?", false},
        {"You could add a break at noon.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(claims_completed_action(c.reply), c.claims) << c.reply;
}

TEST(UserBlock, LinesInOrderAndTheFallbacks) {
    ChatInputs in;
    EXPECT_EQ(chat_user_block(in, ""), "No profile yet - just be supportive and friendly.");
    EXPECT_EQ(chat_user_block(in, "Finish the thesis"), "The user's goals:\nFinish the thesis");
    // A profile of empty fields counts as none.
    in.profile = json{{"long_term_goals", ""}, {"common_distractions", json::array()}};
    EXPECT_EQ(chat_user_block(in, ""), "No profile yet - just be supportive and friendly.");

    in.profile = json{{"long_term_goals", "Write a novel"}, {"common_distractions", json::array({"news", "chess"})}};
    in.memory = json::array({json{{"content", "Likes mornings"}},
                             json{{"content", "Guessed"}, {"confidence", "inferred"}},
                             json{{"content", "Old"}, {"status", "archived"}},
                             json{{"content", "  "}}});
    json tasks = json::array();
    tasks.push_back({{"title", "Outline"}, {"status", "done"}});
    tasks.push_back({{"title", "Chapter one"}, {"status", "active"}});
    tasks.push_back({{"title", "Skip me"}, {"status", "skipped"}});
    tasks.push_back({{"title", "Edit"}, {"status", "pending"}});
    in.today_mission = json{{"main_goal", "Draft chapter one"}, {"why", "Deadline Friday"}, {"energy_level", 3},
                            {"tasks", tasks}, {"status", "active"}};
    in.today_stats = json{{"focused_minutes", 42.7},
                          {"nudges_sent", 2},
                          {"top_distractions", json::array({json{{"app", "Chess"}, {"off_task", 4}}, json{{"app", ""}}})},
                          {"recurring_distractions",
                           json::array({json{{"app", "News"}, {"days", 3}}, json{{"app", "Mail"}, {"days", 1}}})},
                          {"roadmap", "Publish in spring"}};
    in.recent_activity = json::array({json{{"app_name", "Word"}, {"classification", "on_task"}, {"notes", "drafting"}}});
    const std::string block = chat_user_block(in, "ignored when there are lines");
    const std::string want =
        "About this user:\n"
        "  Long-term goals: Write a novel\n"
        "  Common distractions: news, chess\n"
        "  Things you've learned about this user (use only when genuinely relevant - don't reference them every "
        "message):\n"
        "    - Likes mornings\n"
        "  Today's mission: Draft chapter one\n"
        "  Why they said it matters today: Deadline Friday\n"
        "  \u2191 When the user drifts, reference THIS reason, not the abstract task.\n"
        "  Energy today (self-rated): 3/10 (low)\n"
        "  \u2191 Drained - soften tone, make smaller asks, give permission to call it early.\n"
        "  Today's tasks, in their order:\n"
        "    [x] Outline\n"
        "    [ ] Chapter one\n"
        "    [-] Skip me\n"
        "    [ ] Edit\n"
        "  Task in hand right now: Chapter one\n"
        "  Up next, in their order: Edit\n"
        "  \u2191 They take the list one task at a time, in this order. Help with the task in hand first; never rush "
        "them through the rest.\n"
        "  Today so far: 42m focused, 0m distracted, 2 nudges sent, 0 task(s) completed\n"
        "  Recent activity (most recent last):\n"
        "    - Word [on task] - drafting\n"
        "  Where they've drifted today (most off-task first; relative counts, not minutes): Chess (\u00d74)\n";
    EXPECT_EQ(block.substr(0, want.size()), want);
    EXPECT_NE(block.find("\n  Recurring pattern - keeps pulling them off-task across multiple recent days: News (3 of "
                         "the last 7 days)\n"),
              std::string::npos);
    EXPECT_EQ(block.find("Mail"), std::string::npos);
    EXPECT_NE(block.find("\n  Their goals: Publish in spring\n  \u2192 Connect new asks"), std::string::npos);
}

TEST(UserBlock, EnergyWords) {
    struct Case {
        json level;
        const char* word;
        const char* sub;  // "" when none
    } cases[] = {{1, "drained", "Drained"}, {3, "low", "Drained"}, {4, "low", ""},     {5, "steady", ""},
                 {7, "strong", "Strong"},   {9, "on fire", "Strong"}, {"8", "strong", "Strong"}};
    for (const auto& c : cases) {
        ChatInputs in;
        in.today_mission = json{{"energy_level", c.level}};
        const std::string block = chat_user_block(in, "");
        const std::string n = c.level.is_string() ? c.level.get<std::string>() : c.level.dump();
        EXPECT_NE(block.find("Energy today (self-rated): " + n + "/10 (" + c.word + ")"), std::string::npos) << block;
        EXPECT_EQ(block.find("\u2191 Drained") != std::string::npos, std::string(c.sub) == "Drained") << block;
        EXPECT_EQ(block.find("\u2191 Strong - brisker pacing is welcome.") != std::string::npos,
                  std::string(c.sub) == "Strong")
            << block;
    }
    ChatInputs none;
    none.today_mission = json{{"energy_level", "tired"}, {"no_goal_day", true}};
    const std::string block = chat_user_block(none, "");
    EXPECT_EQ(block.find("Energy"), std::string::npos);
    EXPECT_NE(block.find("Today's mission: none set (a mission is optional)"), std::string::npos);
}

TEST(ReferringBack, TheWordsThatAddEarlierScreens) {
    for (const char* m : {"Where I left off?", "what was I doing earlier", "Back to that page"})
        EXPECT_TRUE(refers_back(m)) << m;
    for (const char* m : {"what's on my screen", "explain this error"}) EXPECT_FALSE(refers_back(m)) << m;
}

}  // namespace
