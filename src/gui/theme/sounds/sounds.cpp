#include "gui/theme/sounds/sounds.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <system_error>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/store_files.h"

namespace orvane::gui::theme::sounds {

namespace fs = std::filesystem;

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

double sine(double f, double x) { return std::sin(kTau * f * x); }

// Linear attack, then an exponential release over the last `release`
// seconds of the tone.
double env(double t, double duration, double attack = 0.005, double release = 0.3) {
    if (t < attack) return t / attack;
    const double r = std::max(0.0, t - (duration - release));
    if (r > 0) return std::exp(-r / (0.4 * release));
    return 1.0;
}

std::int16_t to_sample(double v) {
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<std::int16_t>(v * 32767.0);  // truncated toward zero
}

std::size_t frames_for(double seconds) { return static_cast<std::size_t>(SAMPLE_RATE * seconds); }

template <class F>
Samples render(double seconds, F&& value) {
    Samples out(frames_for(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = to_sample(value(static_cast<double>(i) / SAMPLE_RATE));
    return out;
}

constexpr double kMission = 0.4, kReminder = 0.35, kChime = 0.12, kPing = 0.2;
constexpr double kStrike = 0.52, kStep = 0.28, kRipple = 1.5, kSunrise = 2.0;

Samples mission_complete() {
    return render(kMission, [](double t) {
        double v = 0;
        if (t < 0.22) v += 0.5 * env(t, 0.22, 0.005, 0.18) * sine(523.25, t);
        if (t >= 0.1) {
            const double t2 = t - 0.1;
            v += 0.5 * env(t2, 0.3, 0.005, 0.2) * sine(659.25, t2);
        }
        return v * 0.65;
    });
}

Samples reminder_bell() {
    return render(kReminder, [](double t) {
        return env(t, 0.35, 0.008, 0.28) *
               (0.55 * sine(660, t) + 0.2 * sine(1320, t) + 0.05 * sine(660 * 3.01, t)) * 0.55;
    });
}

Samples subtle_chime() {
    return render(kChime, [](double t) { return 0.6 * sine(740, t) * env(t, 0.12, 0.003, 0.09) * 0.45; });
}

Samples notification_ping() {
    return render(kPing, [](double t) {
        return env(t, 0.2, 0.005, 0.15) * (0.55 * sine(880, t) + 0.15 * sine(1760, t)) * 0.5;
    });
}

Samples alarm_bell() {
    return render(3 * kStrike, [](double t) {
        // The sines run on the whole tone's time; only the decay restarts
        // at each strike.
        const double local = std::fmod(t, kStrike);
        return std::exp(-local / 0.18) *
               (0.6 * sine(660, t) + 0.24 * sine(1320, t) + 0.08 * sine(660 * 3.01, t)) * 0.75;
    });
}

Samples alarm_chime() {
    static constexpr double notes[] = {523.25, 659.25, 783.99, 1046.5};
    return render(4 * kStep, [](double t) {
        const int index = std::min(3, static_cast<int>(t / kStep));
        const double local = t - index * kStep;
        const double f = notes[index];
        return env(local, kStep, 0.006, 0.22) * (0.55 * sine(f, local) + 0.15 * sine(2 * f, local)) * 0.72;
    });
}

Samples alarm_ripple() {
    return render(kRipple, [](double t) {
        const double tremolo = 0.55 + 0.45 * (0.5 + 0.5 * sine(5, t));
        return env(t, 1.5, 0.05, 0.45) * tremolo * (0.5 * sine(587.33, t) + 0.18 * sine(587.33 * 1.5, t)) * 0.68;
    });
}

Samples alarm_sunrise() {
    return render(kSunrise, [](double t) {
        const double frac = t / 2.0;
        const double f = 392 * (1 + frac);  // the pitch sweeps up over the tone
        const double swell = std::min(1.0, frac / 0.7);
        return swell * env(t, 2.0, 0.01, 0.55) * (0.52 * sine(f, t) + 0.2 * sine(2 * f, t)) * 0.7;
    });
}

struct Row {
    Sound sound;
    double seconds;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {{"mission_complete", "mission_complete.wav", &mission_complete}, kMission},
        {{"reminder_bell", "reminder_bell.wav", &reminder_bell}, kReminder},
        {{"subtle_chime", "subtle_chime.wav", &subtle_chime}, kChime},
        {{"notification_ping", "notification_ping.wav", &notification_ping}, kPing},
        {{"alarm_bell", "alarm_bell.wav", &alarm_bell}, 3 * kStrike},
        {{"alarm_chime", "alarm_chime.wav", &alarm_chime}, 4 * kStep},
        {{"alarm_ripple", "alarm_ripple.wav", &alarm_ripple}, kRipple},
        {{"alarm_sunrise", "alarm_sunrise.wav", &alarm_sunrise}, kSunrise},
    };
    return table;
}

const Row* row_of(const std::string& name) {
    for (const Row& r : rows())
        if (name == r.sound.name) return &r;
    return nullptr;
}

std::uintmax_t wav_size(double seconds) { return 44 + 2 * static_cast<std::uintmax_t>(frames_for(seconds)); }

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Through a temporary file and a rename, so a crash never leaves half a file
// under the real name.
bool write_file(const fs::path& path, const std::string& bytes) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

class EffectPlayer : public Player {
public:
    EffectPlayer(const std::string& file, double volume) {
        effect_.setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
        effect_.setVolume(static_cast<float>(volume));
        QObject::connect(&effect_, &QSoundEffect::statusChanged, &effect_, [this] {
            if (effect_.status() == QSoundEffect::Error) report_no_device();
        });
    }
    void play() override {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            report_no_device();
            return;
        }
        effect_.play();
    }
    void stop() override { effect_.stop(); }

private:
    static void report_no_device() {
        if (log::first_time("sounds: no device")) log::info("Sounds: no audio output could play them; they stay silent");
    }
    QSoundEffect effect_;
};

PlayerFactory& factory() {
    static PlayerFactory f;
    return f;
}

// Kept for the life of the process (never destroyed after the application
// object is gone).
std::map<std::string, std::unique_ptr<Player>>& players() {
    static auto* made = new std::map<std::string, std::unique_ptr<Player>>();
    return *made;
}

Player* player_for(const std::string& name) {
    auto& made = players();
    if (auto it = made.find(name); it != made.end()) return it->second.get();
    const Row* row = row_of(name);
    if (!row) return nullptr;
    const fs::path file = fs::path(sound_folder()) / row->sound.file;
    std::error_code ec;
    if (!fs::exists(file, ec)) return nullptr;
    std::unique_ptr<Player> p = factory() ? factory()(file.string(), VOLUME)
                                          : std::make_unique<EffectPlayer>(file.string(), VOLUME);
    if (!p) return nullptr;
    return made.emplace(name, std::move(p)).first->second.get();
}

bool sounds_on(ConfigManager* config) {
    try {
        if (config) return settings::sounds_enabled.get(*config);
        ConfigManager fresh;
        return settings::sounds_enabled.get(fresh);
    } catch (...) {
        return false;
    }
}

}  // namespace

const std::vector<Sound>& SOUNDS() {
    static const std::vector<Sound> table = [] {
        std::vector<Sound> out;
        for (const Row& r : rows()) out.push_back(r.sound);
        return out;
    }();
    return table;
}

Samples generate(const std::string& name) {
    const Row* row = row_of(name);
    return row ? row->sound.generate() : Samples{};
}

std::string wav_bytes(const Samples& samples, int rate) {
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data);
    out += "RIFF";
    put_u32(out, 36 + data);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, static_cast<std::uint32_t>(rate));
    put_u32(out, static_cast<std::uint32_t>(rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data);
    for (std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
    return out;
}

std::string sound_folder() {
    std::string base;
    try {
        base = local_data_base();
    } catch (...) {
        base.clear();
    }
    if (!base.empty()) return (fs::path(base) / "Vardenne" / "sounds").string();
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return (fs::path(dir.toStdString()) / "sounds").string();
}

void ensure_sounds_generated() {
    try {
        const fs::path folder = sound_folder();
        std::error_code ec;
        fs::create_directories(folder, ec);
        for (const Row& r : rows()) {
            const fs::path file = folder / r.sound.file;
            std::error_code size_ec;
            const auto size = fs::file_size(file, size_ec);
            if (!size_ec && size == wav_size(r.seconds)) continue;
            try {
                write_file(file, wav_bytes(r.sound.generate()));
            } catch (...) {
                // One sound that cannot be made leaves the others.
            }
        }
    } catch (...) {
        // A folder that cannot be written leaves every sound silent.
    }
}

void set_player_factory(PlayerFactory f) {
    players().clear();
    factory() = std::move(f);
}

void preview(const std::string& name) {
    try {
        ensure_sounds_generated();
        if (Player* p = player_for(name)) p->play();
    } catch (...) {
        // A preview never disturbs the Settings page.
    }
}

void play(const std::string& name, ConfigManager* config) {
    try {
        if (!sounds_on(config)) return;
        ensure_sounds_generated();
        if (Player* p = player_for(name)) p->play();
    } catch (...) {
        // A sound never disturbs the program.
    }
}

void play_samples(const std::string& file, const std::vector<float>& samples, int rate) {
    try {
        auto& made = players();
        const std::string key = "file:" + file;
        auto it = made.find(key);
        if (it == made.end()) {
            Samples pcm;
            pcm.reserve(samples.size());
            for (float v : samples)
                pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
            const fs::path folder = sound_folder();
            std::error_code ec;
            fs::create_directories(folder, ec);
            const fs::path path = folder / file;
            const std::string bytes = wav_bytes(pcm, rate);
            std::error_code size_ec;
            if (fs::file_size(path, size_ec) != bytes.size() || size_ec)
                if (!write_file(path, bytes)) return;
            std::unique_ptr<Player> p =
                factory() ? factory()(path.string(), 1.0) : std::make_unique<EffectPlayer>(path.string(), 1.0);
            if (!p) return;
            it = made.emplace(key, std::move(p)).first;
        }
        it->second->play();
    } catch (...) {
        // A sound never disturbs the program.
    }
}

void stop_all() {
    for (auto& [name, p] : players()) {
        try {
            p->stop();
        } catch (...) {
        }
    }
}

}  // namespace orvane::gui::theme::sounds
