// Plays a spoken WAV through CardAudio on the private sound server the
// script started, and waits until the media backend reports it playing
// and the clip's position moves.
// Exits 77 (skipped) when no media backend answers.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>

#include "fakes/event_wait.h"
#include "gui/flashcards/card_audio/card_audio.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    orvane::gui::card_audio::CardAudio audio;
    if (!audio.available()) {
        std::printf("skipped: no media backend\n");
        return 77;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]);
    if (!audio.play(clip)) {
        std::printf("play refused the clip\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        orvane::test::run_events_once();
        // Playing, and the clip's position moves: sound reaches the sink.
        if (audio.playing() && !audio.failed() && audio.position_ms() > 0) {
            std::printf("playing after %lld ms (at %lld ms of the clip)\n", static_cast<long long>(t.elapsed()),
                        static_cast<long long>(audio.position_ms()));
            return 0;
        }
        if (audio.failed()) break;
        QThread::msleep(20);
    }
    std::printf("never reached the playing state (failed: %d)\n", audio.failed() ? 1 : 0);
    return 1;
}
