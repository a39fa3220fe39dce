#include "core/phone_intro.h"

#include <cmath>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"

namespace orvane::phone_intro {

double intro_shown_at(const ConfigManager& config) {
    try {
        const double v = settings::phone_app_intro_at.get(config);
        return std::isfinite(v) ? v : 0.0;
    } catch (...) {
        return 0.0;
    }
}

bool should_show_intro(double now, double boot_ts, double shown_at, bool setup_done, bool shown_this_run) {
    if (shown_this_run) return false;
    if (!setup_done) return false;
    if (!std::isfinite(shown_at) || shown_at > 0) return false;
    if (!std::isfinite(now) || !std::isfinite(boot_ts)) return false;
    if (boot_ts > 0 && now - boot_ts < BOOT_GRACE_S) return false;
    return true;
}

double mark_intro_shown(ConfigManager& config, double now) {
    const double at = now < 0 ? orvane::now() : now;
    settings::phone_app_intro_at.set(config, at);
    return at;
}

std::vector<std::string> reset_intro(ConfigManager& config) {
    settings::phone_app_intro_at.set(config, 0.0);
    return {INTRO_SHOWN_KEY};
}

}  // namespace orvane::phone_intro
