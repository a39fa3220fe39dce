// Makes the hosts file hold exactly the sites that should be blocked now:
// the blocked websites whose hours are open (the base list and the schedules
// in force), the sites of the active block categories, minus anything on the
// never-block list; nothing at all in never-close mode or on a machine an
// organisation manages.  Runs at the monitor's start, every tick and on
// request; two runs never interleave.
#pragma once

#include <QDateTime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ConfigManager;
class Enforcer;

class HostsReconciler {
public:
    struct Outcome {
        std::vector<std::string> wanted;     // the desired domains, in the order found
        std::vector<std::string> blocked;    // domains the enforcer blocked this run
        std::vector<std::string> unblocked;  // domains the enforcer unblocked this run
        bool failed = false;
    };

    Outcome reconcile(const ConfigManager& config, Enforcer& enforcer, std::optional<QDateTime> now = std::nullopt);

    // Trimmed, lower case, without a leading "www.".
    static std::string normalise_domain(std::string_view entry);
    // The domains that should be blocked now (before the never-close and managed-machine checks).
    static std::vector<std::string> wanted_domains(const ConfigManager& config, std::optional<QDateTime> now = std::nullopt);

private:
    // One lock for the whole process: the monitor and the pages that reconcile
    // right after an edit may each hold a reconciler, and their runs must not interleave.
    static std::mutex& run_lock();
};

}  // namespace orvane
