// The dictation bench over a scripted voice and a scripted local engine:
// which stages it times run by run, that the cloud is asked once at most
// and only when it is set up, and what its report says.
#include "bench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "dictation/cloud_fallback.h"
#include "dictation/fake_speech_engine.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "dictation/transcribe_client.h"
#include "fakes/fake_backend.h"

namespace orvane::tools::dictation_bench {
namespace {

constexpr char kTranscribe[] = "POST /v1/transcribe";

// A loud tone as long as the sentence would take, at a microphone's rate.
Clip tone_voice(const std::string&) {
    Clip c;
    c.rate = 22050;
    for (int i = 0; i < c.rate * 2; ++i)
        c.samples.push_back(static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * 220.0 * i / c.rate)));
    return c;
}

Clip whisper_voice(const std::string&) {
    Clip c;
    c.rate = 16000;
    c.samples.assign(c.rate * 2, 3);
    return c;
}

const StageTimes* stage_named(const BenchResult& r, const std::string& prefix) {
    for (const StageTimes& s : r.stages)
        if (s.name.rfind(prefix, 0) == 0) return &s;
    return nullptr;
}

class BenchRun : public ::testing::Test {
protected:
    BenchRun() {
        engine_->hub_models = false;
        engine_->segments = {" the meeting starts ", "at nine"};
        dictation::set_speech_engine(engine_);
        dictation::clear_model_cache();
        dictation::reset_cloud_fallback_state();
        dictation::close_connection();
        settings::zuveve_backend_url.set(config_, backend_.base_url());
        options_.config = &config_;
        options_.speak = tone_voice;
    }
    ~BenchRun() override {
        dictation::wait_for_fallback_warm();
        dictation::set_speech_engine(nullptr);
        dictation::clear_model_cache();
        dictation::reset_cloud_fallback_state();
        dictation::close_connection();
    }

    test::FakeBackend backend_;
    ConfigManager config_{std::string(), default_config()};
    std::shared_ptr<dictation::test::FakeSpeechEngine> engine_ = std::make_shared<dictation::test::FakeSpeechEngine>();
    BenchOptions options_;
};

TEST_F(BenchRun, EveryStageIsTimedEachRunAndTheCloudWaitsForAnAccount) {
    const BenchResult r = run_bench(options_);
    ASSERT_EQ(r.runs, 2);
    std::vector<std::string> names;
    for (const StageTimes& s : r.stages) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"voice activity (room level, end of speech)",
                                               "audio conditioning (16 kHz, trim, gain, edges)", "local model load",
                                               "local transcription (its own model)", "cloud transcription",
                                               "dictionary", "clean-up", "the way words get in"}));
    for (const char* each_run : {"voice activity", "audio conditioning", "local transcription", "dictionary",
                                 "clean-up", "the way words get in"}) {
        const StageTimes* s = stage_named(r, each_run);
        ASSERT_NE(s, nullptr) << each_run;
        EXPECT_TRUE(s->ms[0] && s->ms[1]) << each_run;
    }
    // The model is loaded once; the same clip went through the model twice.
    const StageTimes* load = stage_named(r, "local model load");
    EXPECT_TRUE(load->ms[0] && !load->ms[1]);
    EXPECT_EQ(engine_->loads().size(), 1u);
    ASSERT_EQ(engine_->decode_lengths().size(), 2u);
    EXPECT_EQ(engine_->decode_lengths()[0], engine_->decode_lengths()[1]);
    // Nobody is signed in: the cloud is not asked.
    EXPECT_EQ(r.cloud, "skipped, not signed in");
    EXPECT_FALSE(stage_named(r, "cloud")->ms[0]);
    EXPECT_EQ(backend_.count(kTranscribe), 0);
    ASSERT_EQ(r.heard.size(), 1u);
    EXPECT_EQ(r.heard[0].words[1], "the meeting starts at nine");
    EXPECT_TRUE(r.notices.empty());

    const std::string text = report(r);
    for (const char* line :
         {"Dictation bench: 2 runs, 1.0 s of silence after the sentence\n",
          "Said: \"the meeting starts at nine in the morning\"\n", "Cloud: skipped, not signed in\n",
          "Local engine: the installed local speech engine (model names are ignored)\n",
          "Heard by local (its own model):\n  run 1: \"the meeting starts at nine\"  (3 word errors in 8 words said)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("run 1       run 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntotal "), std::string::npos) << text;
}

TEST_F(BenchRun, ASignedInBenchAsksTheCloudOnceForAllItsRuns) {
    backend_.add_transcript("the meeting starts at nine in the morning");
    options_.runs = 3;
    options_.token = [] { return std::string("session-token"); };
    const BenchResult r = run_bench(options_);
    EXPECT_EQ(backend_.count(kTranscribe), 1);
    EXPECT_EQ(r.cloud, "asked once, on the first run");
    const StageTimes* cloud = stage_named(r, "cloud");
    EXPECT_TRUE(cloud->ms[0] && !cloud->ms[1] && !cloud->ms[2]);
    ASSERT_EQ(r.heard.size(), 2u);
    EXPECT_EQ(r.heard[1].by, "the cloud");
    EXPECT_EQ(r.heard[1].words[0], "the meeting starts at nine in the morning");
    EXPECT_NE(report(r).find("Heard by the cloud:\n  run 1: \"the meeting starts at nine in the morning\"  (0 word "
                             "errors in 8 words said)"),
              std::string::npos)
        << report(r);

    // The voice backend set to local keeps the bench off the cloud too.
    settings::voice_backend.set(config_, "local");
    const BenchResult local = run_bench(options_);
    EXPECT_EQ(local.cloud, "skipped, the voice backend is local");
    EXPECT_EQ(backend_.count(kTranscribe), 1);
}

TEST_F(BenchRun, WhatCannotBeWrittenUpIsSaidAndAnEngineLessMachineStillRuns) {
    options_.speak = whisper_voice;
    options_.runs = 1;
    const BenchResult quiet = run_bench(options_);
    ASSERT_EQ(quiet.notices.size(), 1u);
    EXPECT_EQ(quiet.notices[0].rfind("run 1: NO_SPEECH:", 0), 0u) << quiet.notices[0];
    EXPECT_TRUE(engine_->decode_lengths().empty());
    EXPECT_NE(report(quiet).find("\nNot written up:\n  run 1: NO_SPEECH:"), std::string::npos);

    dictation::set_speech_engine(nullptr);
    options_.speak = tone_voice;
    const BenchResult bare = run_bench(options_);
    EXPECT_EQ(bare.engine.rfind("none: no local speech engine here", 0), 0u) << bare.engine;
    EXPECT_EQ(stage_named(bare, "local"), nullptr);
    EXPECT_TRUE(stage_named(bare, "dictionary")->ms[0]);
}

TEST(BenchWords, WordErrorsCountWhatWasMisheardDroppedOrAdded) {
    struct Case {
        const char* said;
        const char* heard;
        int errors;
    };
    const Case cases[] = {
        {"the meeting starts at nine", "The meeting starts, at nine.", 0},
        {"the meeting starts at nine", "the meeting started at nine", 1},
        {"the meeting starts at nine", "meeting at nine", 2},
        {"the meeting starts at nine", "the the meeting starts at nine", 1},
        {"the meeting starts at nine", "", 5},
    };
    for (const Case& c : cases) {
        const WordErrors e = word_errors(c.said, c.heard);
        EXPECT_EQ(e.errors, c.errors) << c.heard;
        EXPECT_EQ(e.words, 5) << c.heard;
    }
}

}  // namespace
}  // namespace orvane::tools::dictation_bench
