// The interface sounds: nothing before they are turned on, eight WAV files
// written once (and again when one is missing or cut short), players made
// through the factory seam, and the files as Python's wave module reads them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "gui/theme/sounds/sounds.h"

namespace orvane::gui::theme::sounds {
namespace {

namespace fs = std::filesystem;

struct Made {
    std::string file;
    double volume;
    int plays = 0;
};

class RecordingPlayer : public Player {
public:
    explicit RecordingPlayer(Made* m) : m_(m) {}
    void play() override { ++m_->plays; }
    void stop() override {}

private:
    Made* m_;
};

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(sound_folder(), ec);
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        made.clear();
        set_player_factory([this](const std::string& file, double volume) {
            made.push_back(std::make_unique<Made>(Made{file, volume}));
            return std::make_unique<RecordingPlayer>(made.back().get());
        });
    }
    void TearDown() override {
        set_player_factory({});
        std::error_code ec;
        fs::remove_all(sound_folder(), ec);
    }
    void sounds_on(bool on) { config->set({"settings", "sounds_enabled"}, on); }
    std::map<std::string, fs::file_time_type> stamps() {
        std::map<std::string, fs::file_time_type> out;
        for (const auto& e : fs::directory_iterator(sound_folder())) out[e.path().filename().string()] = e.last_write_time();
        return out;
    }

    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::vector<std::unique_ptr<Made>> made;
};

TEST_F(SoundsTest, OffByDefaultNothingIsWrittenOrMade) {
    play("mission_complete", config.get());
    EXPECT_FALSE(fs::exists(sound_folder()));
    EXPECT_TRUE(made.empty());
}

TEST_F(SoundsTest, OnWritesAllEightAndPlaysAtThreeTenths) {
    sounds_on(true);
    play("subtle_chime", config.get());
    ASSERT_EQ(SOUNDS().size(), 8u);
    for (const Sound& s : SOUNDS()) EXPECT_TRUE(fs::exists(fs::path(sound_folder()) / s.file)) << s.file;
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->file, (fs::path(sound_folder()) / "subtle_chime.wav").string());
    EXPECT_DOUBLE_EQ(made[0]->volume, 0.3);
    EXPECT_EQ(made[0]->plays, 1);
    EXPECT_NE(sound_folder().find("Vardenne/sounds"), std::string::npos);

    play("subtle_chime", config.get());  // the one player, reused
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->plays, 2);

    play("no_such_sound", config.get());
    EXPECT_EQ(made.size(), 1u);

    sounds_on(false);  // off silences the next call at once
    play("subtle_chime", config.get());
    EXPECT_EQ(made[0]->plays, 2);
}

// The Settings previews sound with sounds switched off: the person hears a
// sound before choosing to have them.
TEST_F(SoundsTest, APreviewPlaysWhateverTheSwitchSays) {
    sounds_on(false);
    const char* names[] = {"mission_complete", "reminder_bell", "subtle_chime", "notification_ping"};
    for (const char* name : names) preview(name);
    ASSERT_EQ(made.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(made[i]->file, (fs::path(sound_folder()) / (std::string(names[i]) + ".wav")).string());
        EXPECT_TRUE(fs::exists(made[i]->file)) << made[i]->file;
        EXPECT_DOUBLE_EQ(made[i]->volume, 0.3);
        EXPECT_EQ(made[i]->plays, 1);
    }
    preview("reminder_bell");  // one effect per name, kept
    EXPECT_EQ(made.size(), 4u);
    EXPECT_EQ(made[1]->plays, 2);
    preview("no_such_sound");
    EXPECT_EQ(made.size(), 4u);
}

TEST_F(SoundsTest, APreviewWithoutItsFileDoesNothing) {
    // Where the folder should be there is a plain file: nothing can be written.
    fs::create_directories(fs::path(sound_folder()).parent_path());
    std::ofstream(sound_folder()) << "not a folder";
    preview("mission_complete");
    EXPECT_TRUE(made.empty());
    fs::remove(sound_folder());
}

TEST_F(SoundsTest, AMissingOrCutShortFileIsWrittenAgainAlone) {
    sounds_on(true);
    play("reminder_bell", config.get());
    const auto before = stamps();
    const fs::path folder = sound_folder();
    fs::remove(folder / "alarm_chime.wav");
    fs::resize_file(folder / "alarm_ripple.wav", 100);  // a crash mid-write
    play("reminder_bell", config.get());
    const auto after = stamps();
    ASSERT_EQ(after.size(), 8u);  // no temporary file left behind
    for (const auto& [name, when] : before) {
        if (name == "alarm_chime.wav" || name == "alarm_ripple.wav") continue;
        EXPECT_EQ(after.at(name), when) << name;
    }
    EXPECT_EQ(fs::file_size(folder / "alarm_ripple.wav"), 44u + 2u * static_cast<std::size_t>(22050 * 1.5));
    EXPECT_TRUE(fs::exists(folder / "alarm_chime.wav"));
}

TEST_F(SoundsTest, SamplesHaveTheirLengthsAndStayInRange) {
    EXPECT_EQ(generate("mission_complete").size(), 8820u);
    EXPECT_EQ(generate("alarm_bell").size(), 34398u);
    EXPECT_TRUE(generate("nope").empty());
    for (const Sound& s : SOUNDS()) {
        const Samples samples = s.generate();
        ASSERT_FALSE(samples.empty()) << s.name;
        bool sounded = false;
        for (std::int16_t v : samples) {
            EXPECT_GE(v, -32767);
            sounded = sounded || v != 0;
        }
        EXPECT_TRUE(sounded) << s.name;
        EXPECT_EQ(samples.front(), 0) << s.name;  // every tone starts from silence
    }
}

TEST_F(SoundsTest, PythonsWaveModuleReadsEveryFile) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    ensure_sounds_generated();
    const char* script = R"(
import sys, wave, array, os
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    w = wave.open(os.path.join(folder, name), 'rb')
    frames = w.readframes(w.getnframes())
    samples = array.array('h', frames)
    print(name, w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), min(samples), max(samples))
)";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromStdString(sound_folder())});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList f = line.split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 7);
        EXPECT_EQ(f[1], QStringLiteral("1"));
        EXPECT_EQ(f[2], QStringLiteral("2"));
        EXPECT_EQ(f[3], QStringLiteral("22050"));
        if (f[0] == QStringLiteral("mission_complete.wav")) {
            EXPECT_EQ(f[4], QStringLiteral("8820"));
        }
        if (f[0] == QStringLiteral("alarm_bell.wav")) {
            EXPECT_EQ(f[4], QStringLiteral("34398"));
        }
        EXPECT_GE(f[5].toInt(), -32767);
        EXPECT_LE(f[6].toInt(), 32767);
    }
}

}  // namespace
}  // namespace orvane::gui::theme::sounds
