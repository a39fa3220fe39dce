// One recording through the real microphone stack (run by
// real_microphone.sh inside its private sound server): the worker records
// the default microphone through PortAudio, the spoken WAV is played into
// it 0.5 s later, and the recording must end by itself on the silence
// after the speech and reach the fake backend as a loud enough 16 kHz WAV.
// Exit 0: passed; 1: failed; 77: skipped (PortAudio cannot open a stream).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/config_manager.h"
#include "core/settings.h"
#include "dictation/backend_access.h"
#include "dictation/speech_worker.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "oslayer/audio_input.h"

using namespace orvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString wav = QString::fromLocal8Bit(argv[1]);
    std::string why;
    if (!os::audio_input().available(&why)) {
        std::printf("skipped: PortAudio did not start: %s\n", why.c_str());
        return 77;
    }
    const auto default_input = os::audio_input().default_input_device();
    for (const os::AudioDevice& d : os::audio_input().devices())
        if (d.max_input_channels > 0)
            std::printf("input %d%s: %s (host API type %d, %.0f Hz)\n", d.index,
                        default_input && *default_input == d.index ? " [default]" : "", d.name.c_str(),
                        d.host_api_type, d.default_sample_rate);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    test::FakeBackend backend;
    backend.add_transcript("Please remind me to call the dentist tomorrow.");
    settings::zuveve_backend_url.set(config, backend.base_url());

    QElapsedTimer clock;
    clock.start();
    dictation::SpeechWorker worker(dictation::SpeechOptions{
        .config = &config, .emit_partials = false, .services = {.token = [] { return std::string("token"); }}});
    std::mutex mu;
    std::string text, error;
    bool started = false;
    double loudest = 0.0;
    int levels = 0;
    double first_block_at = -1.0;
    QObject::connect(&worker, &dictation::SpeechWorker::level_update, &worker, [&](double v) {
        std::lock_guard lock(mu);
        loudest = std::max(loudest, v);
        if (levels++ == 0) first_block_at = clock.elapsed() / 1000.0;
    }, Qt::DirectConnection);
    QObject::connect(&worker, &dictation::SpeechWorker::transcribing_started, &worker, [&] {
        std::lock_guard lock(mu);
        started = true;
    }, Qt::DirectConnection);
    QObject::connect(&worker, &dictation::SpeechWorker::text_ready, &worker, [&](const QString& t) {
        std::lock_guard lock(mu);
        text = t.toStdString();
    }, Qt::DirectConnection);
    QObject::connect(&worker, &dictation::SpeechWorker::error_occurred, &worker, [&](const QString& t) {
        std::lock_guard lock(mu);
        error = t.toStdString();
    }, Qt::DirectConnection);

    worker.start();
    QProcess player;
    QTimer::singleShot(500, &app, [&] {
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("feed"), wav});
    });
    while (!worker.isFinished() && clock.elapsed() < 40000) orvane::test::run_events_once();
    const double took = clock.elapsed() / 1000.0;
    if (!worker.wait(20000)) {
        std::printf("FAILED: the worker did not end\n");
        return 1;
    }
    player.waitForFinished(5000);
    std::printf("player exit %d: %s; %d blocks from %.1f s, loudest level %.2f\n", player.exitCode(),
                player.readAllStandardError().trimmed().constData(), levels, first_block_at, loudest);

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        failures += ok ? 0 : 1;
    };
    std::printf("recording and write-up took %.1f s; error: %s\n", took, error.c_str());
    check(started, "the recording was written up");
    check(text == "Please remind me to call the dentist tomorrow.", "the fake backend's words came back");
    // The speech lasts about 3 s: a recording that ran to its 20 s limit
    // never heard the silence after it.
    check(took < 12.0, "the recording ended by itself on the silence after the speech");
    const auto uploads = backend.requests("POST /v1/transcribe");
    check(uploads.size() == 1, "one upload reached the fake backend");
    if (!uploads.empty() && uploads[0].files.count("audio")) {
        const std::string& body = uploads[0].files.at("audio");
        std::uint32_t rate = 0;
        if (body.size() > 44) std::memcpy(&rate, body.data() + 24, 4);
        int peak = 0;
        for (std::size_t i = 44; i + 1 < body.size(); i += 2) {
            std::int16_t s = 0;
            std::memcpy(&s, body.data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        const double secs = body.size() > 44 ? static_cast<double>(body.size() - 44) / 2 / 16000 : 0.0;
        std::printf("upload: %u Hz, %.1f s, peak %d\n", rate, secs, peak);
        check(rate == 16000, "the upload is 16 kHz");
        check(peak > 6000, "the recording peaks over 6000");
        check(secs > 1.5 && secs < 8.0, "the upload holds the speech and little else");
    } else {
        check(false, "the upload carries the audio");
    }
    return failures ? 1 : 0;
}
