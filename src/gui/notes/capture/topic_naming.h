// When captures get their topics named: one single-shot timer per window,
// 20 s after the window is built, 60 s after each capture typed in the
// Brain Dump tab (each one restarts it), 10 minutes on when background AI
// is held back.  `ask` runs on a thread of its own with its own copies;
// the writes, the running flag and the timer stay on the GUI thread, and an
// answer for a window that has gone is dropped.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"
#include "data/brain_dump_store.h"

class QTimer;

namespace orvane {
namespace ai {
class CaptureEngine;
}
}  // namespace orvane

namespace orvane::gui::capture {

inline constexpr int BRAIN_DUMP_TOPIC_DELAY_MS = 60000;
inline constexpr int BRAIN_DUMP_TOPIC_BOOT_MS = 20000;
inline constexpr int BRAIN_DUMP_TOPIC_QUIET_MS = 600000;

struct TopicServices {
    BrainDumpStore* store = nullptr;
    // The engine now, or null (no AI provider).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // Whether background AI may run now: the quiet rules (always given;
    // the pass refuses to be built without it).
    std::function<bool()> background_ai_ok;
    std::function<void(std::function<void()>)> run_on_main;
    // The Brain Dump list's repaint after something was named.
    std::function<void()> refresh;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("store", store);
        c.required("engine", engine);
        c.required("background_ai_ok", background_ai_ok);
        c.required("run_on_main", run_on_main);
        c.required("refresh", refresh);
    }
};

class TopicNaming : public QObject {
    Q_OBJECT
public:
    explicit TopicNaming(TopicServices services, QObject* parent = nullptr);

    // Called once while the window is built: clears the state and, with a
    // store, schedules a pass 20 s on.
    void setup();
    // (Re)starts the timer; 0 means 60 s.
    void schedule(int delay_ms = 0);
    // One run; `force` skips the quiet gate.  True when a run started.
    bool run(bool force = false, std::function<void(const json&)> on_done = {});

    QTimer* timer() const { return timer_; }
    bool running() const { return running_; }
    const json& last() const { return last_; }
    const TopicServices& services() const { return s_; }

private:
    void finish(const std::vector<BrainDumpItem>& items, const std::optional<json>& answer,
                const std::function<void(const json&)>& on_done);

    TopicServices s_;
    QTimer* timer_ = nullptr;
    bool running_ = false;
    json last_ = json::object();
};

}  // namespace orvane::gui::capture
