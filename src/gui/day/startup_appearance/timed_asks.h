// What the start's timed asks share: a fact asked safely, and the default
// timer that runs a step later on the window (never once it is gone).
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orvane::gui::startup_appearance {

// The fact's answer; an empty or failing fact reads as false.
inline bool holds(const std::function<bool()>& fact) {
    if (!fact) return false;
    try {
        return fact();
    } catch (...) {
        return false;
    }
}

using SingleShot = std::function<void(int ms, std::function<void()>)>;

// `given` when set; otherwise a single-shot on the window.
inline SingleShot single_shot_or_window(SingleShot given, QPointer<QWidget> window) {
    if (given) return given;
    return [window](int ms, std::function<void()> fn) {
        if (window) QTimer::singleShot(ms, window.data(), std::move(fn));
    };
}

}  // namespace orvane::gui::startup_appearance
