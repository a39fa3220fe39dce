// The player of a flashcard's audio clip (a WAV, MP3, OGG or any file the
// platform's media playback reads).  Separate from the interface sounds,
// which are short generated cues.
//
// One player per card surface, made on its first play and ended with it.
// Nothing here ever throws: without a media backend every operation is a
// harmless no-op, and a clip that cannot be played leaves no trace.
//
// Each surface is handed the factory of its player by whoever builds it
// (the program's is `clip_players`), so tests hand a recording player's.
// GUI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace orvane::gui::card_audio {

inline constexpr float VOLUME = 0.9f;

// What a card surface plays its clips through.
class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    // Stops what plays, takes the file as the source and plays it from its
    // start; false for an empty path, a missing file, no media backend or
    // any failure.
    virtual bool play(const QString& path) = 0;
    // Stops playback; failures are ignored.
    virtual void stop() = 0;
};

class CardAudio final : public ClipPlayer {
public:
    CardAudio();
    ~CardAudio() override;
    CardAudio(const CardAudio&) = delete;
    CardAudio& operator=(const CardAudio&) = delete;

    bool play(const QString& path) override;
    void stop() override;

    // A media backend answered: clips can be played at all.
    bool available() const;
    // The clip set by the last play that started (empty before).
    QString source() const;
    // The backend reports the playing state now.
    bool playing() const;
    // The backend reported an error for the current clip.
    bool failed() const;
    // Where the current clip is, in milliseconds (it moves while sound flows).
    qint64 position_ms() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

using Factory = std::function<std::unique_ptr<ClipPlayer>()>;
// The program's players: a new CardAudio each time.
Factory clip_players();

}  // namespace orvane::gui::card_audio
