// The Linux desktop backend of the OS layer.
#pragma once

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
