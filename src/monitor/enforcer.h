// Carries out what the rules decide on this machine: closes applications by
// name, and blocks websites machine-wide through the program's own tagged
// lines in the hosts file.  Beside it stand the administrator check and the
// managed-machine answer every machine-wide change asks first.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

class ConfigManager;

// Whether a process name (is_app) or a domain is on the never-block list.
using NeverBlockedFn = std::function<bool(const ConfigManager& config, const std::string& name, bool is_app)>;

// What one close asked for came to: processes closed, matching processes
// left running because they may not be closed (another user's, the program's
// own, a protected system or session process, access refused), and matching
// processes spared by the never-block list.
struct KillResult {
    int closed = 0;
    int refused = 0;
    int spared = 0;
};

// What the rules ask of enforcement: closing an application and the
// program's own hosts-file lines.  SystemEnforcer below is the real one;
// tests use recording fakes.
//
// Implementations never put a host name, a window title or a process
// pattern into an exception text or a log line.
class Enforcer {
public:
    virtual ~Enforcer() = default;

    // The domains the program's own tagged hosts lines block.
    struct HostsState {
        std::set<std::string> blocked;  // for both IPv4 and IPv6
        std::set<std::string> partial;  // only one of the two
    };
    // Throws when the hosts file cannot be read.
    virtual HostsState blocked_domains() = 0;
    // True when the domain's lines were written (false without rights, or refused).
    virtual bool block_website(const std::string& domain) = 0;
    // True when the domain's lines were removed.
    virtual bool unblock_website(const std::string& domain) = 0;
    // Blocks and unblocks these sites in one go; the sites for which
    // block_website and unblock_website would have answered true, asked one
    // by one (which is what this base does; the real hosts file is then
    // read and written once instead of once per site).
    struct WebsiteChanges {
        std::vector<std::string> blocked;
        std::vector<std::string> unblocked;
    };
    virtual WebsiteChanges change_websites(const std::vector<std::string>& block,
                                           const std::vector<std::string>& unblock);
    // Closes the running processes whose name contains the pattern.
    virtual KillResult kill_app(const std::string& pattern) = 0;
    // Whether an organisation manages this machine; nothing when it cannot tell.
    virtual std::optional<bool> is_managed_machine() = 0;
};

// Whether a process whose name contains the name runs: the name in rule
// form with a "site:" prefix dropped, matched as kill_app matches, skipping
// this process and the program's own executables.  An empty name: false.
// A process list that cannot be read: true (in doubt a countdown keeps its
// promise).
bool process_running(const std::string& name);

// Where the hosts file and its one-time backup are.
struct HostsPaths {
    std::string hosts;
    std::string backup;
};
// The machine's hosts file and "hosts.backup.txt" in the per-user data folder.
HostsPaths default_hosts_paths();

// Whether the program may change the hosts file at `hosts_path`.
bool is_admin(const std::string& hosts_path);
bool is_admin();

// Removes every tagged line (administrator only): (ok, lines removed).
std::pair<bool, int> remove_all_zuveve_entries(const HostsPaths& paths);
std::pair<bool, int> remove_all_zuveve_entries();
// Puts the one-time backup back (administrator only): (ok, message).
std::pair<bool, std::string> restore_hosts_to_backup(const HostsPaths& paths);
std::pair<bool, std::string> restore_hosts_to_backup();

namespace managed_machine {
inline constexpr const char* WEBSITES_OFF =
    "This is a work or school computer, so Orvane leaves its network settings alone and does not block websites "
    "here. Security software on work machines watches for exactly the kind of change website blocking makes, and "
    "Orvane will not put your name in front of IT. Blocking apps still works.";
inline constexpr double CACHE_S = 600.0;
// true (run by an organisation), false, or nullopt (could not tell); from the
// cache unless it is older than 600 seconds or `fresh` is set.
std::optional<bool> state(bool fresh = false);
void forget();
}  // namespace managed_machine

class SystemEnforcer final : public Enforcer {
public:
    struct Options {
        std::optional<std::string> hosts_path;    // default: the machine's hosts file
        std::optional<std::string> backup_path;   // default: hosts.backup.txt in the data folder
        NeverBlockedFn never_blocked;             // default: the configuration's never-block list
    };

    explicit SystemEnforcer(const ConfigManager& config);
    SystemEnforcer(const ConfigManager& config, Options options);

    // Force-closes every running process of this user whose name contains
    // the pattern (trimmed, lower-cased, without ".exe"); see KillResult.
    KillResult kill_app(const std::string& pattern) override;

    bool block_website(const std::string& domain) override;
    bool unblock_website(const std::string& domain) override;
    WebsiteChanges change_websites(const std::vector<std::string>& block,
                                   const std::vector<std::string>& unblock) override;
    HostsState blocked_domains() override;
    std::optional<bool> is_managed_machine() override;
    // The domains the program's own lines block for both addresses.  Also
    // keeps the domains blocked for one address only, for partial_domains().
    std::set<std::string> get_zuveve_blocked_domains();
    std::set<std::string> partial_domains() const;
    // The user's own untagged 127.0.0.1 lines.
    std::vector<std::string> get_blocked_websites();

    bool is_admin() const;
    std::pair<bool, int> remove_all_zuveve_entries();
    std::pair<bool, std::string> restore_hosts_to_backup();

    const HostsPaths& paths() const { return paths_; }

private:
    void flush_dns();
    bool never_blocked(const std::string& name, bool is_app) const;

    const ConfigManager& config_;
    HostsPaths paths_;
    NeverBlockedFn never_blocked_;
    mutable std::mutex partial_mu_;
    std::set<std::string> partial_;
};

}  // namespace orvane
