#include <gtest/gtest.h>

#include "data/task_in_hand.h"
#include "data/task_match.h"

namespace orvane {

namespace {
std::vector<Task> list_of(std::vector<std::pair<std::string, std::string>> rows) {
    std::vector<Task> out;
    for (auto& [title, status] : rows) {
        Task t;
        t.id = title;
        t.title = title;
        t.status = status;
        out.push_back(t);
    }
    return out;
}
std::vector<std::string> statuses(const std::vector<Task>& ts) {
    std::vector<std::string> out;
    for (auto& t : ts) out.push_back(t.status);
    return out;
}
std::vector<std::string> in_hand_titles(const std::vector<Task>& ts) {
    std::vector<std::string> out;
    for (auto& t : ts) out.push_back(t.title);
    return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(TaskInHand, SettleMarksFirstOpenTask) {
    auto ts = list_of({{"a", "completed"}, {"b", "pending"}, {"c", "pending"}});
    EXPECT_EQ(now_task(ts)->title, "b");
    EXPECT_TRUE(settle_now(ts));
    EXPECT_EQ(statuses(ts), (V{"completed", "active", "pending"}));
    EXPECT_FALSE(settle_now(ts));

    // A marked task wins until the list is settled.
    auto mid = list_of({{"a", "pending"}, {"b", "active"}});
    EXPECT_EQ(now_task(mid)->title, "b");
    EXPECT_EQ(now_index(mid), 1);
    settle_now(mid);
    EXPECT_EQ(statuses(mid), (V{"active", "pending"}));

    // Missing status reads as open "pending"; the json form settles too.
    json dict = json::array({json{{"title", "x"}, {"status", "done"}}, json{{"title", "y"}}});
    EXPECT_EQ(now_index(dict), 1);
    EXPECT_TRUE(settle_now(dict));
    EXPECT_EQ(dict[1]["status"], "active");
    EXPECT_EQ(in_hand_title(json{{"tasks", dict}}), "y");
}

TEST(TaskInHand, NothingOpen) {
    auto ts = list_of({{"a", "completed"}, {"b", "skipped"}});
    EXPECT_FALSE(now_task(ts));
    EXPECT_TRUE(up_next(ts).empty());
    EXPECT_EQ(now_index(ts), -1);
    EXPECT_EQ(in_hand_title(ts), "");
    EXPECT_TRUE(prompt_lines(ts).empty());
    EXPECT_TRUE(now_task(json(nullptr)).is_null());
}

TEST(TaskInHand, UpNextAndPromptLines) {
    auto ts = list_of({{"a", "active"}, {"b", "pending"}, {"c", "done"}, {"d", "pending"}, {"e", "pending"}});
    EXPECT_EQ(in_hand_titles(up_next(ts)), (V{"b", "d", "e"}));
    EXPECT_TRUE(up_next(ts, 0).empty());
    EXPECT_TRUE(up_next(ts, -3).empty());
    EXPECT_EQ(in_hand_titles(up_next(ts, 2)), (V{"b", "d"}));
    EXPECT_EQ(prompt_lines(ts), (V{"Task in hand right now: a", "Up next, in their order: b; d"}));
    EXPECT_EQ(prompt_lines(list_of({{"only", "pending"}})), (V{"Task in hand right now: only"}));
}

TEST(TaskInHand, StartTask) {
    auto ts = list_of({{"a", "done"}, {"b", "completed"}, {"c", "active"}, {"d", "pending"}});
    auto moved = start_task(ts, "d");
    EXPECT_EQ(in_hand_titles(moved), (V{"a", "b", "d", "c"}));
    EXPECT_EQ(statuses(moved), (V{"done", "completed", "active", "pending"}));
    EXPECT_EQ(in_hand_titles(start_task(ts, "a")), in_hand_titles(ts));
    EXPECT_EQ(statuses(start_task(ts, "nope")), statuses(ts));
}

TEST(TaskMatch, Words) {
    EXPECT_EQ(words("Fix the Login-Page, NOW!"), (V{"fix", "the", "login", "page", "now"}));
    EXPECT_EQ(words("threads"), words("thread"));
    EXPECT_EQ(words("class"), (V{"class"}));
    EXPECT_EQ(words("bus"), (V{"bus"}));
    EXPECT_EQ(words("caf\xC3\xA9s"), (V{"caf", "s"}));
}

TEST(TaskMatch, PhrasesAndTitles) {
    EXPECT_TRUE(is_vague("remove all the tasks please"));
    EXPECT_TRUE(is_vague("do it x yz"));
    EXPECT_FALSE(matches("the tasks", "the tasks"));
    EXPECT_TRUE(matches("invoice email", "Email the invoices to Sam"));
    EXPECT_TRUE(matches("remove tasks that say email invoice", "Email the invoices to Sam"));
    EXPECT_FALSE(matches("invoice email", "Email Sam"));
    const json items = json::array({json{{"title", "Email Sam"}}, json{{"title", "Call Sam"}}, json{{"name", "x"}}});
    EXPECT_EQ(matching("sam email", items), json::array({items[0]}));
}

TEST(TaskMatch, DescribeClearAndCount) {
    EXPECT_EQ(count_phrase(1), "1 task");
    EXPECT_EQ(count_phrase(0), "0 tasks");
    EXPECT_EQ(describe_clear(json{{"action", "let_go_tasks"}, {"match", "write   report"}}),
              "Let go of 0 tasks from earlier days that say \"write report\"");
    EXPECT_EQ(describe_clear(json{{"action", "remove_tasks"}, {"value", "gym"}}),
              "Remove 0 tasks that say \"gym\" from today's list");
}

}  // namespace orvane
