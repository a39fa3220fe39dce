// The teleprompter's voice detector through the real microphone stack
// (run by real_microphone.sh inside its private sound server): the
// detector opens the default microphone as a float callback stream through
// PortAudio, the spoken WAV is played into it 1 s later, and is_speaking
// must be true during the speech and false again half a second after it.
// Exit 0: passed; 1: failed; 77: skipped (PortAudio cannot start).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "dictation/voice_activity.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "oslayer/audio_input.h"

using namespace orvane;

namespace {

// The length of a PCM WAV in seconds (0 when it cannot be read).
double wav_seconds(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    const QByteArray head = f.read(44);
    if (head.size() < 44) return 0.0;
    std::uint32_t byte_rate = 0;
    std::memcpy(&byte_rate, head.constData() + 28, 4);
    return byte_rate ? static_cast<double>(f.size() - 44) / byte_rate : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString wav = QString::fromLocal8Bit(argv[1]);
    std::string why;
    if (!os::audio_input().available(&why)) {
        std::printf("skipped: PortAudio did not start: %s\n", why.c_str());
        return 77;
    }
    const double speech_len = wav_seconds(wav);
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    dictation::VoiceActivity voice(&config);
    if (!voice.start()) {
        std::printf("FAILED: the detector did not start: %s\n", voice.error().c_str());
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QProcess player;
    double played_at = -1.0;
    struct Sample {
        double t;
        bool speaking;
    };
    std::vector<Sample> samples;
    while (clock.elapsed() < 1000 + static_cast<qint64>(speech_len * 1000) + 3000) {
        const double t = clock.elapsed() / 1000.0;
        if (played_at < 0 && t >= 1.0) {
            player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("feed"), wav});
            played_at = t;
        }
        samples.push_back({t, voice.is_speaking()});
        orvane::test::run_events_once();
        QThread::msleep(20);
    }
    player.waitForFinished(5000);
    voice.stop();

    double first = -1.0, last = -1.0;
    int during = 0, heard = 0;
    for (const Sample& s : samples)
        if (s.speaking) {
            if (first < 0) first = s.t;
            last = s.t;
        }
    for (const Sample& s : samples)
        if (s.t >= first && s.t <= last) {
            ++during;
            heard += s.speaking ? 1 : 0;
        }
    bool quiet_after = true;
    bool quiet_before = true;
    for (const Sample& s : samples) {
        if (s.t > last + 0.5 && s.speaking) quiet_after = false;
        if (s.t < played_at && s.speaking) quiet_before = false;
    }
    std::printf("speech of %.2f s played at %.2f s; heard from %.2f to %.2f s, %d of %d looks; level %.4f, floor %.4f\n",
                speech_len, played_at, first, last, heard, during, voice.level(), voice.noise_floor());
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        failures += ok ? 0 : 1;
    };
    check(speech_len > 1.0, "the spoken WAV is there");
    check(quiet_before, "silence before the speech is not speaking");
    // The player's own start (a process, a connection to the sound server and
    // its first buffer) comes before anything reaches the microphone: about a
    // third of a second on a busy machine, as the end of the speech shows.
    check(first >= played_at && first < played_at + 1.1, "speaking as soon as the speech starts");
    check(last > played_at + speech_len - 0.8 && last < played_at + speech_len + 0.8,
          "speaking until the speech ends");
    // Words have short gaps between them; the level follows them closely.
    check(during > 0 && heard * 2 >= during, "speaking for most of the speech");
    check(quiet_after, "not speaking from half a second after the speech");
    return failures == 0 ? 0 : 1;
}
