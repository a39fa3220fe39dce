// The Linux desktop backend of the OS layer.
#pragma once

#include <sys/types.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "oslayer/os.h"

namespace orvane::os::linux_backend {

class LinuxSystem final : public System {
public:
    std::int64_t process_id() override;
    std::string user_name() override;
    std::optional<std::uint64_t> free_disk_bytes(const std::string& path) override;
};

// Credentials in the Secret Service (GNOME Keyring, KWallet) through libsecret,
// under a schema whose attributes are the service and the user name.
class SecretServiceStore final : public CredentialStore {
public:
    bool available() override;
    CredResult get(const std::string& service, const std::string& user) override;
    CredResult put(const std::string& service, const std::string& user,
                   const std::string& value) override;
    CredResult remove(const std::string& service, const std::string& user) override;
    std::optional<std::vector<std::string>> users(const std::string& service) override;
};

// ------------------------------------------------------------- processes

// A process's name from what /proc holds for it: the base name of the
// executable link (without a " (deleted)" mark), else of argv[0], else the
// kernel's short name.  The short name alone is cut to 15 bytes, so it is
// only the last resort (kernel threads).
std::string process_name_from(const std::string& exe_link, const std::string& cmdline,
                              const std::string& comm);
// The name of a running process; nullopt when it has gone.  The process
// list and the foreground window both name processes this way.
std::optional<std::string> process_name(std::int64_t pid, const std::string& proc_root = "/proc");
// One process as the process list sees it, read below an open /proc
// directory; nullopt when it has gone.
struct ProcEntry {
    std::string name;
    std::int64_t parent_pid = 0;
    unsigned uid = 0;
};
std::optional<ProcEntry> read_process_entry(int proc_fd, const char* pid_name);


// Invalid UTF-8 (window titles and file names are only bytes on X11 and
// Linux) with every bad byte replaced by U+FFFD.
std::string repair_utf8(const std::string& s);

// ------------------------------------------------------ running a command

// Starts `argv` (argv[0] a path; no PATH search) with standard input and
// error on /dev/null, standard output on `out_fd` (/dev/null when -1),
// `fd3` (when not -1) as its descriptor 3, a fresh signal mask and default
// signal handlers, and `env` (nullptr: this process's environment).  The
// child's id, or -1 when it could not start; the caller reaps it.
pid_t spawn_process(const std::vector<std::string>& argv, int out_fd = -1, int fd3 = -1,
                    const std::vector<std::string>* env = nullptr);

struct CommandResult {
    bool finished = false;  // false: could not start, or killed at the deadline
    int exit_code = -1;
    std::string out;  // standard output (at most 1 MiB is kept)
};

// Runs `argv` (argv[0] an absolute path; no shell, no PATH search) with the
// current environment plus `LC_ALL=C`, standard input and error on /dev/null,
// and kills it when it outlives the timeout.
CommandResult run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// ------------------------------------------------------------ microphone

// One recording stream of the sound server.
struct MicStream {
    std::uint32_t source = 0;           // the source it records from
    std::optional<std::int64_t> pid;    // the recording process, when it says
    bool corked = false;                // paused
};

// Whether the streams hold a recording of another process from a real
// source.  Streams of monitor sources (the recording of what the speakers
// play), paused (corked) streams and streams of `own_pid` do not count.
bool streams_in_use(const std::vector<MicStream>& streams, const std::set<std::uint32_t>& monitor_sources,
                    std::int64_t own_pid);

// The microphone-in-use answer from the sound server (PulseAudio, or
// PipeWire's pulse server), kept current by a subscription to its events on
// libpulse's thread.  The first question connects; without a server (or
// after it went away) the answer is false and a connection is tried again
// at most once a minute.  Never starts a sound server.
class PulseMicrophone {
public:
    static constexpr std::chrono::seconds kRetryPause{60};

    explicit PulseMicrophone(std::int64_t own_pid);
    ~PulseMicrophone();
    PulseMicrophone(const PulseMicrophone&) = delete;
    PulseMicrophone& operator=(const PulseMicrophone&) = delete;

    bool in_use();
    // How often a connection was tried (tests).
    int connect_attempts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    mutable std::mutex mu_;
    int attempts_ = 0;
    bool reported_broken_ = false;
    std::chrono::steady_clock::time_point last_attempt_{};
};

// ---------------------------------------------------------------- presence

namespace x11 {
class LazyConnection;  // x11_connection.h
}

// The X11 desktop: the foreground window through EWMH, idle time through the
// screen-saver extension, the microphone through the sound server.  One
// display connection, opened on first use and shared by every thread under
// one lock.
class X11Presence final : public Presence {
public:
    // `display_name` empty: $DISPLAY.
    explicit X11Presence(std::string display_name = {});
    ~X11Presence() override;
    X11Presence(const X11Presence&) = delete;
    X11Presence& operator=(const X11Presence&) = delete;

    using Presence::foreground;
    std::optional<ForegroundWindow> foreground(bool test_fullscreen) override;
    bool window_fullscreen(std::uint64_t window) override;
    bool foreground_covers_monitor() override;
    double idle_seconds() override;
    bool microphone_in_use() override;
    bool window_alive(std::uint64_t window) override;

    // How many requests the display connection has sent, and how often it
    // asked for the monitor list (tests and benchmarks count round trips).
    std::uint64_t x_requests_sent();
    int monitor_list_reads();

private:
    std::unique_ptr<x11::LazyConnection> x_;
    PulseMicrophone mic_{static_cast<std::int64_t>(::getpid())};
};

// Processes from /proc; closing with SIGKILL.
class LinuxProcesses final : public Processes {
public:
    std::vector<ProcessInfo> list() override;
    TerminateOutcome terminate(std::int64_t pid) override;
    std::optional<std::uint64_t> io_bytes(std::int64_t pid) override;
};

// /etc/hosts; the DNS cache of systemd-resolved when it runs.
class LinuxHostsFile final : public HostsFile {
public:
    // `system` is the file that counts as the machine's (tests name another).
    explicit LinuxHostsFile(std::string system = "/etc/hosts") : system_(std::move(system)) {}
    std::string system_path() override { return system_; }
    std::optional<std::string> read(const std::string& path) override;
    HostsWrite write(const std::string& path, const std::string& bytes) override;
    HostsWrite edit(const std::string& path, const HostsEdit& fn, bool* changed = nullptr) override;
    bool flush_dns() override;

private:
    std::string system_;
};

class LinuxMachineChecks final : public MachineChecks {
public:
    bool is_admin(const std::string& hosts_path) override;
    std::optional<bool> managed_machine() override;
    // Linux has no cloud directory join of its own: that question is never
    // answered (the base's nullopt), and the domain question is the
    // managed-machine answer.
};

// The single-instance lock: flock on a file in the private runtime folder;
// the descriptor stays open (and the lock held) until the process ends.
// The peer of a local socket is checked with SO_PEERCRED.
class LinuxInstanceGuard final : public InstanceGuard {
public:
    std::string private_folder(const std::string& data_root) override;
    InstanceLock try_lock(const std::string& folder, const std::string& name) override;
    bool peer_is_same_user(std::intptr_t socket) override;

private:
    std::mutex mutex_;
    int held_fd_ = -1;
};

// Programs of the application menu: the .desktop entries of the XDG
// application folders.  The label is the entry's Name=, the target the first
// token of its Exec= line (resolved through PATH when it is a bare name).
class DesktopEntryApps final : public InstalledApps {
public:
    std::vector<std::string> default_folders() override;
    std::vector<InstalledApp> list(const std::vector<std::string>& folders) override;
    // Linux executables carry no description.
    std::string file_description(const std::string&) override { return {}; }
};

}  // namespace orvane::os::linux_backend
