// What the flashcard review tests share: a temporary folder with a real
// flashcard store and configuration, a manual clock at a chosen local
// time, a recording clip player in place of the media backend, and a
// monitor whose readings the test sets; a box's rich text read back.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/learning_store.h"
#include "fakes/test_util.h"
#include "gui/flashcards/card_audio/card_audio.h"
#include "gui/theme/motion.h"
#include "monitor/window_monitor.h"

namespace orvane::test {

// A box's rich text as the person reads it: line breaks and the escaped
// characters back.
inline QString read_back(QString body) {
    body.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    for (const auto& [escaped, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"},
                                         {"&amp;", "&"}})
        body.replace(QLatin1String(escaped), QLatin1String(plain));
    return body;
}

// A setting written straight through the registry, as a test's autosave.
inline std::function<bool(const settings::Entry&, const json&)> registry_autosave(ConfigManager& config) {
    return [&config](const settings::Entry& entry, const json& value) { return entry.set_json(config, value); };
}

// Every clip any surface played, in order.
inline std::vector<QString>& played_clips() {
    static std::vector<QString> clips;
    return clips;
}

class RecordingPlayer final : public gui::card_audio::ClipPlayer {
public:
    bool play(const QString& path) override {
        played_clips().push_back(path);
        return !path.isEmpty();
    }
    void stop() override {}
};

// The players a test's card surfaces are handed: each records its clips.
inline gui::card_audio::Factory recording_players() {
    return [] { return std::unique_ptr<gui::card_audio::ClipPlayer>(std::make_unique<RecordingPlayer>()); };
}

class FakeMonitor final : public monitor::WindowMonitor {
public:
    bool held = false;
    double idle = 0.0;
    bool sensitive = false;
    bool good = true;
    bool good_throws = false;
    bool suppressed() const override { return held; }
    double last_idle_reading() const override { return idle; }
    bool last_sample_sensitive() const override { return sensitive; }
    bool good_moment_to_interrupt() const override {
        if (good_throws) throw std::runtime_error("no reading");
        return good;
    }
};

class LearningFixture : public ::testing::Test {
public:
    LearningFixture()
        : clock_(1'765'000'000.0),
          scoped_(clock_),
          config_(dir_.file("config.json"), default_config()),
          store_(dir_.file("learning.json")) {
        set_local(10, 0);
        played_clips().clear();
        gui::theme::motion::set_reduce_motion(true);
    }

    // Today (a fixed date) at a local time.
    void set_local(int hour, int minute, int day_offset = 0) {
        clock_.set_local(QDateTime(QDate(2026, 3, 2).addDays(day_offset), QTime(hour, minute)));
    }

    // A clip file in the store's media folder.
    std::string make_clip(const std::string& name) {
        QDir().mkpath(QString::fromStdString(store_.media_dir()));
        write_bytes(store_.media_dir() + "/" + name, QByteArray("RIFF....WAVE"));
        return name;
    }

    LearningItem add(const std::string& front, const std::string& back = "answer", const std::string& deck = {},
                     const std::string& audio_front = {}, const std::string& audio_back = {}) {
        auto card = store_.add(front, back, deck, audio_front, audio_back);
        EXPECT_TRUE(card);
        return card ? *card : LearningItem{};
    }

    TempDir dir_;
    ManualClock clock_;
    ScopedClock scoped_;
    ConfigManager config_;
    LearningStore store_;
};

}  // namespace orvane::test
