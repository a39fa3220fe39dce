// A single-shot timer the Notes tab restarts (autosave, the undo window).
// The real one is a QTimer; tests give the panel manual ones and move
// their time themselves.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace orvane::gui::notes_tab {

class OneShot {
public:
    virtual ~OneShot() = default;
    // Starts the timer, or starts it again from now when it runs.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

// Makes a timer that calls `timeout` on the GUI thread; `owner` bounds its life.
using OneShotFactory = std::function<std::unique_ptr<OneShot>(QObject* owner, std::function<void()> timeout)>;

std::unique_ptr<OneShot> qt_one_shot(QObject* owner, std::function<void()> timeout);

}  // namespace orvane::gui::notes_tab
