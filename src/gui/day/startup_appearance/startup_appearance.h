// The launch modes as the person sees them, and "the day begins": the boot
// calls begin_day when the program starts and the day watch when a new day
// arrives while it runs, so a morning looks the same either way.  The only
// reader and writer of the saved mode.  GUI thread only; nothing here
// throws to its caller.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QSystemTrayIcon;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class DesktopCapsule;
struct CapsuleOptions;
}  // namespace orvane::gui::surfaces

namespace orvane::gui::startup_appearance {

inline constexpr char TRAY_TITLE[] = "Orvane is running";
inline constexpr char TRAY_BODY[] = "I started up quietly.  Open me whenever you're ready.";
inline constexpr char HELLO_TEXT[] = "I'm up and running.  Want to plan today?";
inline constexpr char NEW_DAY_TEXT[] = "It's a new day.  Want to plan today?";
inline constexpr char HELLO_ACTION[] = "Plan today";
inline constexpr int HELLO_DURATION_MS = 14000;
inline constexpr int FULLSCREEN_RETRY_MS = 45000;
inline constexpr int FULLSCREEN_MAX_RETRIES = 10;
inline constexpr int TRAY_NOTICE_MS = 6000;
inline constexpr char SPLASH_SETTING_KEY[] = "show_launch_splash";

// window, hello, tray.
const std::vector<std::string>& mode_order();
QString label_for(const std::string& mode);

// The saved mode, normalised; "window" on any failure.
std::string saved_mode(const ConfigManager* config);
// How the log-on entry is told a new mode (answers success; may throw).
using SetEntryMode = std::function<bool(const std::string& mode)>;
// Stores the normalised mode and, while start at log-on is on, writes it
// onto the log-on entry (empty `set_entry_mode`: the real entry); answers
// the normalised mode.
std::string save_mode(ConfigManager& config, const json& mode, const SetEntryMode& set_entry_mode = {});
// How the log-on entry is switched on or off for a mode (answers success;
// may throw).
using SetEnabled = std::function<bool(bool on, const std::string& mode)>;
// The Settings switch: stores the choice and creates or removes the log-on
// entry with the saved mode (empty `set_enabled`: the real entry); answers
// whether the entry followed.
bool save_start_at_logon(ConfigManager& config, bool on, const SetEnabled& set_enabled = {});

// `settings`: the raw settings object of config.json read before the
// configuration exists (empty when absent).
bool should_show_splash(const std::vector<std::string>& args, const json& settings);

// What the day's start works with; an empty slot is skipped.  The hello
// and its waits go through the window's UI ports.
struct Surfaces {
    QPointer<QWidget> window;                   // the main window
    std::function<void()> show_and_raise;       // the main window's own
    std::function<bool()> day_needs_starting;   // the main window's reading of the day
    std::function<void()> open_morning;         // opens Start your day (may throw)
    std::function<void(bool)> morning_waits;    // the morning waits for the window
    std::function<void(bool first_show)> after_show;
    // Whether the window in front is full screen (the program's:
    // monitor_foreground_fullscreen).
    std::function<bool()> foreground_fullscreen;
    QPointer<QSystemTrayIcon> tray;
    controls::UiPorts* ui = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("show_and_raise", show_and_raise);
        c.required("day_needs_starting", day_needs_starting);
        c.required("open_morning", open_morning);
        c.required("morning_waits", morning_waits);
        c.required("after_show", after_show);
        c.required("foreground_fullscreen", foreground_fullscreen);
        c.may_lack("tray", tray, "no tray on the desktop yet: the icon is made when one appears");
        c.required("ui", ui);
    }
};

struct DayStart {
    bool from_logon = false;
    std::function<void()> on_open;  // "Plan today"
    bool started = true;            // false: a new day while running
    std::optional<bool> needs_starting;

    template <class Census>
    void describe(Census& c) const {
        c.required("on_open", on_open);
    }
};

// False on any failure (the test itself failing counts as no).
bool foreground_is_fullscreen(const Surfaces& s);
// The activity monitor's test of the window in front; false on any failure.
bool monitor_foreground_fullscreen();
// Shows the main window only in window mode: without focus at log-on.
bool surface_dashboard(const std::string& mode, const Surfaces& s, bool from_logon = false);
bool show_without_taking_focus(const Surfaces& s);
// Outcome words: "window, Start your day", "window", "window not shown",
// "nothing to say", or announce's words.
std::string begin_day(const json& mode, const Surfaces& s, const DayStart& day);
// "window", "hello", "hello-waiting", "tray" or "quiet".
std::string announce(const std::string& mode, const Surfaces& s, const DayStart& day);
// The tray's notice of a quiet start (surfaces/notices.h); nothing without
// a tray, which the notice points to.
void tray_notice(const Surfaces& s);

}  // namespace orvane::gui::startup_appearance
