#include "dictation/speech_worker.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config_manager.h"
#include "core/settings.h"
#include "dictation/backend_access.h"
#include "dictation/cloud_fallback.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "dictation/transcribe_client.h"
#include "fake_speech_engine.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "monitor/privacy.h"
#include "oslayer/fake/fake_audio_input.h"

namespace orvane::dictation {
namespace {

using os::fake::FakeAudioInput;
using Piece = FakeAudioInput::Piece;
using orvane::test::FakeBackend;

constexpr char kTranscribeRoute[] = "POST /v1/transcribe";

// What a worker emitted, in order ("level" events only counted).
struct WorkerLog {
    std::mutex mu;
    std::vector<std::string> events;  // "started", "text:<t>", "error:<t>", "partial:<t>"
    int levels = 0;
    double max_level = 0.0;

    std::vector<std::string> snapshot() {
        std::lock_guard lock(mu);
        return events;
    }
    std::vector<std::string> endings() {
        std::vector<std::string> out;
        for (const std::string& e : snapshot())
            if (e.rfind("text:", 0) == 0 || e.rfind("error:", 0) == 0) out.push_back(e);
        return out;
    }
    bool has(const std::string& e) {
        for (const std::string& x : snapshot())
            if (x == e) return true;
        return false;
    }
    int count_prefix(const std::string& p) {
        int n = 0;
        for (const std::string& x : snapshot()) n += x.rfind(p, 0) == 0 ? 1 : 0;
        return n;
    }
};

void watch_worker(SpeechWorker& w, WorkerLog& log, bool partials = false) {
    auto add = [&log](std::string e) {
        std::lock_guard lock(log.mu);
        log.events.push_back(std::move(e));
    };
    QObject::connect(&w, &SpeechWorker::transcribing_started, &w, [add] { add("started"); }, Qt::DirectConnection);
    QObject::connect(&w, &SpeechWorker::text_ready, &w, [add](const QString& t) { add("text:" + t.toStdString()); },
                     Qt::DirectConnection);
    QObject::connect(&w, &SpeechWorker::error_occurred, &w,
                     [add](const QString& t) { add("error:" + t.toStdString()); }, Qt::DirectConnection);
    QObject::connect(&w, &SpeechWorker::level_update, &w,
                     [&log](double v) {
                         std::lock_guard lock(log.mu);
                         ++log.levels;
                         log.max_level = std::max(log.max_level, v);
                     },
                     Qt::DirectConnection);
    if (partials)
        QObject::connect(&w, &SpeechWorker::partial_text, &w,
                         [add](const QString& t) { add("partial:" + t.toStdString()); }, Qt::DirectConnection);
}

std::string worker_error(const char* sentence) { return std::string("error:") + sentence; }

// Speech-like sound: a loud tone after the room's 0.4 s, then silence.
FakeAudioInput::Signal spoken(double seconds, double amplitude = 9000.0) {
    return FakeAudioInput::script({{Piece::Silence, 0.5}, {Piece::Tone, seconds, amplitude, 220.0}});
}

class SpeechWorkerTest : public ::testing::Test {
public:
    SpeechWorkerTest() {
        reset_cloud_fallback_state();
        set_speech_engine(nullptr);
        clear_model_cache();
        close_connection();
        settings::zuveve_backend_url.set(config_, backend_.base_url());
        audio_.set_signal(spoken(1.0));
    }
    ~SpeechWorkerTest() override {
        set_speech_engine(nullptr);
        wait_for_fallback_warm();
        clear_model_cache();
        reset_cloud_fallback_state();
        // The kept connection would hold the fake backend's stop for its idle time.
        close_connection();
    }

    // The account every recording here is lent.
    static TokenSource signed_in() {
        return [] { return std::string("session-token"); };
    }

    // Records once with these options and waits for the worker's end.
    void record(SpeechOptions o = {}, bool partials = false, const std::function<void(SpeechWorker&)>& before = {}) {
        if (!o.config) o.config = &config_;
        if (!o.services.token) o.services.token = signed_in();
        worker_ = std::make_unique<SpeechWorker>(std::move(o));
        watch_worker(*worker_, log_, partials);
        if (before) before(*worker_);
        worker_->start();
        ASSERT_TRUE(worker_->wait(30000));
    }
    // The recording's warm-up then finds the cloud's connection open: an
    // open that comes to nothing on a loaded machine would send it to warm
    // the local model instead, and a test about what is loaded would see a
    // model nobody asked for.
    void open_cloud_connection() {
        for (int i = 0; i < 50 && !warm_connection(backend_.base_url()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::shared_ptr<test::FakeSpeechEngine> install_engine() {
        auto e = std::make_shared<test::FakeSpeechEngine>();
        e->hub_models = false;
        set_speech_engine(e);
        return e;
    }
    void expect_closed() {
        EXPECT_EQ(audio_.streams_open(), 0);
        int opened = 0;
        for (const auto& c : audio_.open_calls()) opened += c.opened ? 1 : 0;
        EXPECT_EQ(audio_.closes(), opened);
    }

    orvane::test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    FakeBackend backend_;
    FakeAudioInput audio_;
    os::fake::ScopedAudioInput scoped_{&audio_};
    WorkerLog log_;
    std::unique_ptr<SpeechWorker> worker_;
};

TEST(SpeechLimits, BlockSizesAndLimitsInBlocks) {
    const std::vector<std::pair<int, int>> blocks = {{16000, 1024}, {48000, 3072}, {44100, 2822}, {32000, 2048},
                                                     {22050, 1411}, {4000, 256}};
    for (const auto& [rate, block] : blocks) EXPECT_EQ(block_size_for(rate), block) << rate;

    // Dictation anywhere: 30 s of silence, 15 s without speech, 180 s at most.
    const RecordingLimits local = recording_limits(30.0, 15.0, 180.0, 16000, 1024, false);
    EXPECT_EQ(local.silence_blocks, 468);
    EXPECT_EQ(local.max_blocks, 2812);
    EXPECT_EQ(local.no_speech_blocks, 234);
    // Asking the cloud first, the recording ends where the upload would
    // outgrow its cap: its conditioned WAV still fits.
    const RecordingLimits cloud = recording_limits(30.0, 15.0, 180.0, 16000, 1024, true);
    EXPECT_LT(cloud.max_blocks, 2812);
    const std::size_t samples = static_cast<std::size_t>(cloud.max_blocks) * 1024 + 2 * kEdgeSilence;
    EXPECT_LE(44 + 2 * samples, MAX_UPLOAD_BYTES);
    EXPECT_GT(44 + 2 * (samples + 1024), MAX_UPLOAD_BYTES);
    // Short recordings are not touched by the cap.
    EXPECT_EQ(recording_limits(1.0, 8.0, 20.0, 48000, 3072, true).max_blocks, 312);
}

TEST_F(SpeechWorkerTest, EveryEndingHasOneSentenceOrText) {
    struct Case {
        const char* name;
        std::function<void(SpeechWorkerTest&, SpeechOptions&)> setup;
        std::vector<std::string> endings;
        bool started;  // transcribing_started came first
    };
    const auto impulses = [](int rate, std::int64_t offset, std::vector<std::int16_t>& out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t n = offset + static_cast<std::int64_t>(i);
            const bool room = n < rate / 2, after = n > 2 * rate;
            out[i] = (!room && !after && n % 1000 == 0) ? 9000 : 0;
        }
    };
    const std::vector<Case> cases = {
        {"the library is missing", [](auto& t, auto&) { t.audio_.set_missing(true); },
         {worker_error(MIC_SUPPORT_MISSING_NOTICE)}, false},
        {"neither the saved nor the default microphone opens",
         [](auto& t, auto& o) {
             t.audio_.set_devices({{0, "Mic", os::host_api::kAlsa, 1, 16000.0}, {5, "USB", os::host_api::kAlsa, 1, 48000.0}}, 0);
             t.audio_.refuse_device(0);
             t.audio_.refuse_device(5);
             o.device_index = 5;
         },
         {worker_error(MIC_NOT_OPENED_NOTICE)}, false},
        {"the default microphone does not open", [](auto& t, auto&) { t.audio_.refuse_device(0); },
         {worker_error(MIC_NOT_OPENED_NOTICE)}, false},
        {"a saved microphone gone falls back to the default quietly",
         [](auto& t, auto& o) {
             t.backend_.add_transcript("from the default microphone");
             o.device_index = 9;
         },
         {"text:from the default microphone"}, true},
        {"the microphone stops while the room is measured", [](auto& t, auto&) { t.audio_.fail_after(2); },
         {worker_error(MIC_STOPPED_NOTICE)}, false},
        {"stopped before anything was read", [](auto&, auto&) {}, {worker_error(NO_AUDIO_NOTICE)}, false},
        {"too short",
         [](auto& t, auto& o) {
             t.audio_.set_signal(FakeAudioInput::script({{Piece::Silence, 0.4}, {Piece::Tone, 0.1, 9000, 220}}));
             o.silence_secs = 0.1;
         },
         {worker_error(TOO_SHORT_NOTICE)}, false},
        {"room noise only",
         [](auto& t, auto& o) {
             t.audio_.set_signal(FakeAudioInput::script({{Piece::Noise, 60, 20}}));
             o.no_speech_secs = 1.0;
         },
         {worker_error(NO_SPEECH_NOTICE)}, false},
        {"loud room noise that peaks over 600 is written up",
         [](auto& t, auto& o) {
             t.audio_.set_signal(FakeAudioInput::script({{Piece::Noise, 60, 700}}));
             o.no_speech_secs = 1.0;
             t.backend_.add_transcript("something");
         },
         {"text:something"}, true},
        {"too quiet even with auto gain",
         [](auto& t, auto&) { t.audio_.set_signal(spoken(1.0, 400)); }, {worker_error(TOO_QUIET_NOTICE)}, true},
        {"auto gain lifts a quiet voice",
         [](auto& t, auto&) {
             t.audio_.set_signal(spoken(1.0, 7000));
             t.backend_.add_transcript("lifted");
         },
         {"text:lifted"}, true},
        {"without auto gain a peak under 8000 is too quiet",
         [](auto& t, auto&) {
             settings::voice_auto_gain.set(t.config_, false);
             t.audio_.set_signal(spoken(1.0, 7000));
         },
         {worker_error(TOO_QUIET_NOTICE)}, true},
        {"without auto gain an RMS under 350 is too quiet",
         [impulses](auto& t, auto&) {
             settings::voice_auto_gain.set(t.config_, false);
             t.audio_.set_signal(impulses);
         },
         {worker_error(TOO_QUIET_NOTICE)}, true},
        {"without auto gain a loud voice goes through",
         [](auto& t, auto&) {
             settings::voice_auto_gain.set(t.config_, false);
             t.audio_.set_signal(spoken(1.0, 9000));
             t.backend_.add_transcript("plain");
         },
         {"text:plain"}, true},
        {"a cloud \"Thank you.\" is no words",
         [](auto& t, auto&) {
             t.install_engine();
             t.backend_.add_transcript("Thank you.");
         },
         {worker_error(UNCLEAR_NOTICE)}, true},
        {"the cloud fails and there is no local engine",
         [](auto& t, auto&) {
             t.backend_.queue(kTranscribeRoute, FakeBackend::json_reply(500, FakeBackend::error_body("provider_down", "down")));
         },
         {worker_error(DICTATION_FAILED_NOTICE)}, true},
        {"fully local mode without a local engine",
         [](auto& t, auto&) { settings::privacy_mode.set(t.config_, "fully_local"); },
         {worker_error(privacy::FULLY_LOCAL_DICTATION_NOTICE)}, true},
        {"the local model fails after the cloud: only its own sentence",
         [](auto& t, auto&) {
             t.install_engine()->fail_decode = true;
             t.backend_.queue(kTranscribeRoute, FakeBackend::json_reply(503, FakeBackend::error_body("busy", "busy")));
         },
         {worker_error(LOCAL_TRANSCRIBE_FAILED_NOTICE)}, true},
        {"the cloud's words", [](auto& t, auto&) { t.backend_.add_transcript("  buy oat milk  "); },
         {"text:buy oat milk"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeechWorkerTest& t = *this;
        // A fresh machine and settings for each case.
        t.audio_.reset();
        t.audio_.set_signal(spoken(1.0));
        settings::voice_auto_gain.set(config_, true);
        settings::privacy_mode.set(config_, "balanced");
        set_speech_engine(nullptr);
        clear_model_cache();
        reset_cloud_fallback_state();
        log_.events.clear();
        SpeechOptions o;
        c.setup(t, o);
        const bool stop_first = std::string(c.name) == "stopped before anything was read";
        record(o, false, [stop_first](SpeechWorker& w) {
            if (stop_first) w.stop_recording();
        });
        EXPECT_EQ(log_.endings(), c.endings);
        const auto events = log_.snapshot();
        EXPECT_EQ(log_.count_prefix("started"), c.started ? 1 : 0);
        if (c.started && !events.empty()) {
            EXPECT_EQ(events.front(), "started");
        }
        expect_closed();
        wait_for_fallback_warm();
    }
}

TEST_F(SpeechWorkerTest, TheCloudIsNotAskedAgainForALocalDecodeAfterAnEmptyAnswer) {
    auto engine = install_engine();
    backend_.add_transcript("Thanks for watching!");
    record();
    EXPECT_EQ(log_.endings(), std::vector<std::string>{worker_error(UNCLEAR_NOTICE)});
    EXPECT_TRUE(engine->decodes().empty());
    EXPECT_EQ(backend_.count(kTranscribeRoute), 1);
}

// Real speech: an espeak-ng recording at 22050 Hz, on a device that claims
// 16 kHz and opens only at its own rate.
std::optional<std::pair<Samples, int>> speech_wav(const std::string& dir) {
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty()) return std::nullopt;
    const QString file = QString::fromStdString(dir + "/speech.wav");
    QProcess p;
    p.start(espeak, {QStringLiteral("-w"), file, QStringLiteral("Please remind me to call the dentist tomorrow.")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 44 || bytes.mid(0, 4) != "RIFF") return std::nullopt;
    std::uint32_t rate = 0;
    std::memcpy(&rate, bytes.constData() + 24, 4);
    // The data chunk, wherever it starts.
    int at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint32_t len = 0;
        std::memcpy(&len, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data") {
            const int n = static_cast<int>(std::min<std::uint32_t>(len, bytes.size() - at - 8) / 2);
            Samples s(static_cast<std::size_t>(n));
            std::memcpy(s.data(), bytes.constData() + at + 8, static_cast<std::size_t>(n) * 2);
            return std::make_pair(std::move(s), static_cast<int>(rate));
        }
        at += 8 + static_cast<int>(len);
    }
    return std::nullopt;
}

TEST_F(SpeechWorkerTest, SpeechFromADeviceThatOnlyTakesItsOwnRateReachesTheCloud) {
    auto wav = speech_wav(dir_.path());
    if (!wav) GTEST_SKIP() << "espeak-ng is not installed";
    ASSERT_EQ(wav->second, 22050);
    Samples speech = std::move(wav->first);
    speech.insert(speech.begin(), 22050 / 2, 0);  // the room, before the person speaks
    audio_.set_devices({{0, "Built-in Microphone", os::host_api::kAlsa, 1, 16000.0}}, 0);
    audio_.accept_rates(0, {22050});
    audio_.set_signal(FakeAudioInput::samples(speech, 3.0));
    backend_.add_transcript("Please remind me to call the dentist tomorrow.");

    record();
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:Please remind me to call the dentist tomorrow."});

    std::vector<std::pair<int, int>> tried;
    for (const auto& c : audio_.open_calls()) tried.emplace_back(c.rate, c.frames);
    const std::vector<std::pair<int, int>> expected = {{16000, 1024}, {48000, 3072}, {44100, 2822}, {32000, 2048},
                                                       {22050, 1411}};
    EXPECT_EQ(tried, expected);
    expect_closed();

    // The upload: a 16 kHz WAV about as long as the speech (its quiet ends
    // trimmed, 0.4 s of edge silence added).
    const auto uploads = backend_.requests(kTranscribeRoute);
    ASSERT_EQ(uploads.size(), 1u);
    const std::string wav16 = uploads[0].files.count("audio") ? uploads[0].files.at("audio") : std::string();
    ASSERT_GT(wav16.size(), 44u);
    std::uint32_t rate = 0;
    std::memcpy(&rate, wav16.data() + 24, 4);
    EXPECT_EQ(rate, 16000u);
    const double seconds = static_cast<double>(wav16.size() - 44) / 2 / 16000;
    const double spoken_secs = static_cast<double>(speech.size()) / 22050 - 0.5;
    EXPECT_GT(seconds, spoken_secs * 0.8);
    EXPECT_LT(seconds, spoken_secs + 1.5);
    EXPECT_EQ(uploads[0].header("x-zuveve-token"), "session-token");
}

TEST_F(SpeechWorkerTest, CancelDuringAHeldUploadEmitsNothingAndSkipsTheLocalModel) {
    auto engine = install_engine();
    FakeBackend::Reply held = FakeBackend::json_reply(200, json{{"text", "too late"}});
    held.hold = true;
    backend_.queue(kTranscribeRoute, held);
    worker_ = std::make_unique<SpeechWorker>(SpeechOptions{.config = &config_, .services = {.token = signed_in()}});
    watch_worker(*worker_, log_);
    worker_->start();
    ASSERT_TRUE(backend_.wait_held(kTranscribeRoute));
    worker_->cancel();
    backend_.release();
    ASSERT_TRUE(worker_->wait(30000));
    EXPECT_EQ(log_.snapshot(), std::vector<std::string>{"started"});
    EXPECT_TRUE(engine->decodes().empty());
    expect_closed();
}

TEST_F(SpeechWorkerTest, CancelWhileRecordingEndsSilently) {
    audio_.set_signal(FakeAudioInput::script({{Piece::Tone, 600, 9000, 220}}));
    audio_.set_read_delay_ms(1);
    worker_ = std::make_unique<SpeechWorker>(
        SpeechOptions{.config = &config_, .max_secs = 600, .services = {.token = signed_in()}});
    watch_worker(*worker_, log_);
    worker_->start();
    ASSERT_TRUE(audio_.wait_blocks(20));
    worker_->cancel();
    ASSERT_TRUE(worker_->wait(30000));
    EXPECT_TRUE(log_.snapshot().empty());
    EXPECT_EQ(backend_.count(kTranscribeRoute), 0);
    expect_closed();
}

TEST_F(SpeechWorkerTest, AWarmUpThatFailedMomentsAgoGoesStraightToTheLocalModel) {
    auto engine = install_engine();
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port());
    settings::zuveve_backend_url.set(config_, unreachable);
    ASSERT_FALSE(warm_connection(unreachable, 2.0));
    ASSERT_TRUE(recent_warm_failed(unreachable));
    std::vector<std::string> shown;
    SpeechOptions o;
    o.services.notices = [&shown](const std::string& message, const std::string&, int) {
        shown.push_back(message);
        return true;
    };
    record(std::move(o));
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:hello world"});
    EXPECT_EQ(engine->decodes_with_beam(5), 1);
    const CloudFallbackState st = cloud_fallback_state();
    EXPECT_EQ(st.consecutive_failures, 1);
    EXPECT_EQ(st.last_reason, "offline");
    // The person is told through what this recording was lent.
    EXPECT_EQ(shown, std::vector<std::string>{cloud_fallback_message("offline")});
    EXPECT_EQ(st.notices_shown, 1);
}

TEST_F(SpeechWorkerTest, FullyLocalModeOpensNoConnection) {
    auto engine = install_engine();
    settings::privacy_mode.set(config_, "fully_local");
    settings::voice_backend.set(config_, "cloud");
    record();
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:hello world"});
    // The warm-up thread had its chance: it starts with the recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(backend_.accepts(), 0);
    EXPECT_EQ(backend_.total(), 0u);
}

TEST_F(SpeechWorkerTest, LocalFirstKeepsTheWordsHereOnlyWhenAModelIsInMemory) {
    auto engine = install_engine();
    SpeechOptions o;
    o.local_first = true;
    // No model in memory: the cloud still writes it up (the person pressed
    // the key), and nothing is loaded for it.
    backend_.add_transcript("from the cloud");
    open_cloud_connection();
    record(o);
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:from the cloud"});
    EXPECT_TRUE(engine->loads().empty());
    const std::size_t asked = backend_.total();
    // With the model in memory the cloud is not asked at all.
    prewarm_whisper(&config_);
    log_.events.clear();
    record(o);
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:hello world"});
    EXPECT_EQ(backend_.total(), asked);
}

TEST_F(SpeechWorkerTest, PartialsComeOnlyFromAModelAlreadyInMemoryOneAtATime) {
    auto engine = install_engine();
    audio_.set_signal(spoken(6.0));
    audio_.set_read_delay_ms(2);
    backend_.add_transcript("final words");
    SpeechOptions o;
    o.clock = [this] { return audio_.blocks_read() * 0.064; };

    // Not in memory: no partial pass, and nothing is loaded for one.
    open_cloud_connection();
    record(o, true);
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:final words"});
    EXPECT_TRUE(engine->loads().empty());
    EXPECT_EQ(log_.count_prefix("partial:"), 0);

    // In memory: passes at least 1.5 s of recording apart.
    prewarm_whisper(&config_);
    backend_.add_transcript("final words");
    log_.events.clear();
    record(o, true);
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:final words"});
    // Each pass decodes what was recorded when it started: the recordings
    // they were given grew by at least 1.5 s from one pass to the next.
    const std::vector<std::size_t> lengths = engine->decode_lengths();
    ASSERT_GE(lengths.size(), 3u);
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(static_cast<double>(lengths[i] - lengths[i - 1]) / 16000.0, 1.5) << i;
    EXPECT_EQ(log_.count_prefix("partial:"), static_cast<int>(lengths.size()));
    EXPECT_EQ(log_.snapshot().back(), "text:final words");
}

TEST_F(SpeechWorkerTest, AStuckPartialIsAwaitedOneSecondAndThenSaysNothing) {
    auto engine = install_engine();
    prewarm_whisper(&config_);
    engine->hold_quick_decodes();
    audio_.set_signal(spoken(6.0));
    backend_.add_transcript("final words");
    SpeechOptions o;
    o.clock = [this] { return audio_.blocks_read() * 0.064; };
    const auto started = std::chrono::steady_clock::now();
    record(o, true);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(engine->decodes_with_beam(1), 1);  // never a second pass beside the first
    EXPECT_EQ(log_.endings(), std::vector<std::string>{"text:final words"});
    EXPECT_GE(took, 0.9);
    engine->release_quick_decodes();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log_.count_prefix("partial:"), 0);
}

}  // namespace
}  // namespace orvane::dictation
