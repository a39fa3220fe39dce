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

// ------------------------------------------------- foreground and presence
//
// What the activity monitor reads on every tick: the window in front, whether
// it fills its monitor, how long the person has not touched keyboard or mouse,
// and whether some program records from a microphone.  None of these readings
// fails outward: a failure answers nothing, false or 0.

// A rectangle in screen pixels; right and bottom lie just past the last pixel.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The first full-screen test: the window's frame reaches every edge of the
// full monitor rectangle (not its work area) within one pixel.  A maximised
// window stops at the work area and is not full screen while a panel shows.
bool covers_monitor_within_pixel(const ScreenRect& window, const ScreenRect& monitor);
// The second full-screen test: the frame covers the monitor exactly or more.
bool covers_monitor_exactly(const ScreenRect& window, const ScreenRect& monitor);

// Idle seconds from the milliseconds since the last input.  More than 24 hours
// is nonsense (a clock or counter fault) and reads 0.
double idle_seconds_from_ms(std::uint64_t elapsed_ms);

// The last component of an executable path ("/usr/bin/code" -> "code",
// "C:\\Apps\\Code.exe" -> "Code.exe"), case kept.
std::string executable_base_name(const std::string& path);

// Whether a process is this program itself: its own process id, or its own
// executable name ("orvane" or "orvane.exe", in any case).
bool is_own_process(std::int64_t pid, const std::string& name, std::int64_t own_pid);

// Failures of the OS readings are not raised: a backend notes them here by
// kind (for example "x11-display", "command-timeout"); never with a title or
// other content.  The hook the program installs (the application log) hears
// of the 1st, 10th, 100th, ... failure of each kind, so a reading that fails
// on every tick does not flood the log.
using FailureHook = void (*)(const std::string& kind, std::uint64_t count);
void set_failure_hook(FailureHook hook);
void note_failure(const std::string& kind);
std::uint64_t failure_count(const std::string& kind);

// The window in front and its process (the fields of the foreground
// context record, less the idle time the monitor adds).
struct ForegroundWindow {
    std::string app;             // the executable's base name, case kept ("Code.exe", "firefox-esr")
    std::int64_t pid = 0;        // its process id
    std::uint64_t hwnd = 0;      // the window handle (HWND; the X window id)
    std::string window_title;    // UTF-8; may be empty
    bool is_fullscreen = false;  // the first full-screen test on that window
};

class Presence {
public:
    virtual ~Presence() = default;
    // The foreground window of another program.  nullopt when there is no
    // foreground window, when it is this program's own, when its process has
    // gone between the reads, or on any failure.
    virtual std::optional<ForegroundWindow> foreground() = 0;
    // The first full-screen test on `window`, or on the foreground window when
    // `window` is 0.  Desktop and panel windows are never full screen.
    virtual bool window_fullscreen(std::uint64_t window) = 0;
    // The second full-screen test on the foreground window (exact, no
    // tolerance; the desktop is never full screen).
    virtual bool foreground_covers_monitor() = 0;
    // Seconds since the last keyboard or mouse input; 0 on failure and when the
    // reading exceeds 24 hours.  Safe from any thread.
    virtual double idle_seconds() = 0;
    // Whether another program records from a microphone now (a call).  Never
    // reads audio.  False on failure or without a sound service.
    virtual bool microphone_in_use() = 0;
};

// --------------------------------------------------------------- processes

struct ProcessInfo {
    std::string name;  // the executable's base name, case kept
    std::int64_t pid = 0;
};

class ProcessList {
public:
    virtual ~ProcessList() = default;
    // Every running process.  Empty when the list cannot be read.
    virtual std::vector<ProcessInfo> processes() = 0;
};

// ----------------------------------------------------------------- platform

// The set of facilities of one backend.  Later facilities are added as more
// members; a backend leaves a member null only where the fake stands in.
struct Platform {
    CredentialStore* credentials = nullptr;
    System* system = nullptr;
    Presence* presence = nullptr;
    ProcessList* process_list = nullptr;
};

// The platform in use.  Defaults to the real backend of this build; tests
// install a fake with set_platform (and restore with set_platform(nullptr)).
Platform& platform();
void set_platform(Platform* p);

// The real backend of this build (created on first use, lives for the process).
Platform& native_platform();

}  // namespace orvane::os
