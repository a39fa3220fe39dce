#include "monitor/block_actions.h"

#include "core/log.h"
#include "monitor/enforcer.h"
#include "monitor/rule_conflicts.h"

namespace orvane {

bool close_countdown_target(const block_modes::Countdown& cd, const ConfigManager& config, Enforcer& enforcer) {
    if (cd.is_site || cd.dry_run) return false;
    const std::string pattern = block_modes::norm_name(cd.target.empty() ? cd.app : cd.target);
    if (pattern.empty()) return false;
    if (rule_conflicts::never_blocked(config, pattern) || rule_conflicts::never_blocked(config, cd.app)) {
        log::infof("countdown close skipped: %s is on the never-block list", cd.kind);
        return false;
    }
    try {
        return enforcer.kill_app(pattern).closed > 0;
    } catch (const std::exception& e) {
        log::warningf("countdown close failed: %s", e.what());
        return false;
    }
}

}  // namespace orvane
