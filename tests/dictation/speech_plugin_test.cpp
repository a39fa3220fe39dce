#include "dictation/speech_plugin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>
#include <string>
#include <vector>

#include "dictation/speech_plugin_api.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_dynamic_library.h"

namespace orvane::dictation {
namespace {

using os::fake::FakeDynamicLibraries;
using os::fake::ScopedDynamicLibraries;

// A plug-in made of plain functions, its answers set by the test.
struct Script {
    int version = ORVANE_SPEECH_API_VERSION;
    int available = ORVANE_SPEECH_HUB_MODELS;
    bool load_fails = false;
    bool decode_fails = false;
    std::string loaded_name, loaded_dir, seen_prompt;
    int loaded_threads = 0, loaded_int8 = -1, seen_beam = 0;
    std::size_t seen_count = 0;
    int live_models = 0;
};
Script g_script;
int g_model_token = 0;

extern "C" int fake_version() { return g_script.version; }
extern "C" int fake_available() { return g_script.available; }
extern "C" void* fake_load(const char* name, const char* dir, int threads, int int8, char* error, size_t size) {
    if (g_script.load_fails) {
        std::strncpy(error, "model.bin is damaged", size);
        return nullptr;
    }
    g_script.loaded_name = name;
    g_script.loaded_dir = dir;
    g_script.loaded_threads = threads;
    g_script.loaded_int8 = int8;
    ++g_script.live_models;
    return &g_model_token;
}
extern "C" int fake_transcribe(void*, const float*, size_t count, const orvane_speech_options* o,
                               orvane_speech_segment_fn on_segment, void* user, char* error, size_t size) {
    if (g_script.decode_fails) {
        std::strncpy(error, "out of memory", size);
        return 3;
    }
    g_script.seen_count = count;
    g_script.seen_beam = o->beam_size;
    g_script.seen_prompt = o->initial_prompt;
    on_segment(user, " first part");
    on_segment(user, "second part ");
    return 0;
}
extern "C" void fake_free(void*) { --g_script.live_models; }

FakeDynamicLibraries::Symbols all_symbols() {
    return {{"orvane_speech_api_version", reinterpret_cast<void*>(&fake_version)},
            {"orvane_speech_available", reinterpret_cast<void*>(&fake_available)},
            {"orvane_speech_load", reinterpret_cast<void*>(&fake_load)},
            {"orvane_speech_transcribe", reinterpret_cast<void*>(&fake_transcribe)},
            {"orvane_speech_free", reinterpret_cast<void*>(&fake_free)}};
}

class SpeechPluginTest : public ::testing::Test {
protected:
    SpeechPluginTest() : scoped_(&libs_) { g_script = Script{}; }
    FakeDynamicLibraries libs_;
    ScopedDynamicLibraries scoped_;
};

TEST_F(SpeechPluginTest, PluginsThatDoNotLoad) {
    auto no_free = all_symbols();
    no_free.erase("orvane_speech_free");
    libs_.add("/p/no_free.so", no_free);
    libs_.add("/p/good.so", all_symbols());
    struct Case {
        const char* path;
        int version;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"/p/missing.so", ORVANE_SPEECH_API_VERSION, "cannot open"},
        {"/p/no_free.so", ORVANE_SPEECH_API_VERSION, "entry point"},
        {"/p/good.so", ORVANE_SPEECH_API_VERSION + 1, "version"},
    };
    for (const auto& c : cases) {
        g_script.version = c.version;
        std::string error;
        EXPECT_EQ(load_speech_plugin(c.path, &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    EXPECT_EQ(libs_.open_now(), 0);  // a refused plug-in is closed again
}

TEST_F(SpeechPluginTest, EngineOverThePlugin) {
    libs_.add("/p/good.so", all_symbols());
    auto engine = load_speech_plugin("/p/good.so");
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->available());
    EXPECT_TRUE(engine->uses_hub_models());
    g_script.available = ORVANE_SPEECH_OWN_MODEL;
    EXPECT_TRUE(engine->available());
    EXPECT_FALSE(engine->uses_hub_models());
    g_script.available = ORVANE_SPEECH_UNAVAILABLE;
    EXPECT_FALSE(engine->available());

    g_script.load_fails = true;
    try {
        engine->load("small.en", "/cache/snap", 4, true);
        ADD_FAILURE() << "a failed load must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "model.bin is damaged");
    }
    g_script.load_fails = false;
    auto model = engine->load("small.en", "/cache/snap", 4, true);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(g_script.loaded_name, "small.en");
    EXPECT_EQ(g_script.loaded_dir, "/cache/snap");
    EXPECT_EQ(g_script.loaded_threads, 4);
    EXPECT_EQ(g_script.loaded_int8, 1);

    DecodeOptions o;
    o.beam_size = 1;
    o.initial_prompt = "Orvane, Bartholomew";
    const auto segs = model->transcribe(std::vector<float>(8000, 0.1f), o);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].text, " first part");
    EXPECT_EQ(segs[1].text, "second part ");
    EXPECT_EQ(g_script.seen_count, 8000u);
    EXPECT_EQ(g_script.seen_beam, 1);
    EXPECT_EQ(g_script.seen_prompt, "Orvane, Bartholomew");
    g_script.decode_fails = true;
    EXPECT_THROW(model->transcribe({0.0f}, o), std::runtime_error);

    // The library stays open while a model from it lives.
    engine.reset();
    EXPECT_EQ(libs_.open_now(), 1);
    model.reset();
    EXPECT_EQ(g_script.live_models, 0);
    EXPECT_EQ(libs_.open_now(), 0);
}

TEST_F(SpeechPluginTest, ThePluginLivesBesideTheProgram) {
    EXPECT_EQ(default_speech_plugin_path("/opt/orvane"), "/opt/orvane/liborvane_speech.so");
}

// 16-bit mono samples of a WAV file espeak-ng wrote, as reals at 16 kHz.
std::vector<float> read_speech(const std::string& path) {
    const QByteArray w = orvane::test::read_bytes(path);
    if (w.size() < 44) return {};
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(w[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(w[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(w[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(w[at + 3])) << 24;
    };
    const double rate = u32(24);
    const int data_at = w.indexOf("data") + 8;
    std::vector<float> in;
    for (int i = data_at; i + 1 < w.size(); i += 2)
        in.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(w[i]) | (static_cast<unsigned char>(w[i + 1]) << 8)) /
                     32768.0f);
    std::vector<float> out;
    for (double t = 0; t < in.size() - 1; t += rate / 16000.0) {
        const auto i = static_cast<std::size_t>(t);
        const double f = t - i;
        out.push_back(static_cast<float>(in[i] * (1 - f) + in[i + 1] * f));
    }
    return out;
}

TEST(PocketsphinxPlugin, TranscribesSpokenWords) {
#ifndef ORVANE_SPEECH_PLUGIN_PATH
    GTEST_SKIP() << "this build makes no pocketsphinx plug-in";
#else
    const QString espeak = QStandardPaths::findExecutable("espeak-ng");
    if (espeak.isEmpty()) GTEST_SKIP() << "espeak-ng is not installed";
    std::string error;
    auto engine = load_speech_plugin(ORVANE_SPEECH_PLUGIN_PATH, &error);
    ASSERT_NE(engine, nullptr) << error;
    if (!engine->available()) GTEST_SKIP() << "the pocketsphinx model files are not installed";
    EXPECT_FALSE(engine->uses_hub_models());
    EXPECT_NE(engine->describe().find("pocketsphinx"), std::string::npos) << engine->describe();

    orvane::test::TempDir dir;
    QProcess p;
    p.start(espeak, {"-w", QString::fromStdString(dir.file("speech.wav")), "-s", "140",
                     "please remember to buy milk and call the office tomorrow morning"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    const auto samples = read_speech(dir.file("speech.wav"));
    ASSERT_GT(samples.size(), 16000u);

    auto model = engine->load("ignored.en", "", 2, true);
    ASSERT_NE(model, nullptr);
    const auto segs = model->transcribe(samples, DecodeOptions{});
    std::string text;
    for (const auto& s : segs) text += s.text;
    EXPECT_FALSE(text.empty());
#endif
}

}  // namespace
}  // namespace orvane::dictation
