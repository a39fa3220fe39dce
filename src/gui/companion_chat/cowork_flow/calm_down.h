// Calm down: the person puts the program to rest for a stretch they choose.
// The form asks how long and offers a box for what is on their mind; on
// accept watching and nudging pause until the end (settings.pause_until and
// pause_reason, shared with the other timed pauses: the last writer wins),
// the text goes into the brain dump as a note, today's activity records
// the break, a notice says until when it stays quiet, and the companion
// posts a grounding line (asked on a worker; a fixed line without an
// engine).  No confirmation is asked.
//
// One CalmDown lives as a child of the main window (install_calm_down),
// filling the Today page's Break button, the window's Take-a-breath switch
// and what the search palette and the calm-down suggestion open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "gui/window_api/later_parts.h"
#include "gui/window_api/page_host.h"

namespace orvane::ai {
class DayLines;
}
namespace orvane::gui::today {
class TodayPage;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::cowork_flow {

inline constexpr char kCalmPauseReason[] = "calm down";
inline constexpr char kGroundingFallback[] = "Going quiet.  I'm here when you're back.";
inline constexpr char kGroundingThread[] = "grounding-message";
inline constexpr char kCalmWindowTitle[] = "calm_down";
inline constexpr int kCalmDefaultMinutes = 30;

// Epoch seconds as local 12-hour clock time without a leading zero ("9:05
// AM", "12:30 PM"), whatever the locale; "soon" for a time that cannot be
// formatted.
QString format_time_hhmm(double epoch);
// The activity line: "Calm-down: paused for 15 min - wrote 15 chars of
// overwhelm" (the second part only when text was written).
QString calm_down_note(int minutes, const QString& trimmed_text);

// What calm down reads of the activity monitor; empty: no engine (the fixed
// grounding line).  The program hands the lines of monitor_reads(window).
// The form and the notice go through the window's UI ports.
struct CalmSeams {
    // The engine's lines, or null when the monitor or its engine is missing.
    std::function<std::shared_ptr<ai::DayLines>()> lines;

    template <class Census>
    void describe(Census& c) const {
        c.required("lines", lines);
    }
};

// The window's Take a breath (handed to it by install_calm_down).
class CalmDown : public QObject, public dashboard::CalmDownLink {
    Q_OBJECT
public:
    CalmDown(dashboard::PageHost& window, today::TodayPage* today, CalmSeams seams);

    void open_calm_down_dialog();
    // The Settings switch: saves calm_down_enabled and shows or hides the
    // Break button (there only when the page was built with it on).
    void on_calm_down_toggle(bool on) override;

    CalmSeams& seams() { return seams_; }

private:
    controls::UiPorts& ui_;
    dashboard::HostPtr window_;
    QPointer<today::TodayPage> today_;
    CalmSeams seams_;
};

CalmDown* install_calm_down(dashboard::PageHost& window, today::TodayPage* today, CalmSeams seams);
CalmDown* calm_down_of(dashboard::PageHost& window);

}  // namespace orvane::gui::cowork_flow
