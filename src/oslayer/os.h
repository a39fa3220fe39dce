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

// ------------------------------------------------------ installed applications

// One program offered by the desktop's application menu.
struct InstalledApp {
    std::string label;   // the name the menu shows
    std::string target;  // the program it starts: a full path where known, else its file name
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

// ----------------------------------------------------------------- platform

// The set of facilities of one backend.  Later facilities are added as more
// members; a backend leaves a member null only where the fake stands in.
struct Platform {
    CredentialStore* credentials = nullptr;
    System* system = nullptr;
    InstalledApps* installed_apps = nullptr;
};

// The platform in use.  Defaults to the real backend of this build; tests
// install a fake with set_platform (and restore with set_platform(nullptr)).
Platform& platform();
void set_platform(Platform* p);

// The real backend of this build (created on first use, lives for the process).
Platform& native_platform();

}  // namespace orvane::os
