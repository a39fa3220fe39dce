#include "ai/local/llamacpp_provider.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <set>
#include <thread>

#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "oslayer/dynamic_library.h"

namespace orvane::ai {
namespace {

namespace fs = std::filesystem;
using local::LoadParams;

// An engine the test scripts: every load and completion recorded, loads of
// named paths failing, a scripted answer.
class FakeEngine : public local::LlmEngine {
public:
    std::string missing;
    std::set<std::string> failing;  // file names whose load fails
    std::vector<LoadParams> loads;
    std::vector<json> sent;
    std::vector<std::string> sent_to;  // the GGUF file each completion ran on
    int open = 0, closes = 0;
    json answer = json{{"choices", json::array({json{{"message", {{"content", " fine "}}}}})}};

    std::string missing_reason() const override { return missing; }
    Handle load(const LoadParams& p) override {
        if (failing.count(fs::path(p.gguf_path).filename().string())) throw std::runtime_error("bad tensor data");
        loads.push_back(p);
        ++open;
        return new std::string(fs::path(p.gguf_path).filename().string());
    }
    json complete(Handle h, const json& messages, int, double) override {
        sent.push_back(messages);
        sent_to.push_back(*static_cast<std::string*>(h));
        return answer;
    }
    void close(Handle h) override {
        delete static_cast<std::string*>(h);
        --open;
        ++closes;
    }
};

const char* MOON = "moondream_moondream2-gguf/moondream2-text-model-f16.gguf";
const char* TEXT = "me_text/t.gguf";
const char* OTHER = "me_other/o.gguf";

class LlamaTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(local::models_root());
        put("moondream_moondream2-gguf", "moondream2-text-model-f16.gguf");
        put("moondream_moondream2-gguf", "moondream2-mmproj-f16.gguf");
        put("me_text", "t.gguf");
        put("me_other", "o.gguf");
        config.set({"settings", "local_ai_enabled"}, true);
        config.set({"settings", "local_ai_backend"}, "llamacpp");
        config.set({"settings", "local_model_name"}, TEXT);
        provider.set_screenshot_source([this] {
            ++captures;
            screen::Screenshot s;
            s.jpeg_base64 = "SCREEN";
            return s;
        });
    }
    void TearDown() override { fs::remove_all(local::models_root()); }
    static void put(const std::string& folder, const std::string& file) {
        fs::create_directories(fs::path(local::models_root()) / folder);
        QFile f(QString::fromStdString((fs::path(local::models_root()) / folder / file).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GGUF....");
    }
    static json user(json content) { return json{{"role", "user"}, {"content", std::move(content)}}; }
    static json image(const std::string& data = "IMG") {
        return json{{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", data}}}};
    }
    static json text(const std::string& t) { return json{{"type", "text"}, {"text", t}}; }

    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    LlamaCppProvider provider{config, engine};
    int captures = 0;
};

TEST_F(LlamaTest, ModelIdsResolveOnlyToModelFilesInsideTheModelsFolder) {
    EXPECT_EQ(provider.resolve(MOON)->name, "Moondream 2 (vision)");
    const auto hand = provider.resolve(TEXT);
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->name, "t.gguf");
    EXPECT_EQ(hand->hf_repo, "me_text");
    EXPECT_FALSE(hand->vision_capable);
    EXPECT_EQ(hand->blurb, "Installed model");
    for (const char* id : {"", "me_text/missing.gguf", "me_text", "../me_text/t.gguf", "me_text/../me_text/t.gguf",
                           "/etc/x.gguf", "me_text/t.bin"})
        EXPECT_FALSE(provider.resolve(id)) << id;

    // The catalogue's vision row without its projector is not installed.
    fs::remove(fs::path(local::models_root()) / "moondream_moondream2-gguf" / "moondream2-mmproj-f16.gguf");
    config.set({"settings", "local_model_name"}, MOON);
    EXPECT_FALSE(provider.is_available());
    EXPECT_EQ(provider.status()["error"], LlamaCppProvider::not_configured_message());
    EXPECT_EQ(provider.quick_test().second, "Selected model isn't downloaded yet.");

    // Without a configuration: enabled, but no model.
    LlamaCppProvider bare(nullptr, engine);
    EXPECT_FALSE(bare.is_available());
    EXPECT_EQ(bare.status()["error"], LlamaCppProvider::not_configured_message());
    EXPECT_EQ(bare.quick_test().second, "Pick a model first.");

    config.set({"settings", "local_ai_backend"}, "");
    config.set({"settings", "local_model_name"}, TEXT);
    EXPECT_FALSE(provider.is_available()) << "an empty backend is not this provider";
    EXPECT_EQ(provider.status()["error"], "Local AI is disabled in Settings.");

    engine->missing = "no shim";
    EXPECT_EQ(provider.status()["error"], "The embedded llama.cpp engine is not available (no shim).");
    EXPECT_EQ(provider.quick_test(), std::make_pair(false, std::string("Embedded engine missing.")));
    EXPECT_TRUE(engine->loads.empty()) << "status and availability never load";
}

TEST_F(LlamaTest, SlotsAreReusedReloadedAndUnloadedById) {
    config.set({"settings", "vision_chat"}, false);
    const json hi = json::array({user("hi")});
    ASSERT_TRUE(provider.chat(hi, json::object()));
    ASSERT_TRUE(provider.chat(hi, json::object()));
    EXPECT_EQ(engine->loads.size(), 1u) << "the text slot is reused";
    config.set({"settings", "local_model_name"}, OTHER);
    ASSERT_TRUE(provider.chat(hi, json::object()));
    EXPECT_EQ(engine->loads.size(), 2u);
    EXPECT_EQ(engine->closes, 1) << "the earlier model is closed first";

    // One id in both slots loads twice.
    config.set({"settings", "local_model_name"}, MOON);
    config.set({"settings", "local_vision_model_name"}, MOON);
    ASSERT_TRUE(provider.chat(hi, json::object()));
    ASSERT_TRUE(provider.chat(json::array({user(json::array({image(), text("what is this")}))}), json::object()));
    EXPECT_EQ(engine->loads.size(), 4u);
    EXPECT_EQ(engine->open, 2);

    // Unloading one id leaves a slot holding another model.
    config.set({"settings", "local_model_name"}, TEXT);
    ASSERT_TRUE(provider.chat(hi, json::object()));
    EXPECT_EQ(engine->open, 2);
    provider.unload(std::string(MOON));
    EXPECT_EQ(engine->open, 1);
    ASSERT_TRUE(provider.chat(hi, json::object()));
    EXPECT_EQ(engine->loads.size(), 5u) << "the text slot kept its model";
    provider.unload();
    EXPECT_EQ(engine->open, 0);
}

TEST_F(LlamaTest, LoadParametersFollowTheMachineAndTheProjector) {
    struct Row {
        unsigned cpus;
        int threads;
    };
    for (const Row r : {Row{8, 7}, Row{1, 1}, Row{2, 1}, Row{0, 4}}) {
        provider.set_cpu_count([r] { return r.cpus; });
        EXPECT_EQ(provider.load_params(*provider.resolve(TEXT)).n_threads, r.threads) << r.cpus;
    }
    const LoadParams text = provider.load_params(*provider.resolve(TEXT));
    EXPECT_EQ(text.n_ctx, 4096);
    EXPECT_EQ(text.mmproj_path, "");
    const LoadParams vision = provider.load_params(*provider.resolve(MOON));
    EXPECT_EQ(vision.n_ctx, 8192);
    EXPECT_EQ(fs::path(vision.mmproj_path).filename(), "moondream2-mmproj-f16.gguf");
}

TEST_F(LlamaTest, ImagesGoToTheVisionModelOrAreDropped) {
    // A vision model whose load fails: nothing, and no fallback to the text model.
    config.set({"settings", "local_vision_model_name"}, MOON);
    engine->failing = {"moondream2-text-model-f16.gguf"};
    EXPECT_FALSE(provider.chat(json::array({user(json::array({image(), text("see")}))}), json::object()));
    EXPECT_TRUE(engine->sent.empty());
    EXPECT_EQ(provider.last_error(), "failed to load Moondream 2 (vision): bad tensor data");
    EXPECT_EQ(config.setting("local_ai_last_error"), provider.last_error());

    // No vision model: the blind text model gets the words only.
    config.set({"settings", "local_vision_model_name"}, "");
    const json history = json::array({user(json::array({image(), text("see")})), user(json::array({image()})),
                                      user(json::array({text("one block")})), user(42)});
    ASSERT_TRUE(provider.chat(history, json::object()));
    const json& sent = engine->sent.back();
    EXPECT_EQ(sent[1]["content"], "see");
    EXPECT_EQ(sent[2]["content"], "(no readable content)");
    EXPECT_EQ(sent[3]["content"], "one block");
    EXPECT_EQ(sent[4]["content"], "42");
    EXPECT_EQ(captures, 0) << "no model that can see: no screenshot";
    EXPECT_EQ(provider.last_error(), "") << "a completion that answers clears the last error";

    // A model that can see gets the picture as a data address.
    const json converted = LlamaCppProvider::convert_messages(history, true);
    EXPECT_EQ(converted[0]["content"][0],
              (json{{"type", "image_url"}, {"image_url", {{"url", "data:image/png;base64,IMG"}}}}));
    EXPECT_EQ(converted[0]["content"][1], text("see"));
}

TEST_F(LlamaTest, ChatHistoryScreenshotsAndTheQuickTest) {
    config.set({"settings", "local_model_name"}, MOON);
    json history = json::array();
    for (int i = 0; i < 20; ++i)
        history.push_back(json{{"role", i % 2 ? "user" : "assistant"}, {"content", "m" + std::to_string(i)}});
    const auto reply = provider.chat(history, json::object(), json{{"profile", {{"long_term_goals", "Write a book"}}}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (json{{"reply", "fine"}, {"changes", json::array()}}));
    json sent = engine->sent.back();
    ASSERT_EQ(sent.size(), 13u);
    const std::string system = sent[0]["content"];
    EXPECT_NE(system.find("Be direct and helpful.  Don't be preachy.\n  Long-term goals: Write a book"),
              std::string::npos);
    EXPECT_EQ(sent[1]["content"], "m8");
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(sent[12]["content"][0]["image_url"]["url"], "data:image/jpeg;base64,SCREEN");
    EXPECT_EQ(sent[12]["content"][1], text("m19"));

    history.back()["content"] = json::array({text("mine"), image("OWN")});
    ASSERT_TRUE(provider.chat(history, json::object()));
    EXPECT_EQ(captures, 1) << "the last user message already holds a picture";

    engine->answer["choices"][0]["message"]["content"] = std::string(300, 'k');
    const auto [ok, message] = provider.quick_test();
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, std::string(120, 'k'));
    EXPECT_EQ(engine->sent.back(), json::array({user("Reply with the single word 'ok'.")}));

    // An answer without choices leaves the last error as it was.
    engine->answer = json{{"choices", json::array()}};
    engine->failing = {"o.gguf"};
    config.set({"settings", "local_model_name"}, OTHER);
    EXPECT_FALSE(provider.summarize_day(json::object()));
    config.set({"settings", "local_model_name"}, MOON);
    EXPECT_FALSE(provider.summarize_day(json::object()));
    EXPECT_EQ(provider.last_error(), "failed to load o.gguf: bad tensor data");
}

TEST_F(LlamaTest, ClassificationAndMissionAnswers) {
    engine->answer["choices"][0]["message"]["content"] = R"(Sure: {"state":"distracted","completed_tasks":"a"})";
    const auto v = provider.classify_activity(json{{"app", "chrome"}}, nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->state, "distracted");
    EXPECT_TRUE(v->completed_tasks.empty());
    const std::string prompt = engine->sent.back()[0]["content"];
    EXPECT_NE(prompt.find("Mission: (none)\nTasks:  - \nActive app: chrome\n"), std::string::npos);

    engine->answer["choices"][0]["message"]["content"] = R"({"tasks":[{"title":"x"}]})";
    const auto m = provider.parse_daily_mission("  write the intro  ", nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["main_goal"], "write the intro");
    EXPECT_EQ((*m)["strictness"], "medium");
    EXPECT_EQ((*m)["suggested_focus_minutes"], 45);
    EXPECT_THROW(provider.summarize_day(json{{"today_stats", {{"focused_minutes", "lots"}}}}), std::exception);
}

// The real loading path over a fake shim library.
TEST(LlmShim, TheShimLibraryIsLoadedChecked) {
    auto other = local::open_llm_shim(ORVANE_FAKE_LLM_SHIM_OTHER);
    EXPECT_EQ(other->missing_reason(), "the engine library speaks another interface version");
    auto none = local::open_llm_shim("/nonexistent/liborvane_llm.so");
    EXPECT_FALSE(none->missing_reason().empty());
    LlamaCppProvider missing(nullptr, other);
    EXPECT_EQ(missing.quick_test().second, "Embedded engine missing.");

    fs::remove_all(local::models_root());
    fs::create_directories(fs::path(local::models_root()) / "me_text");
    fs::create_directories(fs::path(local::models_root()) / "me_broken");
    QFile(QString::fromStdString(local::models_root() + "/me_text/t.gguf")).open(QIODevice::WriteOnly);
    QFile(QString::fromStdString(local::models_root() + "/me_broken/broken.gguf")).open(QIODevice::WriteOnly);

    auto shim = local::open_llm_shim(ORVANE_FAKE_LLM_SHIM);
    ASSERT_EQ(shim->missing_reason(), "");
    std::string why;
    auto counters = os::dynamic_libraries().open(ORVANE_FAKE_LLM_SHIM, &why);
    ASSERT_TRUE(counters) << why;
    auto open_handles = reinterpret_cast<int (*)()>(counters->symbol("fake_llm_open_handles"));
    auto max_in_flight = reinterpret_cast<int (*)()>(counters->symbol("fake_llm_max_in_flight"));
    auto completes = reinterpret_cast<int (*)()>(counters->symbol("fake_llm_completes"));

    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    config.set({"settings", "local_ai_enabled"}, true);
    config.set({"settings", "local_ai_backend"}, "llamacpp");
    config.set({"settings", "local_model_name"}, "me_broken/broken.gguf");
    {
        LlamaCppProvider p(config, shim);
        EXPECT_FALSE(p.summarize_day(json::object()));
        EXPECT_EQ(p.last_error(), "failed to load broken.gguf: unsupported GGUF version 99");

        config.set({"settings", "local_model_name"}, "me_text/t.gguf");
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&p] {
                for (int k = 0; k < 5; ++k) EXPECT_EQ(p.summarize_day(json::object()), "shim says hi");
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(completes(), 40);
        EXPECT_EQ(max_in_flight(), 1) << "completions never overlap";
        EXPECT_EQ(open_handles(), 1);
        p.unload(std::string("me_text/t.gguf"));
        EXPECT_EQ(open_handles(), 0) << "unload returns with the model released";
        p.prewarm();
        EXPECT_EQ(open_handles(), 1);
    }
    EXPECT_EQ(open_handles(), 0) << "the provider releases its models when it goes";
    fs::remove_all(local::models_root());
}

}  // namespace
}  // namespace orvane::ai
