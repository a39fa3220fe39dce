// The Linux desktop backend of the OS layer.
#pragma once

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
