// What the rules ask of enforcement: closing an application and the
// program's own hosts-file lines.  The rules side only declares it; the real
// implementation lives with the hosts-file blocker and the process closer.
//
// Implementations never put a host name, a window title or a process
// pattern into an exception text or a log line.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace orvane {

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
    // Closes the running processes whose name contains the pattern; true when one was closed.
    virtual bool kill_app(const std::string& pattern) = 0;
    // Whether an organisation manages this machine; nothing when it cannot tell.
    virtual std::optional<bool> is_managed_machine() = 0;
};

}  // namespace orvane
