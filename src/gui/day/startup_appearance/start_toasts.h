// What the start says about the run before and the disk, once the window is
// up: a welcome back after a run that never recorded its exit, 3.5 s in, and
// a warning about low disk space, 6.5 s in.  GUI thread only; a failure is
// logged and never reaches the start.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::startup_appearance {

inline constexpr int RECOVERY_TOAST_MS = 3500;
inline constexpr int LOW_DISK_TOAST_MS = 6500;
inline constexpr char RECOVERY_TEXT[] = "Welcome back. Orvane didn't close cleanly last time, but your data's safe.";

// "Low disk space (N MB free).  Your data is saved locally. Free up some room so nothing is lost."
QString low_disk_text(double free_mb);

struct StartToasts {
    bool previous_unclean = false;
    bool disk_low = false;
    // The folder whose drive was checked (its free space is read again
    // when the toast shows).
    std::string data_dir;
};

// Arms the toasts that apply over `window`, on the ports' timers, shown
// through the ports (which outlive the window); nothing when neither
// applies.  A toast whose window has gone by then is not shown.
void arm_start_toasts(controls::UiPorts& ui, QWidget& window, const StartToasts& in);

}  // namespace orvane::gui::startup_appearance
