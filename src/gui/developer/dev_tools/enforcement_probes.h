// The developer buttons that make the monitor's rarer reactions happen now:
// triggers armed on Notepad (once, every minute, pinned to the window), a
// sample notification, a hand-written nudge, the sticky warning, the
// wind-down budget and a day plan of one-minute blocks, the churn offer,
// the drift level pushed up, the auto-enforce countdown as a dry run, the
// reprieve allowance handed back and the administrator warning.  What they
// arm goes through the same operations the real paths use, so it fires
// through the real monitor tick.
//
// Every trigger armed here carries the sample mark, and the clear button
// asks first and removes only those: the person's own stay.
#pragma once

#include <QString>
#include <string>

#include "core/json.h"

namespace orvane::gui::dev_tools {

class DevTools;

inline constexpr char NOTEPAD_KEYWORD[] = "notepad";
inline constexpr char SAMPLE_NOTIFICATION[] = "Heads up, you asked me to let you know when you got here.";
inline constexpr char PIN_MESSAGE[] = "You left Notepad \u2014 that's the window you pinned.";
inline constexpr char PIN_DESCRIPTION[] = "Notepad (a plain text document)";
inline constexpr char INTERVAL_MESSAGE[] = "Interval test: another minute on Notepad just added up.";
inline constexpr char FAKE_APP[] = "TestApp (fake)";
inline constexpr char FAKE_PROCESS[] = "orvane-dev-fake-app-xyz";
inline constexpr char ENFORCE_PREVIEW_MESSAGE[] = "This is a dev preview of the shutdown countdown.";
inline constexpr char STICKY_MESSAGE[] = "This warning is locked for 10 seconds. Sit with it.";
inline constexpr char STICKY_HEADLINE[] = "Sticky warning (dev test)";
inline constexpr int STICKY_LOCK_SECONDS = 10;
inline constexpr int WIND_DOWN_TEST_MINUTES = 2;
inline constexpr int DRIFT_BUMP_NUDGES = 8;
inline constexpr int CHURN_APPS = 6;
inline constexpr int CHURN_MINUTES = 8;
inline constexpr char CLEAR_TITLE[] = "Clear notifications and nudges on apps";
inline constexpr char CLEAR_QUESTION[] =
    "Remove the notifications and nudges on apps that the developer buttons armed? The ones you set up "
    "yourself stay.";
inline constexpr char ADMIN_TITLE[] = "Website blocking needs administrator";
inline constexpr char ADMIN_TEXT[] =
    "Your website blocks aren't taking effect because Orvane isn't running as administrator.";
// Said when the window has no intervention handlers to show a sample on.
inline constexpr char NO_NUDGE_HANDLERS[] = "The nudge handlers are not running in this window.";
// After why blocking needs administrator rights, in this system's words.
inline constexpr char ADMIN_PREVIEW_NOTE[] = "(Preview only. The real prompt offers Restart as administrator.)";

// The three one-minute blocks of the test day plan, in order.
json test_day_plan();
// The sticky warning's reason record.
json sticky_reason();

// The buttons.  `show_as` is "notification" or "nudge".
void test_triggered_nudge(DevTools& dev);
void manual_warning(DevTools& dev);
void arm_test_triggered_nudge(DevTools& dev, const std::string& show_as);
void arm_pin_trigger(DevTools& dev);
void arm_interval_trigger(DevTools& dev);
void clear_triggered_nudges(DevTools& dev);
void start_wind_down_test(DevTools& dev);
void wind_down_status(DevTools& dev);
void cancel_wind_down(DevTools& dev);
void start_time_blocks_test(DevTools& dev);
void time_blocks_status(DevTools& dev);
void cancel_time_blocks(DevTools& dev);
void fire_churn_nudge(DevTools& dev);
void preview_admin_warning(DevTools& dev);
void test_sticky_overlay(DevTools& dev);
void bump_drift(DevTools& dev);
void preview_enforce(DevTools& dev);
void reset_enforce_reprieve(DevTools& dev);

}  // namespace orvane::gui::dev_tools
