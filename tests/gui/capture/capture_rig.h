// What the Brain Dump tests share: a temporary store and configuration on a
// still clock, the scripted engine, a speech worker that records nothing
// and ends when told, and a poll with a deadline.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "data/brain_dump_store.h"
#include "data/reminders.h"
#include "dictation/speech_worker.h"
#include "fakes/event_wait.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/test_util.h"

namespace orvane::gui::capture::rig {

inline bool poll_until(const std::function<bool()>& done, int limit_ms = 5000) {
    return orvane::test::run_events_until(done, limit_ms);
}

// Its thread waits until the test lets it end; the test emits its signals.
class QuietSpeech final : public dictation::SpeechWorker {
public:
    explicit QuietSpeech(std::shared_ptr<std::atomic<bool>> end) : end_(std::move(end)) {}

protected:
    void run() override {
        while (!end_->load() && !cancelled()) msleep(5);
    }

private:
    std::shared_ptr<std::atomic<bool>> end_;
};

// Hops the way the window does: queued onto the GUI thread.
inline void queued(std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); }

struct Stores {
    test::TempDir dir;
    ManualClock clock{1'780'000'000.0};
    ScopedClock scoped{clock};
    ConfigManager config{dir.file("config.json"), default_config()};
    BrainDumpStore store{dir.file("brain_dump.json")};
    ReminderStore reminders{dir.file("reminders.json")};
    std::shared_ptr<test::ScriptedCaptureEngine> engine = std::make_shared<test::ScriptedCaptureEngine>();

    int calls(const std::string& op) const {
        int n = 0;
        for (const auto& c : engine->calls()) n += c.op == op;
        return n;
    }
};

}  // namespace orvane::gui::capture::rig
