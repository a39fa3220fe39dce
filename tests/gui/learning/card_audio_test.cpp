// CardAudio over the platform's media playback: the refusals that need no
// backend, and a second play that takes the new clip (where a backend
// answers; skipped without one).
#include <QFile>

#include "fakes/test_util.h"
#include "gui/flashcards/card_audio/card_audio.h"
#include "gui/theme/sounds/sounds.h"

using namespace orvane;
using gui::card_audio::CardAudio;

TEST(CardAudio, RefusesAnEmptyOrMissingPath) {
    CardAudio audio;
    EXPECT_FALSE(audio.play(QString()));
    EXPECT_FALSE(audio.play(QStringLiteral("/no/such/clip.wav")));
    EXPECT_TRUE(audio.source().isEmpty());
    audio.stop();  // harmless with nothing playing
}

TEST(CardAudio, ASecondPlayRestartsWithTheNewClip) {
    // No sound server at all: whatever server another test is starting or
    // stopping beside this one once left the player waiting past the
    // deadline.  The clips playing for real are CardAudioOnASoundServer's.
    const QByteArray old_server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-no-sound-server");
    struct Restore {
        QByteArray value;
        ~Restore() {
            if (value.isNull()) qunsetenv("PULSE_SERVER");
            else qputenv("PULSE_SERVER", value);
        }
    } restore{old_server};
    CardAudio audio;
    if (!audio.available()) GTEST_SKIP() << "no media backend here";
    test::TempDir dir;
    const std::string wav = gui::theme::sounds::wav_bytes(gui::theme::sounds::generate("subtle_chime"));
    const QString first = QString::fromStdString(dir.file("first.wav"));
    const QString second = QString::fromStdString(dir.file("second.wav"));
    test::write_bytes(first.toStdString(), QByteArray::fromStdString(wav));
    test::write_bytes(second.toStdString(), QByteArray::fromStdString(wav));
    EXPECT_TRUE(audio.play(first));
    EXPECT_EQ(audio.source(), first);
    EXPECT_TRUE(audio.play(second));
    EXPECT_EQ(audio.source(), second);
}

TEST(CardAudio, TheProgramsPlayersAreOneCardAudioPerSurface) {
    const gui::card_audio::Factory players = gui::card_audio::clip_players();
    const auto first = players();
    const auto second = players();
    EXPECT_TRUE(dynamic_cast<CardAudio*>(first.get()));
    EXPECT_TRUE(dynamic_cast<CardAudio*>(second.get()));
    EXPECT_NE(first.get(), second.get());
}
