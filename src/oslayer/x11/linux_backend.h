// The Linux desktop backend of the OS layer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <utility>
#include <memory>
#include <mutex>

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

// Whether a `pactl list source-outputs` listing holds a recording stream of
// another process from a real source.  Streams of monitor sources (the
// recording of what the speakers play; their names, from `pactl list short
// sources`, end in ".monitor"), paused (corked) streams and streams of
// `own_pid` do not count.
bool source_outputs_in_use(const std::string& source_outputs, const std::string& short_sources,
                           std::int64_t own_pid);

// ---------------------------------------------------------------- presence

namespace x11 {
class LazyConnection;  // x11_connection.h
}

// The X11 desktop: the foreground window through EWMH, idle time through the
// screen-saver extension, the microphone through the sound server's client
// tool.  One display connection, opened on first use and shared by every
// thread under one lock.
class X11Presence final : public Presence {
public:
    // `display_name` empty: $DISPLAY.  `pactl` empty: the system's pactl.
    explicit X11Presence(std::string display_name = {}, std::string pactl = {});
    ~X11Presence() override;
    X11Presence(const X11Presence&) = delete;
    X11Presence& operator=(const X11Presence&) = delete;

    std::optional<ForegroundWindow> foreground() override;
    bool window_fullscreen(std::uint64_t window) override;
    bool foreground_covers_monitor() override;
    double idle_seconds() override;
    bool microphone_in_use() override;

private:
    std::unique_ptr<x11::LazyConnection> x_;
    std::string pactl_;
};

// Processes from /proc; closing with SIGKILL.
class LinuxProcesses final : public Processes {
public:
    std::vector<ProcessInfo> list() override;
    TerminateOutcome terminate(std::int64_t pid) override;
};

// /etc/hosts; the DNS cache of systemd-resolved when it runs.
class LinuxHostsFile final : public HostsFile {
public:
    // `system` is the file that counts as the machine's (tests name another).
    explicit LinuxHostsFile(std::string system = "/etc/hosts") : system_(std::move(system)) {}
    std::string system_path() override { return system_; }
    std::optional<std::string> read(const std::string& path) override;
    HostsWrite write(const std::string& path, const std::string& bytes) override;
    bool flush_dns() override;

private:
    std::string system_;
};

class LinuxMachineChecks final : public MachineChecks {
public:
    bool is_admin(const std::string& hosts_path) override;
    std::optional<bool> managed_machine() override;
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
