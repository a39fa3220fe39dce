// The developer buttons that fire the real nudge card and the real block
// countdown without waiting for drift: the event-type previews (one nudge
// sentence from the AI engine, shown through the monitor's own signal, so
// the card's gates apply), the reasoning-panel walk, the card at laptop
// sizes and on the other monitor, the dry-run block countdowns with a
// companion hold, the countdown, hold and amnesty readouts, and the
// self-care breaks.
//
// Every preview record says allow=false, so the card offers no allowlist
// button; all but the event-type previews also say preview=true, so "I meant
// to do this" holds nothing.  Block simulations are dry runs that never
// close anything.  GUI thread, except the event-type preview's AI call.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "core/json.h"
#include "gui/developer/dev_tools/fixtures.h"

namespace orvane::gui::overlay {
class OverlayWindow;
}
namespace orvane::gui::block_countdown {
class BlockCountdownDriver;
}

namespace orvane::gui::dev_tools {

class DevTools;

inline constexpr int OTHER_MONITOR_REPORT_MS = 450;
inline constexpr int HOLD_CHECK_MS = 4000;
inline constexpr int HOLD_CAPSULE_MS = 8000;
inline constexpr char HOLD_TEST_LABEL[] = "Questforge (hold test)";
inline constexpr char LAPTOP_MESSAGE[] =
    "You said today was about shipping the overlay fix, and this window has been a video essay for eleven minutes. I "
    "am not going to pretend that is the same thing. Close it, or tell me it is on purpose and I will stay quiet about "
    "it for a while. Either answer is fine, but I would rather you picked one, because the end of the day is when "
    "this stops being fixable.";
inline constexpr char LAPTOP_MISSION[] =
    "Improve Orvane with various stuff I've written down in my notes, starting with the nudge that fired about a "
    "browser game while I was on Claude, then the reasoning panel that fades off the right edge, then the prose that "
    "narrates a window I closed ten minutes ago.";
// Seventy characters about a long video essay, and the site it is on.
inline constexpr char LAPTOP_DOING[] = "Watching a three-hour video essay about steam trains on Viewtube again";
inline constexpr char LAPTOP_SITE[] = "Viewtube";

class OverlayPreviews : public QObject {
    Q_OBJECT
public:
    explicit OverlayPreviews(DevTools& dev);

    // `arg`: {event_type, severity, extra}.
    void preview_overlay(const json& arg);
    void preview_reason_panel();
    void preview_overlay_laptop();
    void preview_overlay_other_monitor();
    void amnesty_status();
    void block_warning_sim();
    void block_held_sim();
    void block_hold_sim();
    void block_status();
    void self_care(const std::string& kind);

    // The cards kept while shown.
    overlay::OverlayWindow* laptop_card() const;
    overlay::OverlayWindow* other_monitor_card() const;

    // The fixed reason record of an event-type preview.
    static json event_record(const std::string& event_type);
    // The reasoning walk's record for one case.
    static json reason_case_record(const ReasonCase& c);

private:
    block_countdown::BlockCountdownDriver* driver() const;
    bool no_driver();
    void report_other_monitor(int number, int count, QSize screen, const QString& kind, const json& facts);

    DevTools& dev_;
    Stepper reason_idx_;
    Stepper laptop_idx_;
    Stepper other_idx_;
    QPointer<overlay::OverlayWindow> laptop_;
    QPointer<overlay::OverlayWindow> other_;
};

}  // namespace orvane::gui::dev_tools
