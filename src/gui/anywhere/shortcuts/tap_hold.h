// One chord as an on/off switch for an activity (the dictation key): tap it
// and the activity starts and stays on until the next tap; hold it and the
// activity runs while the keys are down and ends when they come up.  The
// activity starts on the press in both cases, so nothing is lost while the
// release decides which it was.  Every press gets exactly one answer.
//
// GUI thread only: the hotkey manager delivers the chord's press, release
// and abort here queued.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/shell_services.h"

namespace orvane::gui::shortcuts {

// A press held less is a tap; one held this long or longer is a hold.
inline constexpr double HOLD_THRESHOLD_S = 0.4;

class TapOrHold final : public HotkeyGesture {
public:
    struct Callbacks {
        std::function<bool()> is_active;
        std::function<void()> start;
        std::function<void()> stop;
        std::function<void()> cancel;
    };
    // fn(decision word, seconds held or none) after every decision.
    using Listener = std::function<void(const std::string&, std::optional<double>)>;

    explicit TapOrHold(Callbacks callbacks, double threshold_s = HOLD_THRESHOLD_S, bool log = true);

    void pressed() override;
    void released(double held_s) override;
    void aborted() override;

    // Whether the thing is on now (the pretend state while paused).
    bool is_on() const;
    // Decide and report, but act on nothing (a watch-only readout).
    bool paused() const { return paused_; }
    void set_paused(bool paused);
    double threshold_s() const { return threshold_s_; }

    // Listeners are told in the order they were added; each id once.
    int add_listener(Listener fn);
    void remove_listener(int id);

private:
    void switch_on();
    void switch_off();
    void do_cancel();
    void tell(const char* what, std::optional<double> held = std::nullopt);

    Callbacks callbacks_;
    double threshold_s_;
    bool log_;
    std::vector<std::pair<int, Listener>> listeners_;
    int next_listener_ = 1;
    bool pressed_ = false;
    bool started_here_ = false;
    bool paused_ = false;
    bool pretend_on_ = false;
};

}  // namespace orvane::gui::shortcuts
