#include "core/rating_capsule.h"

#include <algorithm>

#include "core/config_manager.h"
#include "core/account_settings.h"
#include "core/settings.h"

namespace orvane::rating_capsule {

bool dismissed(const ConfigManager& config) {
    try {
        return settings::rating_capsule_dismissed.get(config) != 0;
    } catch (...) {
        return false;
    }
}

int rated(const ConfigManager& config) {
    try {
        return std::max(0, settings::rating_capsule_rated.get(config));
    } catch (...) {
        return 0;
    }
}

void mark_dismissed(ConfigManager& config) { settings::rating_capsule_dismissed.set(config, 1); }

void mark_rated(ConfigManager& config, int rating) {
    settings::rating_capsule_rated.set(config, std::max(1, rating));
}

std::array<const char*, 2> reset(ConfigManager& config) {
    settings::rating_capsule_dismissed.set(config, 0);
    settings::rating_capsule_rated.set(config, 0);
    return STATE_KEYS;
}

bool header_visible(const ConfigManager& config, bool signed_in) {
    return signed_in && !dismissed(config) && rated(config) == 0;
}

}  // namespace orvane::rating_capsule
