// A scriptable in-memory OS layer for tests.  Every answer, refusal and
// failure the program must cope with can be set up here.  Window
// activations are recorded by fake_activation.h.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <thread>
#include <vector>

#include "oslayer/compositing.h"
#include "oslayer/desktop_notices.h"
#include "oslayer/os.h"

namespace orvane::os::fake {

class FakeCredentialStore final : public CredentialStore {
public:
    enum class Mode {
        Working,         // stores and returns values
        Absent,          // there is no credential store
        Locked,          // reads and writes fail (a locked vault)
        RefuseWrites,    // reads work, writes fail
        StoreDifferent,  // writes "succeed" but keep another value
        FailDelete,      // deletes fail
    };

    void set_mode(Mode m);
    Mode mode() const;
    // Direct access to the contents, bypassing the mode.
    void seed(const std::string& service, const std::string& user, const std::string& value);
    std::optional<std::string> peek(const std::string& service, const std::string& user) const;
    std::size_t size() const;
    int put_calls() const;
    int remove_calls() const;
    // Reads asked of the store (every mode counts).
    int get_calls() const;
    // While held, every call waits inside the store until release(), as a
    // keyring waits while its prompt is on screen.
    void hold();
    void release();
    // Whether any call of the store was made on that thread.
    bool called_on(std::thread::id thread) const;

    bool available() override;
    CredResult get(const std::string& service, const std::string& user) override;
    CredResult put(const std::string& service, const std::string& user,
                   const std::string& value) override;
    CredResult remove(const std::string& service, const std::string& user) override;
    std::optional<std::vector<std::string>> users(const std::string& service) override;

private:
    void wait_while_held(std::thread::id caller);

    mutable std::mutex mu_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<std::thread::id> callers_;
    Mode mode_ = Mode::Working;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
    int put_calls_ = 0;
    int remove_calls_ = 0;
    int get_calls_ = 0;
};

class FakeSystem final : public System {
public:
    std::int64_t pid = 4242;
    std::string user = "tester";
    std::optional<std::uint64_t> free_bytes = std::uint64_t{50} * 1024 * 1024 * 1024;

    std::int64_t process_id() override { return pid; }
    std::string user_name() override { return user; }
    std::optional<std::uint64_t> free_disk_bytes(const std::string&) override { return free_bytes; }
};

// A scripted process table.  Closing removes the process from the table and
// is recorded; an outcome can be set per process id (ended, access denied).
class FakeProcesses final : public Processes {
public:
    void add(std::int64_t pid, const std::string& name, bool same_user = true, std::int64_t parent = 1);
    void set_outcome(std::int64_t pid, TerminateOutcome outcome);
    std::vector<std::int64_t> terminated() const;
    bool running(std::int64_t pid) const;
    void remove(std::int64_t pid);
    std::optional<std::string> name_of(std::int64_t pid) const;
    // The I/O counter a process answers (read plus written bytes); nullopt
    // scripts a process whose counters may not be read.  A process with
    // no counter set answers 0; one not in the table answers nullopt.
    void set_io(std::int64_t pid, std::optional<std::uint64_t> bytes);
    int io_reads() const;  // io_bytes calls so far

    std::vector<ProcessInfo> list() override;
    TerminateOutcome terminate(std::int64_t pid) override;
    std::optional<std::uint64_t> io_bytes(std::int64_t pid) override;

private:
    mutable std::mutex mu_;
    std::vector<ProcessInfo> table_;
    std::map<std::int64_t, std::optional<std::uint64_t>> io_;
    int io_reads_ = 0;
    std::map<std::int64_t, TerminateOutcome> outcomes_;
    std::vector<std::int64_t> terminated_;
};

// Hosts files on real (temporary) paths, with scripted refusals and a
// counter of DNS flushes.  Writes replace the file through a temporary file
// like the real backends.
class FakeHostsFile final : public HostsFile {
public:
    std::string path_of_system;  // what system_path() answers
    bool fail_reads = false;
    std::optional<HostsWrite> write_outcome;  // set: every write answers this and writes nothing

    int flushes() const;
    int writes() const;

    std::string system_path() override;
    std::optional<std::string> read(const std::string& path) override;
    HostsWrite write(const std::string& path, const std::string& bytes) override;
    HostsWrite edit(const std::string& path, const HostsEdit& fn, bool* changed = nullptr) override;
    bool flush_dns() override;

private:
    mutable std::mutex mu_;
    std::mutex edit_mu_;
    int flushes_ = 0;
    int writes_ = 0;
};

class FakeMachineChecks final : public MachineChecks {
public:
    bool admin = true;
    std::optional<bool> managed = false;
    int managed_probes = 0;

    // The two questions behind the answer; a non-empty error makes the
    // question throw it.
    std::optional<bool> domain = false;
    std::optional<bool> cloud_directory = false;
    std::string domain_error;
    std::string cloud_directory_error;

    bool is_admin(const std::string&) override { return admin; }
    std::optional<bool> managed_machine() override {
        ++managed_probes;
        return managed;
    }
    std::optional<bool> domain_joined() override {
        if (!domain_error.empty()) throw std::runtime_error(domain_error);
        return domain;
    }
    std::optional<bool> cloud_directory_joined() override {
        if (!cloud_directory_error.empty()) throw std::runtime_error(cloud_directory_error);
        return cloud_directory;
    }
};

// Menu entries and descriptions set up by the test.  `list` answers the
// entries of the folders asked for, in the order they were added.
class FakeInstalledApps final : public InstalledApps {
public:
    std::vector<std::string> folders;                          // default_folders()
    std::map<std::string, std::vector<InstalledApp>> entries;  // folder -> entries
    std::map<std::string, std::string> descriptions;           // path -> description

    std::vector<std::string> default_folders() override { return folders; }
    std::vector<InstalledApp> list(const std::vector<std::string>& fs) override {
        std::vector<InstalledApp> out;
        for (const auto& f : fs)
            if (auto it = entries.find(f); it != entries.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        return out;
    }
    std::string file_description(const std::string& path) override {
        auto it = descriptions.find(path);
        return it == descriptions.end() ? std::string() : it->second;
    }
};

// Per-tick answers: each read takes the next entry, and the last entry keeps
// answering once the script has run out.
template <typename T>
class TickScript {
public:
    void set(std::vector<T> ticks) {
        ticks_ = std::move(ticks);
        next_ = 0;
    }
    bool empty() const { return ticks_.empty(); }
    // The answer of the next read (advances the script).
    T take() {
        T v = ticks_[std::min(next_, ticks_.size() - 1)];
        ++next_;
        return v;
    }
    // The answer of the last read (the first entry before any read).
    T current() const {
        return ticks_[next_ == 0 ? 0 : std::min(next_ - 1, ticks_.size() - 1)];
    }

private:
    std::vector<T> ticks_;
    std::size_t next_ = 0;
};

// One window as the fake desktop shows it.
struct FakeWindow {
    enum class Kind { Normal, Desktop, Panel };
    std::uint64_t id = 1;
    std::int64_t pid = 0;
    std::string title;
    ScreenRect rect{100, 100, 900, 700};
    ScreenRect monitor{0, 0, 1920, 1080};
    Kind kind = Kind::Normal;
};

class FakePresence final : public Presence {
public:
    FakePresence(FakeSystem& system, FakeProcesses& processes)
        : system_(system), processes_(processes) {}

    // Foreground per tick; nullopt is "no foreground window".
    void script_foreground(std::vector<std::optional<FakeWindow>> ticks);
    void set_foreground(std::optional<FakeWindow> w) { script_foreground({std::move(w)}); }
    // Raw milliseconds since the last input, per tick (above 24 h reads 0).
    void script_idle_ms(std::vector<std::uint64_t> ticks);
    void set_idle_ms(std::uint64_t ms) { script_idle_ms({ms}); }
    // Microphone in use, per read.
    void script_microphone(std::vector<bool> ticks);
    void set_microphone(bool in_use) { script_microphone({in_use}); }
    // Every reading fails (no display, no sound service).
    void set_failing(bool failing);
    // The window closes: window_alive answers false for it from now on.
    void close_window(std::uint64_t id);

    int foreground_reads() const;
    int microphone_reads() const;
    // How often a full-screen test was made (with a reading or on its own).
    int fullscreen_tests() const;

    using Presence::foreground;
    std::optional<ForegroundWindow> foreground(bool test_fullscreen) override;
    bool window_fullscreen(std::uint64_t window) override;
    bool foreground_covers_monitor() override;
    double idle_seconds() override;
    bool microphone_in_use() override;
    bool window_alive(std::uint64_t window) override;

private:
    std::optional<FakeWindow> current_window() const;

    FakeSystem& system_;
    FakeProcesses& processes_;
    mutable std::mutex mu_;
    TickScript<std::optional<FakeWindow>> foreground_;
    std::vector<FakeWindow> seen_;  // every window that was in front, for window_fullscreen(id)
    std::vector<std::uint64_t> closed_;
    TickScript<std::uint64_t> idle_ms_;
    TickScript<bool> microphone_;
    bool failing_ = false;
    int foreground_reads_ = 0;
    int fullscreen_tests_ = 0;
    int microphone_reads_ = 0;
};

// ------------------------------------------- window stack and screen grab

// One window of the fake stack.  A fact set to nullopt fails to read.
struct FakeStackWindow {
    std::uint64_t handle = 1;
    std::optional<bool> visible = true;
    std::optional<bool> minimised = false;
    std::optional<bool> cloaked = false;
    std::optional<ScreenRect> rect = ScreenRect{0, 0, 800, 600};
    std::optional<WindowOpacity> opacity = WindowOpacity::Opaque;
    std::optional<std::int64_t> pid = 100;
    std::optional<std::string> title = std::string();
    std::optional<bool> tool_window = false;
    std::optional<ScreenRect> work_area = ScreenRect{0, 0, 1920, 1040};
};

class FakeWindowStack final : public WindowStack {
public:
    // Front first.
    void set_windows(std::vector<FakeStackWindow> windows);
    void set_foreground(std::uint64_t window);
    // The window list itself cannot be read.
    void refuse_list(bool refuse);
    // nullopt: the name of that process cannot be read.
    void set_process(std::int64_t pid, std::optional<std::string> name);
    // How often a title / a process name was read (privacy: titles of windows
    // off the captured monitor must never be read).
    int title_reads() const;
    int process_name_reads() const;
    // change_count() answers nullopt (the system cannot say) until told to
    // count; from then on every set_windows, set_process and changed() adds
    // one.  How often the counting was stopped.
    void count_changes(bool on);
    void changed();
    int counting_stops() const;

    std::optional<std::vector<std::uint64_t>> top_level() override;
    std::uint64_t foreground() override;
    std::optional<bool> is_visible(std::uint64_t window) override;
    std::optional<bool> is_minimised(std::uint64_t window) override;
    std::optional<bool> is_cloaked(std::uint64_t window) override;
    std::optional<ScreenRect> rect(std::uint64_t window) override;
    std::optional<WindowOpacity> opacity(std::uint64_t window) override;
    std::optional<std::int64_t> pid(std::uint64_t window) override;
    std::optional<std::string> title(std::uint64_t window) override;
    std::optional<bool> is_tool_window(std::uint64_t window) override;
    std::optional<ScreenRect> work_area(std::uint64_t window) override;
    std::optional<std::string> process_name(std::int64_t pid) override;
    std::optional<std::uint64_t> change_count() override;
    void stop_counting_changes() override;

private:
    std::optional<FakeStackWindow> find(std::uint64_t window) const;
    bool counting_ = false;
    std::uint64_t changes_ = 0;
    int counting_stops_ = 0;
    mutable std::mutex mu_;
    std::vector<FakeStackWindow> windows_;
    std::map<std::int64_t, std::optional<std::string>> processes_;
    std::uint64_t foreground_ = 0;
    bool refuse_ = false;
    int title_reads_ = 0;
    int process_name_reads_ = 0;
};

// A synthetic screen: a background colour with coloured rectangles painted
// back to front, so a grab has a known layout.
class FakeScreenGrabber final : public ScreenGrabber {
public:
    struct Paint {
        ScreenRect rect;
        std::uint32_t rgb = 0;  // 0xRRGGBB
    };
    // The virtual desktop first, then the physical monitors.
    void set_monitors(std::vector<MonitorArea> monitors);
    void set_background(std::uint32_t rgb);
    // Rectangles in screen pixels, back first.
    void set_paint(std::vector<Paint> paint);
    void fail_grabs(bool fail);
    // Called at the start of every grab, on the grabbing thread and outside
    // the fake's lock, so a test can hold a grab or watch who grabs.
    void on_grab(std::function<void(const MonitorArea&)> hook);
    int grabs() const;
    std::optional<MonitorArea> last_grab() const;

    std::vector<MonitorArea> monitors() override;
    std::optional<ScreenImage> grab(const MonitorArea& area) override;

private:
    mutable std::mutex mu_;
    std::vector<MonitorArea> monitors_;
    std::uint32_t background_ = 0xFFFFFF;
    std::vector<Paint> paint_;
    bool fail_ = false;
    int grabs_ = 0;
    std::optional<MonitorArea> last_;
    std::function<void(const MonitorArea&)> hook_;
};

class FakeCaptureProtection final : public CaptureProtection {
public:
    bool supported = true;
    bool accept = true;
    // Every call, in order: (window, enabled).
    std::vector<std::pair<std::uint64_t, bool>> calls;

    bool is_supported() override { return supported; }
    bool set_window_capture_protection(std::uint64_t window, bool enabled) override {
        calls.emplace_back(window, enabled);
        return window != 0 && supported && accept;
    }
};

// Records every attribute call; the system's version decides whether the
// backdrop is supported, by the same rule the real backend uses.
class FakeWindowMaterial final : public WindowMaterial {
public:
    struct Call {
        std::uint64_t window = 0;
        int attribute = 0;
        std::uint32_t value = 0;
        bool operator==(const Call&) const = default;
    };
    // Windows 11 22H2 by default; nullopt: the version cannot be read; set
    // windows to false for a system without the attributes at all.
    bool windows = true;
    std::optional<int> major = 10;
    std::optional<int> build = 22621;
    // Attributes whose call fails (the system's error code).
    std::vector<int> failing;
    std::vector<Call> calls;

    bool backdrop_supported() override { return windows && backdrop_supported_for(major, build); }
    bool set_attribute(std::uint64_t window, int attribute, std::uint32_t value) override {
        if (!windows || window == 0) return false;
        calls.push_back({window, attribute, value});
        return std::find(failing.begin(), failing.end(), attribute) == failing.end();
    }
};

// A compositing manager that a test starts and stops: set_active changes
// the answer and counts a change.  There is no descriptor to watch: the
// watcher over it is asked to look again.
class FakeCompositing final : public Compositing {
public:
    void set_active(bool on);
    int active_reads() const;

    bool active(int screen) override;
    std::uint64_t changes() override;
    int wake_descriptor() override;

private:
    mutable std::mutex mu_;
    bool active_ = true;
    std::uint64_t changes_ = 1;
    int reads_ = 0;
};

// The desktop's notification service as a script: there (every notice is
// shown and recorded) or not (every notice is refused, and still
// recorded).  Each answer comes on a thread of its own a moment later,
// never inside show(), as the real one's does.
class FakeDesktopNotices final : public DesktopNotices {
public:
    FakeDesktopNotices() = default;
    FakeDesktopNotices(const FakeDesktopNotices&) = delete;
    FakeDesktopNotices& operator=(const FakeDesktopNotices&) = delete;
    ~FakeDesktopNotices() override;
    void set_service(bool present);
    std::vector<DesktopNotice> asked() const;
    // Waits until every answer has been given.
    void wait_answers();

    void show(const DesktopNotice& notice, std::function<void(bool shown)> answer) override;

private:
    mutable std::mutex mu_;
    bool service_ = true;
    std::vector<DesktopNotice> asked_;
    std::vector<std::thread> answering_;
};

// The single-instance lock as a script: another copy holds it for the
// first `held_for` attempts (-1: for ever), or the facility is missing.
// Every attempt is recorded with its answer.
class FakeInstanceGuard final : public InstanceGuard {
public:
    std::string folder;            // private_folder()
    int held_for = 0;              // attempts answered HeldElsewhere
    bool missing = false;          // every attempt answers Unavailable
    bool same_user_peers = true;   // peer_is_same_user
    std::vector<InstanceLock> attempts;

    std::string private_folder(const std::string&) override { return folder; }
    InstanceLock try_lock(const std::string&, const std::string&) override {
        InstanceLock r;
        if (missing) r = InstanceLock::Unavailable;
        else if (acquired_ || (held_for >= 0 && static_cast<int>(attempts.size()) >= held_for))
            r = InstanceLock::Acquired;
        else r = InstanceLock::HeldElsewhere;
        if (r == InstanceLock::Acquired) acquired_ = true;
        attempts.push_back(r);
        return r;
    }
    bool peer_is_same_user(std::intptr_t) override { return same_user_peers; }

private:
    bool acquired_ = false;
};

// The system's placement opinion as a script: one answer (or a failure)
// for every question; every question is recorded.
class FakeWindowPlacement final : public WindowPlacement {
public:
    PlacementOpinion answer = PlacementOpinion::NoAnswer;
    bool fail = false;  // the question throws
    struct Call {
        std::uint64_t window = 0;
        CardInWindow card;
        std::string toolkit_platform;
    };
    std::vector<Call> calls;

    PlacementOpinion card_on_monitor(std::uint64_t window, const CardInWindow& card,
                                     const std::string& toolkit_platform) override {
        calls.push_back({window, card, toolkit_platform});
        if (fail) throw std::runtime_error("placement opinion failed");
        return answer;
    }
};

// A whole fake platform.  Construct one in a test and install it with
// ScopedFakePlatform so it is removed again when the test ends.
struct FakePlatform {
    FakePlatform() {
        platform.credentials = &credentials;
        platform.system = &system;
        platform.processes = &processes;
        platform.hosts = &hosts;
        platform.machine = &machine;
        platform.installed_apps = &installed_apps;
        platform.presence = &presence;
        platform.window_stack = &window_stack;
        platform.screen_grabber = &screen_grabber;
        platform.capture_protection = &capture_protection;
        platform.window_material = &window_material;
        platform.instance = &instance;
        platform.window_placement = &window_placement;
        platform.compositing = &compositing;
        platform.notices = &notices;
    }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeCredentialStore credentials;
    FakeSystem system;
    FakeProcesses processes;
    FakeHostsFile hosts;
    FakeMachineChecks machine;
    FakeInstalledApps installed_apps;
    FakePresence presence{system, processes};
    FakeWindowStack window_stack;
    FakeScreenGrabber screen_grabber;
    FakeCaptureProtection capture_protection;
    FakeWindowMaterial window_material;
    FakeInstanceGuard instance;
    FakeWindowPlacement window_placement;
    FakeCompositing compositing;
    FakeDesktopNotices notices;
    Platform platform;
};

class ScopedFakePlatform {
public:
    ScopedFakePlatform() : previous_(set_platform(&fake.platform)) {}
    ~ScopedFakePlatform() { set_platform(previous_); }
    ScopedFakePlatform(const ScopedFakePlatform&) = delete;
    ScopedFakePlatform& operator=(const ScopedFakePlatform&) = delete;
    FakePlatform fake;

private:
    Platform* previous_;  // a scope inside another gives the outer one back
};

}  // namespace orvane::os::fake
