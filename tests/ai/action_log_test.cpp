#include "ai/action_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <thread>

#include "core/clock.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

class ActionLogTest : public ::testing::Test {
protected:
    ActionLogTest() : scoped_(clk_) { clk_.set(1736326800.0); }

    std::string read(const std::string& name) { return test::read_bytes(dir_.file(name)).toStdString(); }
    bool exists(const std::string& name) { return QFile::exists(QString::fromStdString(dir_.file(name))); }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
};

TEST_F(ActionLogTest, FileFormIndentedPlainUtf8) {
    {
        AIActionLog log(dir_.file("data/ai_actions.json"));
        log.log(" add_blocked_app ", "  Café is blocked.  ", "chat",
                json::array({{{"action", "remove_blocked_app"}, {"value", "café"}}}));
        log.flush();
    }
    const json doc = json::parse(read("data/ai_actions.json"));
    ASSERT_EQ(doc["actions"].size(), 1u);
    const json& e = doc["actions"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : e.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "ts", "action", "summary", "source", "undo"}));
    EXPECT_EQ(e["action"], "add_blocked_app");
    EXPECT_EQ(e["summary"], "Café is blocked.");
    EXPECT_EQ(e["ts"], 1736326800.0);
    EXPECT_EQ(e["id"].get<std::string>().size(), 36u);
    const std::string expected = "{\n  \"actions\": [\n    {\n      \"id\": " + e["id"].dump() +
                                 ",\n      \"ts\": 1736326800.0,\n      \"action\": \"add_blocked_app\",\n"
                                 "      \"summary\": \"Café is blocked.\",\n      \"source\": \"chat\",\n"
                                 "      \"undo\": [\n        {\n          \"action\": \"remove_blocked_app\",\n"
                                 "          \"value\": \"café\"\n        }\n      ]\n    }\n  ]\n}";
    EXPECT_EQ(read("data/ai_actions.json"), expected);

    {
        ProposalFeedbackStore feedback(dir_.file("data/proposal_feedback.json"));
        feedback.record("set_theme", "applied");
        feedback.flush();
    }
    EXPECT_EQ(read("data/proposal_feedback.json"),
              "{\n  \"actions\": {\n    \"set_theme\": {\n      \"applied\": 1,\n      \"dismissed\": 0\n    }\n  }\n}");
}

// An entry whose Undo ran keeps that mark on disk, so a later opening of
// the activity window never offers it again; other entries stay as written.
TEST_F(ActionLogTest, UndoneMarkIsStoredAndReloaded) {
    std::string first_id;
    {
        AIActionLog log(dir_.file("ai_actions.json"));
        log.log("add_task", "Added task: Write report", "chat", json::array({{{"action", "remove_task"}}}));
        log.log("set_setting", "Dark theme is on.");
        first_id = log.recent(2)[1]["id"].get<std::string>();
        EXPECT_FALSE(log.mark_undone("no-such-id"));
        EXPECT_FALSE(log.mark_undone(""));
        EXPECT_TRUE(log.mark_undone(first_id));
        EXPECT_TRUE(log.mark_undone(first_id));  // a second mark changes nothing
        log.flush();
    }
    const json doc = json::parse(read("ai_actions.json"));
    EXPECT_EQ(doc["actions"][0]["undone"], true);
    EXPECT_FALSE(doc["actions"][1].contains("undone"));
    AIActionLog again(dir_.file("ai_actions.json"));
    const auto entries = again.recent(2);
    EXPECT_EQ(entries[1]["id"], first_id);
    EXPECT_EQ(entries[1].value("undone", false), true);
    EXPECT_FALSE(entries[0].contains("undone"));
}

TEST_F(ActionLogTest, SummariesCapAndLoading) {
    AIActionLog log(dir_.file("ai_actions.json"));
    log.log("set_setting", "   ");
    EXPECT_EQ(log.count(), 0u);
    log.log("set_setting", std::string(250, 'x'));
    EXPECT_EQ(log.recent(1)[0]["summary"].get<std::string>().size(), 200u);
    // Characters, not bytes: a 250-letter summary in a two-byte script keeps 200 letters.
    std::string accents;
    for (int i = 0; i < 250; ++i) accents += "é";
    log.log("set_setting", accents);
    EXPECT_EQ(QString::fromStdString(log.recent(1)[0]["summary"].get<std::string>()).size(), 200);

    log.clear();
    for (int i = 1; i <= 301; ++i) log.log("add_task", "Task " + std::to_string(i), "planning");
    EXPECT_EQ(log.count(), 300u);
    const auto newest = log.recent(5);
    ASSERT_EQ(newest.size(), 5u);
    EXPECT_EQ(newest[0]["summary"], "Task 301");
    EXPECT_EQ(newest[4]["summary"], "Task 297");
    EXPECT_EQ(log.recent(1000).back()["summary"], "Task 2");
    EXPECT_EQ(log.recent(0).size(), 0u);
}

TEST_F(ActionLogTest, LenientLoadingGivesMissingIds) {
    test::write_bytes(dir_.file("ai_actions.json"),
                      R"({"actions": [{"action": "log_win", "summary": "Won", "extra": 1},
                                      {"id": "", "summary": "Again", "undo": "no"}, 7,
                                      {"id": "keep-me", "ts": 5, "source": "dev"}]})");
    AIActionLog log(dir_.file("ai_actions.json"));
    const auto all = log.recent(10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["id"], "keep-me");
    EXPECT_EQ(all[0]["ts"], 5);
    EXPECT_EQ(all[0]["source"], "dev");
    EXPECT_EQ(all[1]["undo"], json::array());
    EXPECT_EQ(all[1]["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(all[2]["id"].get<std::string>().size(), 36u);
    EXPECT_NE(all[1]["id"], all[2]["id"]);
    EXPECT_FALSE(all[2].contains("extra"));
    EXPECT_EQ(all[2]["source"], "chat");
}

TEST_F(ActionLogTest, AnUnparseableFileIsSetAsideNeverOverwritten) {
    for (const char* name : {"ai_actions.json", "proposal_feedback.json"}) {
        test::write_bytes(dir_.file(name), "{\"actions\": [ broken");
    }
    AIActionLog log(dir_.file("ai_actions.json"));
    ProposalFeedbackStore feedback(dir_.file("proposal_feedback.json"));
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(feedback.stats(), json::object());
    log.log("add_task", "Added");
    feedback.record("add_task", "applied");
    log.flush();
    feedback.flush();
    for (const char* name : {"ai_actions.json", "proposal_feedback.json"}) {
        EXPECT_EQ(read(std::string(name) + ".bad"), "{\"actions\": [ broken") << name;
        EXPECT_TRUE(json::parse(read(name)).is_object()) << name;
    }
}

TEST_F(ActionLogTest, CountsOncePerActionAndTheHint) {
    ProposalFeedbackStore feedback(dir_.file("proposal_feedback.json"));
    feedback.record_changes(json::array({{{"action", "add_task"}}, {{"action", "add_task"}}, "x",
                                         {{"action", " set_setting "}}, {{"action", "add_task"}}, {{"action", ""}}}),
                            "applied");
    feedback.record("add_task", "ignored");
    feedback.record("  ", "applied");
    EXPECT_EQ(feedback.stats(), json({{"add_task", {{"applied", 1}, {"dismissed", 0}}},
                                      {"set_setting", {{"applied", 1}, {"dismissed", 0}}}}));

    struct Case {
        const char* action;
        int applied, dismissed;
    };
    // 2 of 3 taken; 1 and 1 too few answers; 3 of 5 is exactly the lean;
    // 1 of 4 passed on; 2 of 4 neither; set_theme has no phrase of its own.
    const Case cases[] = {{"add_task", 1, 1},  {"log_win", 1, 1},           {"set_reminder", 3, 2},
                          {"pause_monitoring", 1, 3}, {"start_cowork", 2, 2}, {"set_theme", 0, 3}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.applied; ++i) feedback.record(c.action, "applied");
        for (int i = 0; i < c.dismissed; ++i) feedback.record(c.action, "dismissed");
    }
    EXPECT_EQ(feedback.prefs_hint(),
              "This user usually takes your offers of adding a task, setting a reminder; usually passes on pausing "
              "nudges, set theme.");
    EXPECT_EQ(feedback.prefs_hint(100), "");
    EXPECT_EQ(action_phrase("hold_block"), "holding off on a block for a while");

    feedback.flush();
    ProposalFeedbackStore again(dir_.file("proposal_feedback.json"));
    EXPECT_EQ(again.stats(), feedback.stats());
}

TEST_F(ActionLogTest, CountersReadOnlyFromMappings) {
    test::write_bytes(dir_.file("proposal_feedback.json"),
                      R"({"actions": {"add_task": {"applied": "4", "dismissed": 1.9}, "set_setting": 3,
                                      "log_win": {}}})");
    ProposalFeedbackStore feedback(dir_.file("proposal_feedback.json"));
    EXPECT_EQ(feedback.stats(), json({{"add_task", {{"applied", 4}, {"dismissed", 1}}},
                                      {"log_win", {{"applied", 0}, {"dismissed", 0}}}}));
    test::write_bytes(dir_.file("other.json"), R"({"actions": []})");
    EXPECT_EQ(ProposalFeedbackStore(dir_.file("other.json")).stats(), json::object());
}

TEST_F(ActionLogTest, SafeFromAnyThread) {
    AIActionLog log(dir_.file("ai_actions.json"));
    ProposalFeedbackStore feedback(dir_.file("proposal_feedback.json"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                log.log("add_task", "T" + std::to_string(t) + "-" + std::to_string(i));
                feedback.record("add_task", i % 2 ? "applied" : "dismissed");
                (void)log.recent(3);
                (void)feedback.prefs_hint();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(log.count(), 300u);
    EXPECT_EQ(feedback.stats()["add_task"], json({{"applied", 200}, {"dismissed", 200}}));
    log.flush();
    EXPECT_EQ(json::parse(read("ai_actions.json"))["actions"].size(), 300u);
}

}  // namespace
}  // namespace orvane::ai
