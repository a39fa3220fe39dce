#include "gui/anywhere/shortcuts/tap_hold.h"

#include <algorithm>

#include "core/log.h"

namespace orvane::gui::shortcuts {

namespace {

void call(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        // The activity reports its own failures; the key keeps working.
    }
}

}  // namespace

TapOrHold::TapOrHold(Callbacks callbacks, double threshold_s, bool log)
    : callbacks_(std::move(callbacks)), threshold_s_(threshold_s), log_(log) {}

bool TapOrHold::is_on() const {
    if (paused_) return pretend_on_;
    if (!callbacks_.is_active) return false;
    try {
        return callbacks_.is_active();
    } catch (...) {
        return false;
    }
}

void TapOrHold::set_paused(bool paused) {
    paused_ = paused;
    pretend_on_ = false;
    pressed_ = false;
    started_here_ = false;
}

void TapOrHold::switch_on() {
    if (paused_) pretend_on_ = true;
    else call(callbacks_.start);
}

void TapOrHold::switch_off() {
    if (paused_) pretend_on_ = false;
    else call(callbacks_.stop);
}

void TapOrHold::do_cancel() {
    if (paused_) pretend_on_ = false;
    else call(callbacks_.cancel);
}

void TapOrHold::pressed() {
    pressed_ = true;
    if (is_on()) {
        // The release decides, so Ctrl+Shift+Win+S still works for whoever owns it.
        started_here_ = false;
        tell("pressed");
        return;
    }
    started_here_ = true;
    switch_on();
    tell("start");
}

void TapOrHold::released(double held_s) {
    if (!pressed_) return;  // no press behind it (a rebind in the middle of a hold)
    pressed_ = false;
    const double held = std::max(0.0, held_s);
    if (!started_here_) {
        if (is_on()) {
            switch_off();
            tell("stop", held);
        } else {
            tell("ignored", held);
        }
        return;
    }
    if (held < threshold_s_) {
        tell("tap", held);
        return;
    }
    if (is_on()) {
        switch_off();
        tell("hold", held);
    } else {
        tell("ignored", held);  // it ended by itself while the keys were down
    }
}

void TapOrHold::aborted() {
    if (!pressed_) return;
    pressed_ = false;
    if (started_here_ && is_on()) {
        do_cancel();
        tell("cancel");
    } else {
        tell("ignored");  // a dictation that was already running is left alone
    }
}

int TapOrHold::add_listener(Listener fn) {
    const int id = next_listener_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void TapOrHold::remove_listener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void TapOrHold::tell(const char* what, std::optional<double> held) {
    if (!paused_ && log_) {
        if (held) log::infof("dictation key: %s (held %d ms)", std::string(what), static_cast<int>(*held * 1000));
        else log::infof("dictation key: %s", std::string(what));
    }
    const auto copy = listeners_;
    for (const auto& [id, fn] : copy) {
        try {
            if (fn) fn(what, held);
        } catch (...) {
        }
    }
}

}  // namespace orvane::gui::shortcuts
