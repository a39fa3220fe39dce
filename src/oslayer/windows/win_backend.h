// The Win32 backend of the OS layer.
#pragma once

#include "oslayer/os.h"

namespace orvane::os::win_backend {

class WinSystem final : public System {
public:
    std::int64_t process_id() override;
    std::string user_name() override;
    std::optional<std::uint64_t> free_disk_bytes(const std::string& path) override;
};

// Generic credentials in the Windows Credential Manager.  The target name is
// "<user>@<service>", the same form other credential libraries use, so
// entries stay readable by the person in the Credential Manager window.
class WinCredentialStore final : public CredentialStore {
public:
    bool available() override { return true; }
    CredResult get(const std::string& service, const std::string& user) override;
    CredResult put(const std::string& service, const std::string& user,
                   const std::string& value) override;
    CredResult remove(const std::string& service, const std::string& user) override;
    std::optional<std::vector<std::string>> users(const std::string& service) override;
};

// Processes through the tool-help snapshot; forced termination.
class WinProcesses final : public Processes {
public:
    std::vector<ProcessInfo> list() override;
    TerminateOutcome terminate(std::int64_t pid) override;
    std::optional<std::uint64_t> io_bytes(std::int64_t pid) override;
};

// The hosts file under the system folder; the resolver cache through ipconfig.
class WinHostsFile final : public HostsFile {
public:
    std::string system_path() override;
    std::optional<std::string> read(const std::string& path) override;
    HostsWrite write(const std::string& path, const std::string& bytes) override;
    HostsWrite edit(const std::string& path, const HostsEdit& fn, bool* changed = nullptr) override;
    bool flush_dns() override;
};

// Elevation through the shell; domain and Entra ID joins through netapi32.
class WinMachineChecks final : public MachineChecks {
public:
    bool is_admin(const std::string& hosts_path) override;
    std::optional<bool> managed_machine() override;
    std::optional<bool> domain_joined() override;
    std::optional<bool> cloud_directory_joined() override;
};

// The single-instance lock: a named mutex of the session (not initially
// owned), its handle kept open until the process ends.  The local socket is
// a named pipe whose access list already admits only this user.
class WinInstanceGuard final : public InstanceGuard {
public:
    std::string private_folder(const std::string&) override { return {}; }
    InstanceLock try_lock(const std::string& folder, const std::string& name) override;
    bool peer_is_same_user(std::intptr_t) override { return true; }

private:
    void* held_ = nullptr;
};

// Start menu shortcuts (resolved through the shell's link object) and the
// FileDescription of executables' version resources.
class StartMenuApps final : public InstalledApps {
public:
    std::vector<std::string> default_folders() override;
    std::vector<InstalledApp> list(const std::vector<std::string>& folders) override;
    std::string file_description(const std::string& path) override;
};

// The window in front, the full-screen tests, idle time from the last input
// and the microphone records the system keeps per application.
class WinPresence final : public Presence {
public:
    using Presence::foreground;
    std::optional<ForegroundWindow> foreground(bool test_fullscreen) override;
    bool window_fullscreen(std::uint64_t window) override;
    bool foreground_covers_monitor() override;
    double idle_seconds() override;
    bool microphone_in_use() override;
    bool window_alive(std::uint64_t window) override;
};

// UTF-8 <-> UTF-16 conversions shared by the backend.
std::wstring widen(const std::string& s);
std::string narrow(const std::wstring& s);

// The monitor that holds a window (MonitorFromWindow, GetMonitorInfoW)
// against the window's rectangle (GetWindowRect), in device pixels.
class WinWindowPlacement final : public WindowPlacement {
public:
    PlacementOpinion card_on_monitor(std::uint64_t window, const CardInWindow& card,
                                     const std::string& toolkit_platform) override;
};

}  // namespace orvane::os::win_backend
