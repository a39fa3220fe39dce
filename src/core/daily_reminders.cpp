#include "core/daily_reminders.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

#include "core/clock.h"
#include "core/config_manager.h"

namespace orvane::daily_reminders {

std::string state_key(std::string_view name) { return "daily_reminder_" + std::string(name) + "_shown_at"; }

std::string local_day(double epoch_seconds) {
    if (!std::isfinite(epoch_seconds) || std::fabs(epoch_seconds) > 1e13) throw std::out_of_range("no such day");
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(epoch_seconds * 1000.0));
    if (!t.isValid()) throw std::out_of_range("no such day");
    return t.date().toString(Qt::ISODate).toStdString();
}

bool should_show(double now, double last_stamp, bool condition) {
    if (!condition) return false;
    if (!(last_stamp > 0)) return true;
    try {
        return local_day(now) != local_day(last_stamp);
    } catch (...) {
        return true;
    }
}

// The stamps are named by the reminder, so they are read by the key the
// name makes rather than through the typed settings.
double last_shown(const ConfigManager& config, std::string_view name) {
    try {
        const json v = config.get({"state", state_key(name)});
        return v.is_number() ? v.get<double>() : 0.0;
    } catch (...) {
        return 0.0;
    }
}

void stamp_shown(ConfigManager& config, std::string_view name, double when) {
    config.set({"state", state_key(name)}, when < 0 ? orvane::now() : when);
}

void reset_stamps(ConfigManager& config, std::initializer_list<std::string_view> names) {
    for (auto n : names) config.set({"state", state_key(n)}, 0);
}

bool ai_setup_needed(bool onboarded, const std::string& auth_mode_in, const std::function<bool()>& can_serve) {
    if (!onboarded) return false;
    std::string mode = auth_mode_in;
    const auto b = mode.find_first_not_of(" \t\r\n");
    mode = b == std::string::npos ? std::string() : mode.substr(b, mode.find_last_not_of(" \t\r\n") - b + 1);
    if (mode.empty()) mode = "hosted";
    if (mode != "hosted") return false;
    if (!can_serve) return true;
    try {
        return !can_serve();
    } catch (...) {
        return true;
    }
}

}  // namespace orvane::daily_reminders
