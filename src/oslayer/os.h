// The operating-system layer: small interfaces in plain C++ that every
// platform facility of the program goes through.  Backends: x11/ (Linux),
// windows/ (Win32) and fake/ (scriptable, for tests).
#pragma once

#include <cstdint>
#include <functional>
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

// Settles which desktop message bus (D-Bus session bus) the process uses,
// before anything asks for one.  Without a session bus, the bus libraries
// would start a bus daemon of their own on first use (two stray processes
// and most of a second); this says "no bus" instead, so the credential
// store answers that there is no store and nothing is started.  A bus at
// the standard place of the session's runtime folder is named explicitly.
// Call once at start-up, before the application object.  No effect on
// Windows.
void settle_session_bus();

// Whether the process has a session bus to talk to (after settle_session_bus).
bool session_bus_present();

class System {
public:
    virtual ~System() = default;
    virtual std::int64_t process_id() = 0;
    virtual std::string user_name() = 0;
    // Free bytes on the volume holding `path`; nullopt when it cannot be read.
    virtual std::optional<std::uint64_t> free_disk_bytes(const std::string& path) = 0;
};

// ============================================ processes, hosts file, machine checks
// Used by the enforcer: closing applications, the hosts file, the DNS cache,
// and the administrator and managed-machine checks.

// One running process.  `name` is the executable's file name with its case
// kept ("Code.exe" on Windows, "code" on Linux).
struct ProcessInfo {
    std::int64_t pid = 0;
    std::int64_t parent_pid = 0;
    std::string name;
    bool same_user = false;  // runs under the user of this program
};

enum class TerminateOutcome {
    Terminated,  // the process was force-closed
    Gone,        // it had already ended
    Denied,      // access refused (another user, a protected process, or a
                 // system-wide change this run may not make)
};

class Processes {
public:
    virtual ~Processes() = default;
    // Every running process that can be seen; empty when the list cannot be read.
    virtual std::vector<ProcessInfo> list() = 0;
    // Force-closes the process at once (no request to close first).
    virtual TerminateOutcome terminate(std::int64_t pid) = 0;
    // Bytes the process has read plus written so far (files, pipes and the
    // network alike); nullopt when it has ended or may not be read.
    virtual std::optional<std::uint64_t> io_bytes(std::int64_t pid) = 0;
};

enum class HostsWrite {
    Ok,
    Denied,  // permission refused, or the system file in a run that may not change it
    Failed,  // any other failure; the file is left as it was
};

// The hosts file.  Every call takes the path, so tests and tools can point
// the enforcer at a file of their own.  Content is raw bytes: the file's
// code page and line endings are never reinterpreted.
class HostsFile {
public:
    virtual ~HostsFile() = default;
    // The machine's hosts file (/etc/hosts, %SystemRoot%\System32\drivers\etc\hosts).
    virtual std::string system_path() = 0;
    // The whole file; nullopt when it cannot be read.
    virtual std::optional<std::string> read(const std::string& path) = 0;
    // Replaces the whole file atomically: a temporary file in the same folder,
    // flushed to disk, then renamed over the original (keeping its permissions).
    virtual HostsWrite write(const std::string& path, const std::string& bytes) = 0;
    // Edits the file in one step that holds against other processes.  An
    // advisory lock on a lock file beside it ("<file>.orvane-lock") keeps the
    // edits of two programs apart; a change someone else makes meanwhile (a
    // person appending a line) is never lost: right before the atomic replace
    // the file is compared with what was read (size, modification time and
    // content), and when it changed it is read again and edited afresh.
    // `fn` gets the current bytes and answers the new bytes (the same bytes
    // when nothing has to change; it may run more than once).  Answers Ok also
    // when nothing changed; `changed` (when given) says whether the file was
    // replaced.  A file that cannot be read answers Failed.
    using HostsEdit = std::function<std::string(const std::string& current)>;
    virtual HostsWrite edit(const std::string& path, const HostsEdit& fn, bool* changed = nullptr) = 0;
    // Empties the system's DNS cache after a change.  Runs a fixed system tool
    // by absolute path with an argument vector, at most 15 seconds; false when
    // it could not be run or there is no cache to flush.
    virtual bool flush_dns() = 0;
};

class MachineChecks {
public:
    virtual ~MachineChecks() = default;
    // Whether this program may make machine-wide changes: elevated on Windows;
    // on Linux write access to `hosts_path` and to its folder.
    virtual bool is_admin(const std::string& hosts_path) = 0;
    // Whether an organisation runs this computer: true, false, or nullopt
    // when it cannot be told.  Asked afresh on every call (callers cache it).
    virtual std::optional<bool> managed_machine() = 0;
    // The two questions behind that answer, each asked afresh: joined to a
    // directory domain, and joined to a cloud directory as a device.  Each
    // is true, false or nullopt (could not tell); a failing query may throw.
    virtual std::optional<bool> domain_joined() { return managed_machine(); }
    virtual std::optional<bool> cloud_directory_joined() { return std::nullopt; }
};

// System-wide changes (the system hosts file, the DNS cache, closing
// processes this program did not start) are refused by the real backends
// until the program itself allows them at start-up.  Tests never do.
void set_system_changes_allowed(bool allowed);
bool system_changes_allowed();
// For tests of the whole program only, never offered to a person: while
// system changes are refused, the Linux backend may still close a process
// that the program's own parent started beside it (a test script's blocked
// program).  An interactive shell is such a parent too, which is why this
// is a switch of its own and off unless a test sets it.
void set_siblings_closable_for_tests(bool allowed);
bool siblings_closable_for_tests();

// The edit of HostsFile::edit for a backend that has only read and write
// (and its own lock around the call): read, edit, read again right before
// the write and start over when the file changed meanwhile.
HostsWrite edit_by_read_and_write(HostsFile& file, const std::string& path, const HostsFile::HostsEdit& fn,
                                  bool* changed);

// ------------------------------------------------------ installed applications

// One program offered by the desktop's application menu.
struct InstalledApp {
    std::string label;   // the name the menu shows
    std::string target;  // the program it starts: a full path where known, else its file name
    bool web_browser = false;  // the menu files it as a web browser (Linux: the WebBrowser category)
    // Other file names its program runs under, as the entry declares them
    // (Linux: TryExec's program and StartupWMClass), so a running process
    // that is not the started program itself still finds its menu name.
    std::vector<std::string> runs_as;
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // The menu folders searched when the caller names none (Windows: the two
    // Start menu folders; Linux: the XDG application folders), existing ones only.
    virtual std::vector<std::string> default_folders() = 0;
    // Every program entry of the folders and their subfolders, in walk order.
    // Entries that cannot be read are skipped.
    virtual std::vector<InstalledApp> list(const std::vector<std::string>& folders) = 0;
    // An executable's own description (its version resource); "" when it has
    // none or cannot be read.
    virtual std::string file_description(const std::string& path) = 0;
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
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect&) const = default;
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

struct Platform;
// The person's own programs that are open now: the processes of this user
// that own a top-level window, each once, in the process list's order.
// Kernel threads, services and helpers without a window are not among
// them, nor other users' processes.  Reads `p`'s process list and window
// stack; empty when either is missing or cannot be read.
std::vector<ProcessInfo> own_windowed_processes(Platform& p);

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
    // gone between the reads, or on any failure.  `is_fullscreen` is worked
    // out only when `test_fullscreen` is set: the test asks the window
    // system several more questions, so a reader that may not need it asks
    // window_fullscreen(hwnd) later instead.
    virtual std::optional<ForegroundWindow> foreground(bool test_fullscreen) = 0;
    std::optional<ForegroundWindow> foreground() { return foreground(true); }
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
    // Whether the window still exists.  True for 0 and whenever the test
    // cannot be made: a caller that re-locks on a closed window must not do
    // so on a doubt.
    virtual bool window_alive(std::uint64_t window) = 0;
};

// ------------------------------------------- window stack and screen grab
//
// What a screenshot needs to know before the grab: every top-level window,
// front first, with the facts that decide whether it shows and whether it
// hides what lies behind it; the monitors; the pixels of one monitor; and
// keeping the program's own windows out of other programs' captures.  Every
// reading answers nullopt (or an empty list) when it cannot be made; nothing
// is raised.  Handles are the window system's own (HWND, X window id).
// Raising one of the program's own windows with the keyboard is in
// window_activation.h.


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
    virtual std::optional<ScreenRect> rect(std::uint64_t window) = 0;
    virtual std::optional<WindowOpacity> opacity(std::uint64_t window) = 0;
    virtual std::optional<std::int64_t> pid(std::uint64_t window) = 0;
    // UTF-8; empty when the window has no title.
    virtual std::optional<std::string> title(std::uint64_t window) = 0;
    // Palettes, tooltips, panels and the like: not a window a person works in.
    virtual std::optional<bool> is_tool_window(std::uint64_t window) = 0;
    // The work area of the monitor the window is on (nearest monitor).
    virtual std::optional<ScreenRect> work_area(std::uint64_t window) = 0;
    // The executable's base name of a process, case kept, the same reading
    // the process list gives.
    virtual std::optional<std::string> process_name(std::int64_t pid) = 0;
    // A count that grows whenever something a listing of the windows reads
    // may have changed: a window opened, closed, shown, hidden, renamed or
    // moved to another desktop, the desktop switched.  The first call starts
    // watching for such changes; a listing read after a count sees every
    // change the next count does not tell.  nullopt when the system cannot
    // say, so each listing reads everything again.
    virtual std::optional<std::uint64_t> change_count() { return std::nullopt; }
    // Nobody needs the count for now: the watching stops until the next
    // change_count().
    virtual void stop_counting_changes() {}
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

// ------------------------------------------------------- window material
//
// The window manager's attributes of a native window: the backdrop material
// behind a window, a dark caption, square corners and the one-pixel system
// border (the Desktop Window Manager on Windows).  Other systems have no
// equivalent and answer false to everything.

// Attribute numbers, each set as a 4-byte value.
inline constexpr int kAttrDarkCaption = 20;     // 1 dark, 0 light
inline constexpr int kAttrCornerPreference = 33;  // 1: never rounded
inline constexpr int kAttrBorderColor = 34;     // kColorNone: no border
inline constexpr int kAttrBackdropType = 38;    // the backdrop kind's number
inline constexpr std::uint32_t kColorNone = 4294967294u;

// The backdrop material exists from Windows 10 build 22621 (Windows 11 22H2)
// on; an unreadable version means none.
bool backdrop_supported_for(std::optional<int> major, std::optional<int> build);

class WindowMaterial {
public:
    virtual ~WindowMaterial() = default;
    // Whether backdrop materials can be set on this system.
    virtual bool backdrop_supported() = 0;
    // Sets one attribute of a native window; true when the system reported
    // success.  False for handle 0 and wherever there is no such attribute.
    virtual bool set_attribute(std::uint64_t window, int attribute, std::uint32_t value) = 0;
};

// ------------------------------------------------------- single instance
//
// One copy of the program per user: a per-user lock the first copy holds
// for its whole life, and a folder only this user can enter where the lock
// and the local socket of the running copy live.

enum class InstanceLock {
    Acquired,       // this process holds the lock now (and keeps it until it ends)
    HeldElsewhere,  // another process holds it
    Unavailable,    // the lock facility failed; nothing is known
};

class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    // The folder for the lock and the socket: the per-user runtime folder
    // ($XDG_RUNTIME_DIR) when it exists, belongs to this user and nobody else
    // may enter it, else "run" under `data_root`, created private (0700).
    // "" where names are not files (Windows: they belong to the session).
    virtual std::string private_folder(const std::string& data_root) = 0;
    // One attempt at the lock `name` (a file name inside `folder` on Linux,
    // a named mutex of the session on Windows).  Once acquired, the lock is
    // held until the process ends; asking again answers Acquired.
    virtual InstanceLock try_lock(const std::string& folder, const std::string& name) = 0;
    // Whether the process at the other end of a connected local socket
    // (its native descriptor) runs as this user.  False when it cannot be told.
    virtual bool peer_is_same_user(std::intptr_t socket) = 0;
};

// ------------------------------------------------------ window placement
//
// The system's own opinion on whether a full-screen card is on the monitor
// that holds its window: the window's rectangle against that monitor's, in
// device pixels.  Only Windows has one; everywhere else the answer is "no
// answer", which counts as no objection.

// One axis of the placement rule: a span c0..c1 no longer than the area
// a0..a1 (plus the slack) must lie inside it; a longer one must cover it
// edge to edge, which is the most it can do.
bool axis_placed(double c0, double c1, double a0, double a1, double slack);

enum class PlacementOpinion { NoAnswer, Ok, OffScreen };

// The card's rectangle inside its window, in logical pixels, and the
// window's device pixel ratio.
struct CardInWindow {
    double x = 0, y = 0, width = 0, height = 0;
    double scale = 1.0;
};

class WindowPlacement {
public:
    virtual ~WindowPlacement() = default;
    // `toolkit_platform` names the kind of native handle ("windows" for a
    // Win32 window); another kind gets no answer.  May throw; the caller
    // counts a failure as no objection.
    virtual PlacementOpinion card_on_monitor(std::uint64_t window, const CardInWindow& card,
                                             const std::string& toolkit_platform) = 0;
};

// ----------------------------------------------------------------- platform

// The set of facilities of one backend.  Later facilities are added as more
// members; a backend leaves a member null only where the fake stands in.
class Compositing;     // oslayer/compositing.h
class DesktopNotices;  // oslayer/desktop_notices.h

struct Platform {
    CredentialStore* credentials = nullptr;
    System* system = nullptr;
    // Enforcement facilities.
    Processes* processes = nullptr;
    HostsFile* hosts = nullptr;
    MachineChecks* machine = nullptr;
    InstalledApps* installed_apps = nullptr;
    Presence* presence = nullptr;
    // Window stack and screen grab.
    WindowStack* window_stack = nullptr;
    ScreenGrabber* screen_grabber = nullptr;
    CaptureProtection* capture_protection = nullptr;
    WindowMaterial* window_material = nullptr;
    InstanceGuard* instance = nullptr;
    WindowPlacement* window_placement = nullptr;
    // Whether windows are blended with what is behind them, and the
    // desktop's notification service (null: there is none).
    Compositing* compositing = nullptr;
    DesktopNotices* notices = nullptr;
};

// The platform in use.  Defaults to the real backend of this build; tests
// install a fake with set_platform (and restore with set_platform(nullptr),
// or with what it answered: the platform installed before).
Platform& platform();
Platform* set_platform(Platform* p);

// The real backend of this build (created on first use, lives for the process).
Platform& native_platform();

}  // namespace orvane::os
