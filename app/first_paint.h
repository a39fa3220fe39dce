// The time from the program's start to the main window's first paint,
// logged once (what the start-up benchmark reads).
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <string>

#include "core/log.h"

namespace orvane::app {

class FirstPaintLog final : public QObject {
public:
    FirstPaintLog(QWidget* window, const QElapsedTimer& since) : window_(window), since_(since) {
        window_->installEventFilter(this);
    }
    ~FirstPaintLog() override = default;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // Whole milliseconds (the log's patterns do not round).
            log::infof("Main window first paint %s ms after start", std::to_string(since_.elapsed()));
            window_->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget* window_;
    const QElapsedTimer& since_;
    bool done_ = false;
};

}  // namespace orvane::app
