// The program's quiet interface sounds.  None is shipped as a recording:
// each is synthesised from sine tones the first time a sound is needed,
// written once as a WAV file (mono, 16-bit, 22050 Hz) under the local data
// folder and played from there as a preloaded short sound effect.
//
// Sounds are off until the person turns them on (settings.sounds_enabled);
// callers just call play() and never need to know.  play() never blocks and
// never throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::theme::sounds {

inline constexpr int SAMPLE_RATE = 22050;
inline constexpr double VOLUME = 0.3;

using Samples = std::vector<std::int16_t>;

struct Sound {
    const char* name;
    const char* file;
    Samples (*generate)();
};

// Every sound, in the order they are generated.
const std::vector<Sound>& SOUNDS();

// The sound's samples, or nothing for a name not in the table.
Samples generate(const std::string& name);

// A whole WAV file (44-byte header and the samples).
std::string wav_bytes(const Samples& samples, int rate = SAMPLE_RATE);

// The folder the files live in: <local data>/Vardenne/sounds, else a
// sounds folder beside the program.
std::string sound_folder();

// Writes every file that is missing or whose size is not the size its
// samples make (a file cut short by a crash is written again).  Each file
// goes through a temporary file and a rename.  Never throws.
void ensure_sounds_generated();

// One player per sound name, made on first use.
class Player {
public:
    virtual ~Player() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};
// Makes a player of a file at a volume; nullptr when it cannot.
using PlayerFactory = std::function<std::unique_ptr<Player>(const std::string& file, double volume)>;
// Replaces how players are made (tests record them); an empty factory puts
// back the real sound effect.  Drops every player made so far.
void set_player_factory(PlayerFactory factory);

// Plays the sound when sounds are on (read from `config`, else from a
// freshly read configuration).  A name not in the table does nothing.
void play(const std::string& name, ConfigManager* config = nullptr);

// Plays the sound whatever `settings.sounds_enabled` says (the Settings
// preview, heard before sounds are switched on): the files are made first;
// a name not in the table or a missing file does nothing.
void preview(const std::string& name);

// Plays a short tone of the caller's own (mono, -1 to 1, at `rate`),
// written once as `file` in the sound folder.  Whether it should sound at
// all is the caller's choice; nothing plays where there is no output.
// Never blocks and never throws.
void play_samples(const std::string& file, const std::vector<float>& samples, int rate);

// Stops every player made so far.
void stop_all();

}  // namespace orvane::gui::theme::sounds
