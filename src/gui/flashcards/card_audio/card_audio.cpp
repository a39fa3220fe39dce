#include "gui/flashcards/card_audio/card_audio.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <exception>

#include "core/caught.h"

namespace orvane::gui::card_audio {

struct CardAudio::Parts {
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QMediaPlayer> player;
};

CardAudio::CardAudio() : parts_(std::make_unique<Parts>()) {
    try {
        parts_->output = std::make_unique<QAudioOutput>();
        parts_->output->setVolume(VOLUME);
        parts_->player = std::make_unique<QMediaPlayer>();
        parts_->player->setAudioOutput(parts_->output.get());
    } catch (const std::exception&) {
        log_caught("card audio: player");
        parts_->player.reset();
        parts_->output.reset();
    }
}

CardAudio::~CardAudio() {
    try {
        if (parts_->player) parts_->player->stop();
    } catch (const std::exception&) {
        log_caught("card audio: stop at the end");
    }
}

bool CardAudio::available() const { return parts_->player && parts_->player->isAvailable(); }

bool CardAudio::play(const QString& path) {
    if (path.isEmpty() || !available()) return false;
    try {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable()) return false;
        QMediaPlayer& p = *parts_->player;
        p.stop();
        p.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        p.setPosition(0);
        p.play();
        return p.error() == QMediaPlayer::NoError;
    } catch (const std::exception&) {
        log_caught("card audio: play");
        return false;
    }
}

void CardAudio::stop() {
    try {
        if (parts_->player) parts_->player->stop();
    } catch (const std::exception&) {
        log_caught("card audio: stop");
    }
}

QString CardAudio::source() const {
    return parts_->player ? parts_->player->source().toLocalFile() : QString();
}

bool CardAudio::playing() const {
    return parts_->player && parts_->player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 CardAudio::position_ms() const { return parts_->player ? parts_->player->position() : 0; }

bool CardAudio::failed() const { return parts_->player && parts_->player->error() != QMediaPlayer::NoError; }

Factory clip_players() {
    return [] { return std::unique_ptr<ClipPlayer>(std::make_unique<CardAudio>()); };
}

}  // namespace orvane::gui::card_audio
