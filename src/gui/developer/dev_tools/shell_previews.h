// The developer buttons that replay shell surfaces which otherwise show once
// per install or only after a wait: the chip tour of the main window, the
// guided tab tour with its help markers, the "still running" tray balloon,
// a one-minute Do Not Disturb, the full-screen test now and after four
// seconds, and the top-of-screen capsule on one monitor and on every
// monitor.  Each is a thin call into the shell or the shared surfaces.  GUI
// thread; the toasts, the one-monitor capsule and the two waits (single-shot
// timers) go through the window's UI ports.
#pragma once

#include <QObject>
#include <QString>

namespace orvane::gui::dev_tools {

class DevTools;

inline constexpr int TOUR_RESTART_MS = 250;
inline constexpr int FULLSCREEN_CHECK_MS = 4000;
inline constexpr int CAPSULE_PREVIEW_MS = 8000;
inline constexpr int EVERY_MONITOR_MS = 12000;
inline constexpr char CAPSULE_SAMPLE[] = "Reminder: call the bank about the business account";
inline constexpr char CAPSULE_SAMPLE_ACCENT[] = "#F2C230";

class ShellPreviews : public QObject {
    Q_OBJECT
public:
    explicit ShellPreviews(DevTools& dev);

    void rerun_tour();
    void preview_capsule();
    void preview_capsule_every_monitor();
    void start_tab_tour();
    void show_tray_notice();
    void dnd_one_minute();
    void check_fullscreen();
    void check_fullscreen_delayed();

private:
    DevTools& dev_;
};

}  // namespace orvane::gui::dev_tools
