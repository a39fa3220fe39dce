// The pause states and the header's status word as the Today page's live
// overview reads and paints them; the window's pause controls implement it.
#pragma once

#include <QString>
#include <memory>

namespace orvane::monitor {
class WindowMonitor;
}

namespace orvane::gui::dashboard {

// The Focus pill's and the status word's tips and words.
inline constexpr char DND_TIP[] = "Do Not Disturb: silence nudges for a set time or until you turn it back on.";
inline constexpr char ALL_QUIET_TIP[] =
    "Everything is quiet, so Orvane has stopped watching for drift: no nudges, no screenshots and no AI.\n"
    "Still on: your blocked apps and sites and your time limits, and your time still counts on Today and in "
    "History.\nTurn anything back on from this menu and it picks up where it left off.";
inline constexpr char PAUSED_TIP[] =
    "Monitoring is paused: Orvane isn't tracking your activity or taking any screenshots right now.\n"
    "To resume, open this menu and pick Pause all monitoring, then Resume now, or use the tray icon.";
inline constexpr char RESUME_WORD[] = "Resume now";

class PauseStatus {
public:
    virtual ~PauseStatus() = default;
    // The running monitor as the interface reads it (null while none is
    // attached, and when asking for it fails).
    virtual std::shared_ptr<monitor::WindowMonitor> attached_monitor() const = 0;
    // Every kind of nudge silenced; the Focus pill showing a pause.
    virtual bool _everything_quiet() const = 0;
    virtual bool _dnd_button_says_paused() const = 0;
    // The status word in its resume form with the reason, shown or hidden,
    // and its left click disarmed (another form sets its own).
    virtual void _status_word_as_resume(const QString& why) = 0;
    virtual void _show_status_word(bool on) = 0;
    virtual void disarm_resume_click() = 0;
};

}  // namespace orvane::gui::dashboard
