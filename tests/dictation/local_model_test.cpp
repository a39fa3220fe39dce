#include "dictation/local_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "dictation/cloud_fallback.h"
#include "fake_speech_engine.h"
#include "fakes/test_util.h"

namespace orvane::dictation {
namespace {

using test::FakeSpeechEngine;

void touch(const std::string& path) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
}

TEST(LocalModel, DecodeThreads) {
    const std::vector<std::pair<int, int>> cases = {{1, 2}, {2, 2}, {4, 2}, {6, 3}, {8, 4}, {16, 8}, {32, 8}, {0, 2}, {-1, 2}};
    for (const auto& [logical, threads] : cases) EXPECT_EQ(decode_threads_for(logical), threads) << logical;
    EXPECT_GE(decode_threads(), 2);
    EXPECT_LE(decode_threads(), 8);
}

TEST(LocalModel, ModelName) {
    orvane::test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(resolve_whisper_model_name(nullptr), "small.en");
    EXPECT_EQ(resolve_whisper_model_name(&config), "small.en");
    settings::voice_whisper_model.set(config, "  tiny.en ");
    EXPECT_EQ(resolve_whisper_model_name(&config), "tiny.en");
    settings::voice_whisper_model.set(config, "   ");
    EXPECT_EQ(resolve_whisper_model_name(&config), "small.en");
}

TEST(LocalModel, WhereTheHubCacheIs) {
    orvane::test::TempDir home;
    orvane::test::ScopedEnv h("HOME", home.path());
    struct Case {
        const char* name;
        std::optional<std::string> hub_cache, hf_home, xdg;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"hub cache wins", "/c/hub", "/h", "/x", "/c/hub"},
        {"hf home", std::nullopt, "/h", "/x", "/h/hub"},
        {"xdg cache", std::nullopt, std::nullopt, "/x", "/x/huggingface/hub"},
        {"home", std::nullopt, std::nullopt, std::nullopt, home.path() + "/.cache/huggingface/hub"},
        {"blank values do not count", std::string(" "), std::string(""), std::nullopt,
         home.path() + "/.cache/huggingface/hub"},
    };
    for (const auto& c : cases) {
        orvane::test::ScopedEnv a("HF_HUB_CACHE", c.hub_cache), b("HF_HOME", c.hf_home), x("XDG_CACHE_HOME", c.xdg);
        EXPECT_EQ(hub_cache_dir(), c.expected) << c.name;
    }
}

TEST(LocalModel, ModelIsDownloaded) {
    orvane::test::TempDir tree;
    const std::string hub = tree.path() + "/hf/hub";
    const std::string snap = "/snapshots/0123abcd/";
    touch(hub + "/models--Systran--faster-whisper-small.en" + snap + "model.bin");
    touch(hub + "/models--Systran--faster-whisper-base.en" + snap + "config.json");  // interrupted download
    touch(hub + "/models--Systran--faster-distil-whisper-large-v3" + snap + "model.bin");
    touch(hub + "/models--Systran--faster-whisper-medium.en/snapshots/model.bin");  // not inside a snapshot
    QDir().mkpath(QString::fromStdString(hub + "/models--Systran--faster-whisper-tiny.en/snapshots"));

    struct Case {
        std::string name;
        bool downloaded;
    };
    const std::vector<Case> cases = {
        {"small.en", true}, {" small.en ", true}, {"base.en", false}, {"tiny.en", false}, {"medium.en", false},
        {"distil-large-v3", true}, {"large-v3", false}, {"", false}, {"   ", false},
    };
    orvane::test::ScopedEnv x("XDG_CACHE_HOME", std::nullopt);
    // The same tree reached through each way of naming the cache.
    struct Way {
        std::optional<std::string> hub_cache, hf_home;
    };
    for (const Way& way : {Way{hub, std::nullopt}, Way{std::nullopt, tree.path() + "/hf"}}) {
        orvane::test::ScopedEnv a("HF_HUB_CACHE", way.hub_cache), b("HF_HOME", way.hf_home);
        for (const auto& c : cases) EXPECT_EQ(model_is_downloaded(c.name), c.downloaded) << "'" << c.name << "'";
        EXPECT_EQ(model_snapshot_dir("small.en"), hub + "/models--Systran--faster-whisper-small.en/snapshots/0123abcd");
    }
    // Another cache holds nothing.
    orvane::test::ScopedEnv a("HF_HUB_CACHE", tree.path() + "/empty");
    EXPECT_FALSE(model_is_downloaded("small.en"));
}

// ------------------------------------------------------------ the engine

class EngineSeamTest : public ::testing::Test {
protected:
    EngineSeamTest() : scoped_clock_(clock_), hub_("HF_HUB_CACHE", tree_.path()) {
        clear_model_cache();
        reset_cloud_fallback_state();
        engine_ = std::make_shared<FakeSpeechEngine>();
        set_speech_engine(engine_);
    }
    ~EngineSeamTest() override {
        wait_for_fallback_warm();
        set_speech_engine(nullptr);
        clear_model_cache();
        reset_cloud_fallback_state();
    }
    void download(const std::string& name) {
        touch(tree_.path() + "/models--Systran--faster-whisper-" + name + "/snapshots/abc/model.bin");
    }

    ManualClock clock_;
    ScopedClock scoped_clock_;
    orvane::test::TempDir tree_;
    orvane::test::ScopedEnv hub_;
    std::shared_ptr<FakeSpeechEngine> engine_;
    orvane::test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
};

TEST_F(EngineSeamTest, NoEngineNoModel) {
    set_speech_engine(nullptr);
    download("small.en");
    EXPECT_FALSE(local_engine_available());
    EXPECT_EQ(get_whisper_model(&config_), nullptr);
    EXPECT_FALSE(warm_local_fallback(&config_));
    prewarm_whisper(&config_);  // nothing to load, nothing thrown

    // An engine that cannot run here counts as none.
    engine_->is_available = false;
    set_speech_engine(engine_);
    EXPECT_EQ(get_whisper_model(&config_), nullptr);
    EXPECT_TRUE(engine_->loads().empty());
}

TEST_F(EngineSeamTest, LoadsOnlyWhatIsDownloaded) {
    // Never a download: a model missing from the cache gives no model.
    EXPECT_EQ(get_whisper_model(&config_), nullptr);
    EXPECT_TRUE(engine_->loads().empty());

    download("small.en");
    auto model = get_whisper_model(&config_);
    ASSERT_NE(model, nullptr);
    const auto loads = engine_->loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].name, "small.en");
    EXPECT_EQ(loads[0].dir, tree_.path() + "/models--Systran--faster-whisper-small.en/snapshots/abc");
    EXPECT_EQ(loads[0].threads, decode_threads());
    EXPECT_TRUE(loads[0].int8);
    EXPECT_EQ(get_whisper_model(&config_), model);  // cached
    EXPECT_TRUE(local_model_is_loaded(&config_));

    // A change of model adds a second one; the first stays.
    settings::voice_whisper_model.set(config_, "tiny.en");
    EXPECT_FALSE(local_model_is_loaded(&config_));
    download("tiny.en");
    EXPECT_NE(get_whisper_model(&config_), model);
    settings::voice_whisper_model.set(config_, "small.en");
    EXPECT_EQ(get_whisper_model(&config_), model);
    EXPECT_EQ(engine_->loads().size(), 2u);

    // The scripted segments come back from a decode.
    DecodeOptions o;
    o.beam_size = 1;
    o.initial_prompt = "Orvane";
    const auto segs = model->transcribe(std::vector<float>(16000, 0.0f), o);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].text, " hello ");
    ASSERT_EQ(engine_->decodes().size(), 1u);
    EXPECT_EQ(engine_->decodes()[0].beam_size, 1);
    EXPECT_EQ(engine_->decodes()[0].initial_prompt, "Orvane");
}

TEST_F(EngineSeamTest, AnEngineWithItsOwnModelIgnoresTheCache) {
    engine_->hub_models = false;
    auto model = get_whisper_model(&config_);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(engine_->loads().size(), 1u);
    EXPECT_EQ(engine_->loads()[0].dir, "");
}

TEST_F(EngineSeamTest, AFailedLoadThrowsAndIsNotKept) {
    download("small.en");
    engine_->fail_load = true;
    EXPECT_THROW(get_whisper_model(&config_), std::runtime_error);
    EXPECT_FALSE(local_model_is_loaded(&config_));
    prewarm_whisper(&config_);  // swallowed
    engine_->fail_load = false;
    EXPECT_NE(get_whisper_model(&config_), nullptr);
    EXPECT_EQ(engine_->loads().size(), 3u);
}

TEST_F(EngineSeamTest, TwoFirstUsesWaitForOneLoad) {
    download("small.en");
    engine_->load_ms = 300;
    auto a = std::async(std::launch::async, [&] { return get_whisper_model(&config_); });
    auto b = std::async(std::launch::async, [&] { return get_whisper_model(&config_); });
    const auto ma = a.get();
    const auto mb = b.get();
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(ma, mb);
    EXPECT_EQ(engine_->loads().size(), 1u);
}

TEST_F(EngineSeamTest, FallbackWarmUp) {
    download("small.en");
    engine_->load_ms = 300;
    EXPECT_TRUE(warm_local_fallback(&config_));
    EXPECT_FALSE(warm_local_fallback(&config_));  // never two at once
    wait_for_fallback_warm();
    EXPECT_TRUE(local_model_is_loaded(&config_));
    EXPECT_FALSE(warm_local_fallback(&config_));  // already in memory
    auto st = cloud_fallback_state();
    EXPECT_EQ(st.warms_started, 1);
    EXPECT_DOUBLE_EQ(st.last_warm_at, clock_.now());
    EXPECT_EQ(engine_->loads().size(), 1u);

    // A cloud failure starts the warm-up when the model is not loaded.
    clear_model_cache();
    const auto o = note_cloud_transcribe_failed("network", 0, "refused", &config_, {});
    EXPECT_TRUE(o.warmed);
    wait_for_fallback_warm();
    EXPECT_EQ(cloud_fallback_state().warms_started, 2);
    // A silent failure warms nothing.
    clear_model_cache();
    EXPECT_FALSE(note_cloud_transcribe_failed("empty_audio", 0, "", &config_, {}).warmed);
    EXPECT_EQ(cloud_fallback_state().warms_started, 2);
}

}  // namespace
}  // namespace orvane::dictation
