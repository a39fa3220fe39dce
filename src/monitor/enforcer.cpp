#include "monitor/enforcer.h"

#include "core/caught.h"
#include "core/store_files.h"

#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "monitor/app_catalog.h"
#include "monitor/hosts_file.h"
#include "monitor/rule_conflicts.h"
#include "monitor/rules.h"
#include "oslayer/os.h"

namespace orvane {

namespace {

// Every edit of the hosts file reads it and writes it back; two edits (the
// monitor thread's reconcile, the rules page on the GUI thread) must not
// interleave, or one would undo the other.
std::mutex& hosts_lock() {
    static std::mutex mu;
    return mu;
}

// Shorter patterns would match far too much ("e" is in nearly every name).
constexpr std::size_t kMinPatternLength = 3;

// The program's own executables, in pattern form, never closed.
const std::unordered_set<std::string>& own_names() {
    static const std::unordered_set<std::string> names{"orvane", "orvanemcp"};
    return names;
}

// Processes the system or the desktop session cannot do without, in pattern
// form, never closed whatever a rule says.
const std::unordered_set<std::string>& protected_names() {
    static const std::unordered_set<std::string> names = [] {
        // The system processes the catalogue never offers...
        std::unordered_set<std::string> n(app_catalog::SYSTEM_PROCESSES().begin(),
                                          app_catalog::SYSTEM_PROCESSES().end());
        // ...and what a Linux desktop session cannot do without: init, the X
        // server, window managers and shells, the message bus, log-in and
        // remote shells.
        n.insert({"init", "systemd", "systemd-logind", "systemd-journald", "systemd-udevd", "systemd-resolved",
                  "systemd-networkd", "systemd-timesyncd", "xorg", "x", "xwayland", "xvfb", "xephyr", "gdm", "gdm3",
                  "gdm-x-session", "gdm-wayland-session", "lightdm", "sddm", "xdm", "openbox", "mutter",
                  "gnome-shell", "gnome-session-binary", "kwin_x11", "kwin_wayland", "plasmashell", "ksmserver",
                  "xfwm4", "xfce4-session", "marco", "metacity", "muffin", "cinnamon", "i3", "sway", "awesome",
                  "fluxbox", "icewm", "compiz", "dbus-daemon", "dbus-broker", "dbus-broker-launch", "login",
                  "agetty", "bash", "sh", "dash", "zsh", "fish", "ksh", "tcsh", "csh", "sshd", "su", "sudo"});
        return n;
    }();
    return names;
}

std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

os::HostsFile* hosts_backend() { return os::platform().hosts; }

std::optional<std::string> read_hosts(const std::string& path) {
    auto* h = hosts_backend();
    if (!h || path.empty()) return std::nullopt;
    return h->read(path);
}

// Every edit goes through the backend's edit, which keeps other processes'
// edits and a person's own changes made meanwhile.
os::HostsWrite edit_hosts(const std::string& path, const os::HostsFile::HostsEdit& fn, bool* changed) {
    auto* h = hosts_backend();
    if (changed) *changed = false;
    if (!h || path.empty()) return os::HostsWrite::Failed;
    return h->edit(path, fn, changed);
}

const char* write_failure_text(os::HostsWrite w) {
    return w == os::HostsWrite::Denied ? "permission refused writing the hosts file"
                                       : "could not write the hosts file";
}

// A copy of the hosts file, with its times, taken before the program's first
// edit and never replaced.
void backup_once(const HostsPaths& paths) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (paths.backup.empty() || fs::exists(paths.backup, ec)) return;
    try {
        const fs::path backup(paths.backup);
        if (backup.has_parent_path()) fs::create_directories(backup.parent_path());
        fs::copy_file(paths.hosts, backup);
        fs::last_write_time(backup, fs::last_write_time(paths.hosts));
        log::info("hosts backup written");
    } catch (const std::exception& e) {
        log::warningf("Could not back up hosts file (%s); proceeding anyway", e.what());
    }
}

struct ManagedCache {
    std::mutex mu;
    bool have = false;
    std::optional<bool> answer;
    double taken = 0.0;
};

ManagedCache& managed_cache() {
    static ManagedCache cache;
    return cache;
}

}  // namespace

// ------------------------------------------------------------ module functions

HostsPaths default_hosts_paths() {
    HostsPaths p;
    if (auto* h = hosts_backend()) p.hosts = h->system_path();
    const std::string base = local_data_base();
    if (!base.empty()) p.backup = base + "/Vardenne/hosts.backup.txt";
    return p;
}

bool is_admin(const std::string& hosts_path) {
    try {
        auto* m = os::platform().machine;
        return m && m->is_admin(hosts_path);
    } catch (...) {
        log_caught("enforcer: is_admin");
        return false;
    }
}

bool is_admin() { return is_admin(default_hosts_paths().hosts); }

std::pair<bool, int> remove_all_zuveve_entries(const HostsPaths& paths) {
    if (!is_admin(paths.hosts)) return {false, 0};
    std::lock_guard lock(hosts_lock());
    bool read = false;
    int removed = 0;
    const auto w = edit_hosts(
        paths.hosts,
        [&](const std::string& content) {
            read = true;
            auto result = hosts::remove_all_tagged(content);
            removed = result.removed;
            return std::move(result.content);
        },
        nullptr);
    if (!read) {
        log::warning("remove_all_zuveve_entries: could not read the hosts file");
        return {false, 0};
    }
    if (w != os::HostsWrite::Ok) {
        log::warningf("remove_all_zuveve_entries: %s", write_failure_text(w));
        return {false, 0};
    }
    return {true, removed};
}

std::pair<bool, int> remove_all_zuveve_entries() { return remove_all_zuveve_entries(default_hosts_paths()); }

std::pair<bool, std::string> restore_hosts_to_backup(const HostsPaths& paths) {
    if (!is_admin(paths.hosts)) return {false, "Must run as administrator to restore hosts file."};
    std::error_code ec;
    if (paths.backup.empty() || !std::filesystem::exists(paths.backup, ec))
        return {false, pformat("No backup found at %s; nothing to restore.", paths.backup)};
    std::ifstream in(paths.backup, std::ios::binary);
    if (!in) return {false, "could not read the hosts backup"};
    const std::string backup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {false, "could not read the hosts backup"};

    // The backup sits in a folder the user's own programs can write, and the
    // restore runs with administrator rights: put back only plain entries.
    const auto filtered = hosts::safe_restore_content(backup);
    if (filtered.dropped > 0)
        log::warningf("restore_hosts_to_backup: left out %s line(s) that are not plain hosts entries",
                      filtered.dropped);
    std::lock_guard lock(hosts_lock());
    // Under the other processes' lock too; what the file holds now is replaced.
    if (const auto w = edit_hosts(
            paths.hosts, [&](const std::string&) { return filtered.content; }, nullptr);
        w != os::HostsWrite::Ok)
        return {false, write_failure_text(w)};
    return {true, "Hosts file restored from backup."};
}

std::pair<bool, std::string> restore_hosts_to_backup() { return restore_hosts_to_backup(default_hosts_paths()); }

namespace managed_machine {

std::optional<bool> state(bool fresh) {
    auto& cache = managed_cache();
    std::lock_guard lock(cache.mu);
    const double t = monotonic_now();
    if (!fresh && cache.have && t - cache.taken < CACHE_S) return cache.answer;
    std::optional<bool> answer;
    try {
        if (auto* m = os::platform().machine) answer = m->managed_machine();
    } catch (...) {
        log_caught("enforcer: state");
        answer = std::nullopt;
    }
    cache.have = true;
    cache.answer = answer;
    cache.taken = t;
    return answer;
}

void forget() {
    auto& cache = managed_cache();
    std::lock_guard lock(cache.mu);
    cache.have = false;
    cache.answer.reset();
}

}  // namespace managed_machine

// -------------------------------------------------------------- the enforcer

SystemEnforcer::SystemEnforcer(const ConfigManager& config) : SystemEnforcer(config, Options{}) {}

SystemEnforcer::SystemEnforcer(const ConfigManager& config, Options options)
    : config_(config), never_blocked_(std::move(options.never_blocked)) {
    if (!never_blocked_)
        never_blocked_ = [](const ConfigManager& c, const std::string& name, bool is_app) {
            return rule_conflicts::never_blocked(c, name, is_app);
        };
    const HostsPaths defaults = default_hosts_paths();
    paths_.hosts = options.hosts_path.value_or(defaults.hosts);
    paths_.backup = options.backup_path.value_or(defaults.backup);
}

bool SystemEnforcer::never_blocked(const std::string& name, bool is_app) const {
    if (!never_blocked_) return false;
    try {
        return never_blocked_(config_, name, is_app);
    } catch (...) {
        log_caught("enforcer: SystemEnforcer::never_blocked");
        // Doing nothing is the safe side of a check that failed.
        return true;
    }
}

bool SystemEnforcer::is_admin() const { return orvane::is_admin(paths_.hosts); }

bool process_running(const std::string& name) {
    std::string patt = rules::pattern_form(name);
    if (patt.rfind("site:", 0) == 0) patt = rules::pattern_form(patt.substr(5));
    if (patt.empty()) return false;
    auto* procs = os::platform().processes;
    if (!procs) return true;
    const std::vector<os::ProcessInfo> all = procs->list();
    if (all.empty()) return true;
    const std::int64_t me = os::platform().system ? os::platform().system->process_id() : -1;
    for (const os::ProcessInfo& p : all) {
        const std::string base = rules::base_form(p.name);
        if (base.empty() || p.pid == me || own_names().count(base)) continue;
        if (base.find(patt) != std::string::npos) return true;
    }
    return false;
}

KillResult SystemEnforcer::kill_app(const std::string& pattern) {
    KillResult r;
    // The same forms the rule matching and the countdown's still-running
    // test use, so all three agree on which processes are meant.
    const std::string patt = rules::pattern_form(pattern);
    if (code_points(patt) < kMinPatternLength) {
        if (!patt.empty()) log::info("kill_app skipped: pattern shorter than 3 characters");
        return r;
    }
    if (never_blocked(patt, true)) {
        log::info("kill_app skipped: on the never block list");
        return r;
    }
    auto* procs = os::platform().processes;
    if (!procs) return r;
    const std::int64_t me = os::platform().system ? os::platform().system->process_id() : -1;
    for (const os::ProcessInfo& p : procs->list()) {
        const std::string base = rules::base_form(p.name);
        if (base.empty() || base.find(patt) == std::string::npos) continue;
        if (p.pid == me || !p.same_user || own_names().count(base) || protected_names().count(base)) {
            ++r.refused;
            continue;
        }
        if (never_blocked(base, true)) {
            ++r.spared;
            continue;
        }
        switch (procs->terminate(p.pid)) {
            case os::TerminateOutcome::Terminated: ++r.closed; break;
            case os::TerminateOutcome::Gone: break;
            case os::TerminateOutcome::Denied: ++r.refused; break;
        }
    }
    if (r.closed > 0) log::infof("kill_app terminated %s process(es)", r.closed);
    if (r.refused > 0) log::infof("kill_app left %s matching process(es) it may not close", r.refused);
    return r;
}

void SystemEnforcer::flush_dns() {
    try {
        if (auto* h = hosts_backend()) h->flush_dns();
    } catch (...) {
        log_caught("enforcer: SystemEnforcer::flush_dns");
        // A cache that is not flushed ages out by itself.
    }
}

bool SystemEnforcer::block_website(const std::string& domain) {
    if (!is_admin()) return false;
    const auto d = hosts::sanitize_domain(domain);
    if (!d) return false;
    if (never_blocked(*d, false)) {
        log::info("block_website skipped: on the never block list");
        return true;
    }
    if (managed_machine::state() == true) {
        log::info("block_website skipped: managed machine");
        return false;
    }
    bool changed = false;
    {
        std::lock_guard lock(hosts_lock());
        backup_once(paths_);
        const auto w = edit_hosts(
            paths_.hosts, [&](const std::string& content) { return hosts::add_block(content, *d); }, &changed);
        if (w != os::HostsWrite::Ok) return false;
    }
    if (changed) flush_dns();
    return true;
}

bool SystemEnforcer::unblock_website(const std::string& domain) {
    if (!is_admin()) return false;
    const auto d = hosts::sanitize_domain(domain);
    if (!d) return false;
    bool changed = false;
    {
        std::lock_guard lock(hosts_lock());
        const auto w = edit_hosts(
            paths_.hosts, [&](const std::string& content) { return hosts::remove_domain(content, *d); }, &changed);
        if (w != os::HostsWrite::Ok) return false;
    }
    if (changed) flush_dns();
    return true;
}

Enforcer::WebsiteChanges Enforcer::change_websites(const std::vector<std::string>& block,
                                                  const std::vector<std::string>& unblock) {
    WebsiteChanges done;
    for (const auto& d : block)
        if (block_website(d)) done.blocked.push_back(d);
    for (const auto& d : unblock)
        if (unblock_website(d)) done.unblocked.push_back(d);
    return done;
}

Enforcer::WebsiteChanges SystemEnforcer::change_websites(const std::vector<std::string>& block,
                                                        const std::vector<std::string>& unblock) {
    WebsiteChanges done;
    if (!is_admin()) return done;
    std::vector<std::string> add, add_asked;
    std::optional<bool> managed;
    for (const auto& domain : block) {
        const auto d = hosts::sanitize_domain(domain);
        if (!d) continue;
        if (never_blocked(*d, false)) {
            log::info("block_website skipped: on the never block list");
            done.blocked.push_back(domain);
            continue;
        }
        if (!managed) {
            managed = managed_machine::state() == true;
            if (*managed) log::info("block_website skipped: managed machine");
        }
        if (*managed) continue;
        add.push_back(*d);
        add_asked.push_back(domain);
    }
    std::set<std::string> remove;
    std::vector<std::string> remove_asked;
    for (const auto& domain : unblock) {
        const auto d = hosts::sanitize_domain(domain);
        if (!d) continue;
        remove.insert(*d);
        remove_asked.push_back(domain);
    }
    if (add.empty() && remove.empty()) return done;
    bool changed = false;
    {
        std::lock_guard lock(hosts_lock());
        if (!add.empty()) backup_once(paths_);
        const auto w = edit_hosts(
            paths_.hosts,
            [&](const std::string& content) {
                // Blocks first, then removals, as the one-by-one calls go.
                const std::string added = add.empty() ? content : hosts::add_blocks(content, add);
                return remove.empty() ? added : hosts::remove_domains(added, remove);
            },
            &changed);
        if (w != os::HostsWrite::Ok) return done;
    }
    if (changed) flush_dns();
    done.blocked.insert(done.blocked.end(), add_asked.begin(), add_asked.end());
    done.unblocked = std::move(remove_asked);
    return done;
}

std::set<std::string> SystemEnforcer::get_zuveve_blocked_domains() {
    const auto content = read_hosts(paths_.hosts);
    hosts::TaggedDomains found;
    if (content) found = hosts::read_tagged(*content);
    std::lock_guard lock(partial_mu_);
    partial_ = found.partial;
    return found.blocked;
}

Enforcer::HostsState SystemEnforcer::blocked_domains() {
    const auto content = read_hosts(paths_.hosts);
    if (!content) throw std::runtime_error("the hosts file cannot be read");
    hosts::TaggedDomains found = hosts::read_tagged(*content);
    {
        std::lock_guard lock(partial_mu_);
        partial_ = found.partial;
    }
    return HostsState{std::move(found.blocked), std::move(found.partial)};
}

std::optional<bool> SystemEnforcer::is_managed_machine() { return managed_machine::state(); }

std::set<std::string> SystemEnforcer::partial_domains() const {
    std::lock_guard lock(partial_mu_);
    return partial_;
}

std::vector<std::string> SystemEnforcer::get_blocked_websites() {
    const auto content = read_hosts(paths_.hosts);
    if (!content) return {};
    return hosts::user_blocked(*content);
}

std::pair<bool, int> SystemEnforcer::remove_all_zuveve_entries() {
    return orvane::remove_all_zuveve_entries(paths_);
}

std::pair<bool, std::string> SystemEnforcer::restore_hosts_to_backup() {
    return orvane::restore_hosts_to_backup(paths_);
}

}  // namespace orvane
