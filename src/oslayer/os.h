// The operating-system layer: small interfaces in plain C++ that every
// platform facility of the program goes through.  Backends: x11/ (Linux),
// windows/ (Win32) and fake/ (scriptable, for tests).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::os {

// ---------------------------------------------------------------- credentials

// Outcome of a credential-store call.  A read that fails (locked vault, no
// store) is kept apart from "there is no entry": callers must never treat a
// failed read as an absent value, or they would replace a stored secret.
enum class CredStatus {
    Ok,           // the call did what it was asked
    NotFound,     // get/remove: there is no such entry
    Unavailable,  // there is no credential store on this machine/session
    Failed,       // the store answered with an error (locked, refused, ...)
};

struct CredResult {
    CredStatus status = CredStatus::Failed;
    std::string value;  // get: the stored text, exactly as stored
    std::string error;  // a short description for logs (never the secret)

    bool ok() const { return status == CredStatus::Ok; }
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // True when a credential store can be reached at all.
    virtual bool available() = 0;
    virtual CredResult get(const std::string& service, const std::string& user) = 0;
    virtual CredResult put(const std::string& service, const std::string& user,
                           const std::string& value) = 0;
    virtual CredResult remove(const std::string& service, const std::string& user) = 0;
    // User names of every entry of a service.  nullopt when the store could
    // not be enumerated.
    virtual std::optional<std::vector<std::string>> users(const std::string& service) = 0;
};

// ------------------------------------------------------------------- system

class System {
public:
    virtual ~System() = default;
    virtual std::int64_t process_id() = 0;
    virtual std::string user_name() = 0;
    // Free bytes on the volume holding `path`; nullopt when it cannot be read.
    virtual std::optional<std::uint64_t> free_disk_bytes(const std::string& path) = 0;
};

// ------------------------------------------- window stack and screen grab
//
// What a screenshot needs to know before the grab: every top-level window,
// front first, with the facts that decide whether it shows and whether it
// hides what lies behind it; the monitors; the pixels of one monitor; and
// keeping the program's own windows out of other programs' captures.  Every
// reading answers nullopt (or an empty list) when it cannot be made; nothing
// is raised.  Handles are the window system's own (HWND, X window id).

// A window or work-area rectangle in screen pixels; right and bottom lie just
// past the last pixel.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const WindowRect&) const = default;
};

// Whether a window hides what is behind it.  Every doubt is SeeThrough.
enum class WindowOpacity { Opaque, SeeThrough, Invisible };

class WindowStack {
public:
    virtual ~WindowStack() = default;
    // Every top-level window, front first, 0 handles left out.  nullopt when
    // the list itself cannot be read.
    virtual std::optional<std::vector<std::uint64_t>> top_level() = 0;
    // The window in front now; 0 when there is none or it cannot be read.
    virtual std::uint64_t foreground() = 0;
    // Facts of one window; nullopt when the fact cannot be read (for example
    // the window closed between two reads).
    virtual std::optional<bool> is_visible(std::uint64_t window) = 0;
    virtual std::optional<bool> is_minimised(std::uint64_t window) = 0;
    // On another virtual desktop (or otherwise kept off screen by the system).
    virtual std::optional<bool> is_cloaked(std::uint64_t window) = 0;
    // The frame as it shows on screen, without invisible resize borders.
    // nullopt when the window has no rectangle.
    virtual std::optional<WindowRect> rect(std::uint64_t window) = 0;
    virtual std::optional<WindowOpacity> opacity(std::uint64_t window) = 0;
    virtual std::optional<std::int64_t> pid(std::uint64_t window) = 0;
    // UTF-8; empty when the window has no title.
    virtual std::optional<std::string> title(std::uint64_t window) = 0;
    // Palettes, tooltips, panels and the like: not a window a person works in.
    virtual std::optional<bool> is_tool_window(std::uint64_t window) = 0;
    // The work area of the monitor the window is on (nearest monitor).
    virtual std::optional<WindowRect> work_area(std::uint64_t window) = 0;
    // The executable's base name of a process, case kept, the same reading
    // the process list gives.
    virtual std::optional<std::string> process_name(std::int64_t pid) = 0;
};

// A monitor, or the whole virtual desktop, in screen pixels.
struct MonitorArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const MonitorArea&) const = default;
};

// Pixels of a grab: rows top to bottom, 4 bytes per pixel in the order blue,
// green, red, alpha, no padding between rows.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The whole virtual desktop first, then every physical monitor, the
    // primary one first.  Empty when nothing can be read.
    virtual std::vector<MonitorArea> monitors() = 0;
    // The pixels of one area of the screen; nullopt on failure.
    virtual std::optional<ScreenImage> grab(const MonitorArea& area) = 0;
};

class CaptureProtection {
public:
    virtual ~CaptureProtection() = default;
    // Whether this system can keep a window out of screen captures at all.
    virtual bool is_supported() = 0;
    // Keeps (or stops keeping) one window out of other programs' captures and
    // screen shares.  True when the system accepted it; false for handle 0.
    virtual bool set_window_capture_protection(std::uint64_t window, bool enabled) = 0;
};

// ----------------------------------------------------------------- platform

// The set of facilities of one backend.  Later facilities are added as more
// members; a backend leaves a member null only where the fake stands in.
struct Platform {
    CredentialStore* credentials = nullptr;
    System* system = nullptr;
    // Window stack and screen grab.
    WindowStack* window_stack = nullptr;
    ScreenGrabber* screen_grabber = nullptr;
    CaptureProtection* capture_protection = nullptr;
};

// The platform in use.  Defaults to the real backend of this build; tests
// install a fake with set_platform (and restore with set_platform(nullptr)).
Platform& platform();
void set_platform(Platform* p);

// The real backend of this build (created on first use, lives for the process).
Platform& native_platform();

}  // namespace orvane::os
