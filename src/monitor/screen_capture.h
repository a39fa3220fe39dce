// Looking at the screen: a cheap summary of the window layout, the window
// stack with every window judged private or not, and the shared screenshot of
// one monitor with private windows blacked out.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "monitor/redaction.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::screen {

// Texts the callers add for the model when an image has blacked-out windows.
inline constexpr const char* HIDDEN_WINDOWS_NOTE =
    "Black rectangles in the screenshot are other windows Orvane hid for privacy; ignore them, and never "
    "mention or judge them.";
inline constexpr const char* HIDDEN_WINDOWS_CHAT_NOTE =
    "SCREENSHOT NOTE (the user did not type this): black rectangles in the screenshot are other windows "
    "Orvane hid for privacy. You cannot see what is in them, so do not describe them, guess at them or bring "
    "them up. If the user asks about one, say that window is on their private list, so you cannot see it.";

// Display-affinity values of the Windows capture protection.
inline constexpr int WDA_NONE = 0;
inline constexpr int WDA_MONITOR = 1;
inline constexpr int WDA_EXCLUDEFROMCAPTURE = 0x11;

// ------------------------------------------------------------ layout summary

struct ScreenContext {
    bool ok = false;
    int visible_count = 0;
    double foreground_fraction = 0.0;  // 0..1, three decimals
    std::string foreground_title;      // at most 80 characters
    std::vector<std::string> other_titles;  // each at most 60 characters, front first
    json to_json() const;
};

// Never fails: any failure answers the record as filled so far, ok false.
ScreenContext screen_context(int max_titles = 5, os::WindowStack* api = nullptr);

// -------------------------------------------------------------- window stack

// Counts only, never a title or an application.
struct StackStats {
    int seen = 0, kept = 0, hidden = 0, minimised = 0, cloaked = 0, no_rect = 0, off_monitor = 0,
        invisible = 0, unreadable = 0, unidentified = 0, see_through = 0, sensitive = 0;
};

// The window list itself could not be read; a caller that meets it takes no
// screenshot.
class WindowEnumError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The private-window judgement: (process name, title) -> private.  The only
// code that ever sees a title or a process name.  May throw: a window it
// cannot judge counts as private.
using SensitiveCheck = std::function<bool(const std::string& app, const std::string& title)>;

struct StackRead {
    std::vector<Win> windows;  // front first
    StackStats stats;
    std::uint64_t foreground = 0;
};

// The whole stack, front first, each window judged private or not.  With a
// clip, windows wholly outside it are dropped before their title is read.
// A window whose title or process cannot be read counts as private (what
// cannot be judged is private).  An empty check judges nothing: every other
// program's window is private.  Throws WindowEnumError.
StackRead zorder_windows(const SensitiveCheck& is_sensitive, std::optional<ScreenRect> clip = std::nullopt,
                         os::WindowStack* api = nullptr);

// ---------------------------------------------------------------- screenshot

// What was on a monitor just before it was captured.
struct Layout {
    std::vector<Win> windows;  // front first
    std::uint64_t judged = 0;  // the window the capture is about (0: none)
    StackStats stats;
};

// The stack of one monitor before a grab; nullopt = take no screenshot (the
// stack could not be read, or the judged window is private).  `hwnd` 0 means
// the window in front.
std::optional<Layout> read_layout(const SensitiveCheck& is_sensitive, const MonitorArea& monitor,
                                  std::uint64_t hwnd = 0);

// Blacks out the private windows of the layout in a picture of the monitor
// (already downscaled, before anything is drawn on it).  Answers how many
// windows were hidden.  Throws when it cannot do its job.
int hide_private_windows(QImage& image, const MonitorArea& monitor, const Layout& layout);

// The monitor `settings.screenshot_monitor` chooses from the grabber's list
// (whole desktop first, then the physical monitors).
std::optional<MonitorArea> pick_monitor(const std::vector<MonitorArea>& monitors, const json& choice);

// Picture size after the downscale to at most `max_dim` on the long side.
std::pair<int, int> downscaled_size(int width, int height, int max_dim);

struct Screenshot {
    std::optional<std::string> jpeg_base64;  // nullopt: no picture
    int hidden = 0;                          // windows blacked out
};

// The shared capture of one monitor: stack, grab, Lanczos downscale, black
// out, JPEG, base64.  `config` may be null (the defaults).  Never throws.
Screenshot take_screenshot_counted(const ConfigManager* config, const SensitiveCheck& is_sensitive);
std::optional<std::string> take_screenshot(const ConfigManager* config, const SensitiveCheck& is_sensitive);

// ------------------------------------------------------- capture protection

bool capture_protection_supported();
// True when the system accepted it; false for handle 0 and where unsupported.
bool set_window_capture_protection(std::uint64_t window, bool enabled);
// For each non-zero handle; answers how many accepted it.
int apply_capture_protection(const std::vector<std::uint64_t>& windows, bool enabled);

}  // namespace orvane::screen
