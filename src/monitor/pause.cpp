#include "monitor/pause.h"

#include <algorithm>
#include <cmath>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane {

std::optional<std::string> snooze_app(MonitorAppState& s, int minutes) {
    if (!s.last_app) return std::nullopt;
    const std::string& app = *s.last_app;
    s.snooze_extra[app] += minutes * 60.0;
    s.warned_apps.erase(app);
    return "user snoozed nudges on " + app + " for " + std::to_string(minutes) + " min";
}

void reset_app(MonitorAppState& s) {
    if (!s.last_app) return;
    const std::string& app = *s.last_app;
    s.app_timers[app] = 0.0;
    s.snooze_extra[app] = 0.0;
    s.warned_apps.erase(app);
    s.hard_blocked_apps.erase(app);
}

IntentGrant mark_intentional(MonitorAppState& s, const std::string& key_in, double minutes,
                             const json& setting_minutes, double now) {
    std::string key = to_lower_ascii(trim(key_in.empty() ? s.last_app.value_or("") : key_in));
    if (key.empty()) return {};
    const double m = minutes > 0 ? minutes : settings::intentional_hold_minutes.normalise(setting_minutes);
    const int granted = to_whole<int>(m, 1, INTENT_HOLD_MAX_MIN, 1);
    s.intentional[key] = now + granted * 60.0;
    s.intent_extra[key] = granted * 60.0;
    s.warned_apps.erase(key);
    return {granted, "user said they meant to be in " + key};
}

std::vector<std::string> intent_expire(MonitorAppState& s, double now) {
    std::vector<std::string> notes;
    for (auto it = s.intentional.begin(); it != s.intentional.end();) {
        if (it->second <= now) {
            notes.push_back("the hold on " + it->first + " ran out");
            s.intent_extra.erase(it->first);
            it = s.intentional.erase(it);
        } else {
            ++it;
        }
    }
    if (!notes.empty()) s.last_classification.reset();
    return notes;
}

bool intent_active(const MonitorAppState& s, const std::string& app, double now) {
    auto it = s.intentional.find(to_lower_ascii(trim(app)));
    return it != s.intentional.end() && it->second > now;
}

double intent_limit_bonus(const MonitorAppState& s, const std::string& app, double now) {
    if (!intent_active(s, app, now)) return 0.0;
    auto it = s.intent_extra.find(to_lower_ascii(trim(app)));
    return it != s.intent_extra.end() && std::isfinite(it->second) ? it->second : 0.0;
}

std::map<std::string, double> intent_status(const MonitorAppState& s, double now) {
    std::map<std::string, double> out;
    for (const auto& [k, end] : s.intentional)
        if (end > now) out[k] = end - now;
    return out;
}

int clear_intentional(MonitorAppState& s, const std::string& app) {
    if (!app.empty()) {
        const std::string key = to_lower_ascii(trim(app));
        s.intent_extra.erase(key);
        return s.intentional.erase(key) ? 1 : 0;
    }
    const int n = static_cast<int>(s.intentional.size());
    s.intentional.clear();
    s.intent_extra.clear();
    s.last_classification.reset();
    return n;
}

namespace {
void clear_pause_until(ConfigManager& config) {
    config.update([](json& tree) {
        settings::pause_until.put(tree, 0);
        settings::pause_reason.put(tree, "");
    });
}
}  // namespace

bool settings_pause_holds(ConfigManager& config, double now) {
    if (settings::monitoring_paused.get(config)) return true;
    const double until = settings::pause_until.get(config);
    if (until > 0 && until > now) return true;
    if (until > 0) {
        log::info("pause_until expired - resuming monitoring");
        clear_pause_until(config);
    }
    return false;
}

void clear_timed_pause(ConfigManager& config) {
    try {
        const double until = settings::pause_until.get(config);
        if (until == 0) return;
        log::infof("resume() also clearing pause_until=%s", number_json(until).dump());
        clear_pause_until(config);
    } catch (...) {
        log_caught("pause: clear_timed_pause");
    }
}

}  // namespace orvane
