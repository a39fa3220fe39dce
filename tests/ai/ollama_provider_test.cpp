#include "ai/local/ollama_provider.h"

#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "fakes/fake_ollama_server.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

using test::FakeOllamaServer;

class OllamaTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.set({"settings", "local_ai_enabled"}, true);
        config.set({"settings", "local_ai_backend"}, "ollama");
        config.set({"settings", "local_ai_endpoint"}, server.base_url());
        config.set({"settings", "local_model_name"}, "llama3.2:3b");
        provider.set_clock([this] { return now; });
        provider.set_screenshot_source([this] {
            ++captures;
            screen::Screenshot s;
            s.jpeg_base64 = "SCREEN";
            s.hidden = hidden;
            return s;
        });
    }
    json last_chat() const {
        const auto all = server.requests();
        for (auto r = all.rbegin(); r != all.rend(); ++r)
            if (r->path.find("/api/chat") != std::string::npos) return r->json_body();
        return nullptr;
    }

    FakeOllamaServer server;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    OllamaProvider provider{config};
    double now = 1000.0;
    int captures = 0;
    int hidden = 0;
};

TEST_F(OllamaTest, AddressesModelsAndTheProgramsOwnAgent) {
    // Trailing slashes are dropped; an empty setting is the default address.
    FakeOllamaServer nested("/ollama");
    for (const std::string& e : {nested.base_url() + "/", nested.base_url() + "///"}) {
        config.set({"settings", "local_ai_endpoint"}, "  " + e + "  ");
        EXPECT_EQ(provider.endpoint(), nested.base_url());
        provider.invalidate_cache();
        EXPECT_TRUE(provider.is_available()) << e;
        EXPECT_EQ(provider.chat(json::array({json{{"role", "user"}, {"content", "hi"}}}), json::object())->at("reply"),
                  "ok");
    }
    EXPECT_EQ(nested.count("/ollama/api/tags"), 2);
    EXPECT_EQ(nested.count("/ollama/api/chat"), 2);
    EXPECT_EQ(nested.bad_agents(), 0);
    config.set({"settings", "local_ai_endpoint"}, "   ");
    EXPECT_EQ(provider.endpoint(), "http://localhost:11434");

    // No model: not available, and nothing is asked of the server.
    config.set({"settings", "local_ai_endpoint"}, server.base_url());
    config.set({"settings", "local_model_name"}, " ");
    provider.invalidate_cache();
    EXPECT_FALSE(provider.is_available());
    EXPECT_FALSE(provider.generate_nudge(json::object()));
    EXPECT_TRUE(server.requests().empty());
    // The status still lists the server's models.
    const json s = provider.status();
    EXPECT_EQ(s["reachable"], true);
    EXPECT_EQ(s["models"], json::array({"llama3.2:3b"}));
    EXPECT_TRUE(s["selected_model"].is_null());
    EXPECT_TRUE(s["error"].is_null());
    EXPECT_EQ(provider.quick_test(), std::make_pair(false, std::string("Pick a model first.")));

    config.set({"settings", "local_ai_enabled"}, false);
    server.clear();
    EXPECT_EQ(provider.status()["error"], "Local AI is disabled in Settings.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OllamaTest, AvailabilityIsCachedForFiveSeconds) {
    EXPECT_TRUE(provider.is_available());
    now += 4.9;
    EXPECT_TRUE(provider.is_available());
    EXPECT_EQ(server.count("/api/tags"), 1);
    now += 0.2;
    EXPECT_TRUE(provider.is_available());
    EXPECT_EQ(server.count("/api/tags"), 2);
    provider.invalidate_cache();
    server.set_tags(204, json());
    EXPECT_FALSE(provider.is_available());
    EXPECT_EQ(provider.last_error(), "HTTP 204");
    EXPECT_EQ(config.setting("local_ai_last_error"), "HTTP 204");
    server.set_tags(500, json());
    EXPECT_EQ(provider.quick_test(), std::make_pair(false, std::string("connection refused (Internal Server Error)")));

    // A server that is gone: the refusal and its reason.
    config.set({"settings", "local_ai_endpoint"}, "http://127.0.0.1:1");
    provider.invalidate_cache();
    EXPECT_FALSE(provider.is_available());
    EXPECT_EQ(provider.last_error().rfind("connection refused (", 0), 0u) << provider.last_error();
}

TEST_F(OllamaTest, UnnamedTagsAreLeftOutOfTheList) {
    server.set_tags(200, json{{"models", json::array({json{{"name", "a:1"}}, json{{"model", "no-name"}},
                                                      json{{"name", ""}}, json("text"), json{{"name", "b:2"}}})}});
    EXPECT_EQ(provider.list_models(), (std::vector<std::string>{"a:1", "b:2"}));
    server.set_tags(200, json{{"other", 1}});
    EXPECT_TRUE(provider.list_models().empty());
    EXPECT_FALSE(provider.last_error().empty());
}

TEST_F(OllamaTest, ChatSendsTheLastTwelveWithPicturesOnTheLastUserMessage) {
    json history = json::array();
    for (int i = 0; i < 20; ++i)
        history.push_back(json{{"role", i % 2 ? "assistant" : "user"}, {"content", "m" + std::to_string(i)}});
    history.push_back(json{{"role", "user"},
                           {"content", json::array({json{{"type", "text"}, {"text", " look"}},
                                                    json{{"type", "text"}, {"text", "here"}}})}});
    hidden = 2;
    server.set_chat_reply("  Sure.  ");
    const auto reply = provider.chat(history, json::object(), json{{"today_mission", {{"main_goal", "Ship it"}}}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (json{{"reply", "Sure."}, {"changes", json::array()}}));
    const json body = last_chat();
    EXPECT_EQ(body["model"], "llama3.2:3b");
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["options"], (json{{"num_predict", 500}, {"temperature", 0.6}}));
    const json& m = body["messages"];
    ASSERT_EQ(m.size(), 13u);
    EXPECT_EQ(m[0]["role"], "system");
    EXPECT_NE(m[0]["content"].get<std::string>().find("Be direct and helpful. Don't be preachy."), std::string::npos);
    EXPECT_NE(m[0]["content"].get<std::string>().find("\n  Today's mission: Ship it"), std::string::npos);
    EXPECT_EQ(m[1]["content"], "m9");
    EXPECT_EQ(m[12]["images"], json::array({"SCREEN"}));
    EXPECT_EQ(m[12]["content"], std::string(screen::HIDDEN_WINDOWS_CHAT_NOTE) + "\n\nlook here");

    // A last user message that already carries a picture gets no other.
    history.back()["content"].push_back(
        json{{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", "MINE"}}}});
    ASSERT_TRUE(provider.chat(history, json::object()));
    EXPECT_EQ(last_chat()["messages"][12]["images"], json::array({"MINE"}));
    EXPECT_EQ(captures, 2) << "the capture is still taken first";

    // An address that is not the loopback host never gets the screen (0.0.0.0
    // still reaches the fake on this machine).
    const int before = captures;
    config.set({"settings", "local_ai_endpoint"}, "http://0.0.0.0:" + std::to_string(server.port()));
    ASSERT_TRUE(provider.chat(history, json::object()));
    EXPECT_EQ(captures, before);
    EXPECT_FALSE(last_chat()["messages"][12].contains("images") && last_chat()["messages"][12]["images"].size() > 1);
    history.back()["content"] = "plain";
    ASSERT_TRUE(provider.chat(history, json::object()));
    EXPECT_FALSE(last_chat()["messages"][12].contains("images"));
}

TEST_F(OllamaTest, NudgeAndClassificationPrompts) {
    server.set_chat_reply("Back to it.");
    ASSERT_TRUE(provider.generate_nudge(json{{"app", "firefox.exe"}, {"window_title", "News"}, {"no_goal_day", true}},
                                        "warn", "  ", "firm"));
    std::string prompt = last_chat()["messages"][0]["content"];
    EXPECT_NE(prompt.find("never name a goal"), std::string::npos);
    EXPECT_EQ(prompt.find("mission was"), std::string::npos);
    EXPECT_EQ(prompt.find("their work"), std::string::npos);
    EXPECT_NE(prompt.find(" Tone: firm. "), std::string::npos);
    EXPECT_EQ(last_chat()["options"], (json{{"num_predict", 120}, {"temperature", 0.5}}));

    ASSERT_TRUE(provider.generate_nudge(json{{"app", "x"}, {"task_in_hand", "Draft"}}, "warn", "", "gentle"));
    prompt = last_chat()["messages"][0]["content"];
    EXPECT_NE(prompt.find("mission was: 'their work'. The task in hand right now is: 'Draft'."), std::string::npos);

    server.set_chat_reply(R"({"state":"on_task","completed_tasks":["a",3]})");
    const auto v = provider.classify_activity(
        json{{"app", "code"}, {"window_title", "main.cpp"}},
        json{{"main_goal", ""}, {"tasks", json::array({json{{"title", "Write"}, {"status", "in_progress"}}})}});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->state, "on_task");
    EXPECT_EQ(v->confidence, 0.5);
    EXPECT_EQ(v->completed_tasks, std::vector<std::string>{"a"});
    prompt = last_chat()["messages"][0]["content"];
    EXPECT_NE(prompt.find("Mission: (none set)\nTasks: Write\n"), std::string::npos);
    server.set_chat_reply("not json");
    EXPECT_FALSE(provider.classify_activity(json::object(), nullptr));
}

}  // namespace
}  // namespace orvane::ai
