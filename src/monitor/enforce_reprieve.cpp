#include "monitor/enforce_reprieve.h"

#include <cmath>
#include <cstdlib>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::reprieve {

namespace {

// A stored count; nullopt when it cannot be read as one.
std::optional<long long> whole(const json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return to_whole<long long>(d);
    }
    if (v.is_string()) {
        const std::string s = trim(v.get<std::string>());
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        if (!s.empty() && end && *end == '\0') return n;
    }
    return std::nullopt;
}

std::string day_of(double t) { return local_from_epoch(t).date().toString(Qt::ISODate).toStdString(); }

std::string app_key(std::string_view app) { return to_lower_ascii(trim(app)); }

// Today's ledger; a ledger of another day, or anything unreadable, reads as empty.
json today_ledger(const json& stored, const std::string& today) {
    if (stored.is_object() && get_str(stored, "day") == today) {
        json ledger = json::object();
        ledger["day"] = today;
        ledger["used"] = whole(stored.value("used", json(0))).value_or(0);
        ledger["tasks"] = get_like(stored, "tasks", json::object());
        return ledger;
    }
    return json{{"day", today}, {"used", 0}, {"tasks", json::object()}};
}

long long task_count(const json& ledger, const std::string& task_id, const std::string& key) {
    const json tasks = get_like(ledger, "tasks", json::object());
    const json per_app = get_like(tasks, task_id, json::object());
    return whole(per_app.value(key, json(0))).value_or(0);
}

}  // namespace

int per_day(const ConfigManager& config) {
    const int n = settings::auto_enforce_reprieves_per_day.get(config);
    return n < 0 ? EVERY_TIME : n;
}

int per_task(const ConfigManager& config) {
    const int n = settings::auto_enforce_reprieves_per_task.get(config);
    return n <= 0 ? EVERY_TIME : n;
}

std::string spent_reason(const ConfigManager& config, std::string_view app, std::string_view task_id,
                         std::optional<double> now) {
    try {
        const int day_cap = per_day(config);
        if (day_cap == NEVER) return "never";
        const json ledger =
            today_ledger(settings::enforce_reprieve_log.get(config), day_of(now.value_or(orvane::now())));
        if (day_cap > 0 && ledger["used"].get<long long>() >= day_cap) return "day";
        const int task_cap = per_task(config);
        if (task_cap > 0 && task_count(ledger, std::string(task_id), app_key(app)) >= task_cap) return "task";
        return {};
    } catch (...) {
        log_caught("enforce_reprieve: spent_reason");
        return {};
    }
}

bool allowed(const ConfigManager& config, std::string_view app, std::string_view task_id,
             std::optional<double> now) {
    return spent_reason(config, app, task_id, now).empty();
}

void record(ConfigManager& config, std::string_view app, std::string_view task_id, std::optional<double> now) {
    const std::string today = day_of(now.value_or(orvane::now()));
    const std::string key = app_key(app);
    const std::string task(task_id);
    try {
        config.update([&](json& tree) {
            json ledger = today_ledger(settings::enforce_reprieve_log.read(tree), today);
            ledger["used"] = ledger["used"].get<long long>() + 1;
            json& tasks = ledger["tasks"];
            if (!tasks.contains(task) || !tasks[task].is_object()) tasks[task] = json::object();
            tasks[task][key] = task_count(ledger, task, key) + 1;
            settings::enforce_reprieve_log.put(tree, ledger);
        });
    } catch (...) {
        log_caught("enforce_reprieve: record");
        // The reprieve was already given; losing its count is the lesser harm.
    }
}

void reset(ConfigManager& config) {
    try {
        settings::enforce_reprieve_log.set(config, json::object());
    } catch (...) {
        log_caught("enforce_reprieve: reset");
    }
}

std::string active_task_id(const json& mission) {
    if (!mission.is_object()) return {};
    for (const json& task : get_like(mission, "tasks", json::array()))
        if (task.is_object() && get_str(task, "status") == "active") return get_str(task, "id");
    return {};
}

std::string spent_line(std::string_view reason) {
    if (reason == "day") return " Today's extra time is used up.";
    if (reason == "task") return " No more extra time for this one on this task.";
    return {};
}

}  // namespace orvane::reprieve
