// The caps on the "Give me 2 minutes" reprieve of the auto-enforce
// countdown: how many a day, and how many for one application while one
// task is active.  Today's ledger lives in the configuration's state, so a
// restart does not hand the allowance back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

class ConfigManager;

namespace reprieve {

inline constexpr int EVERY_TIME = -1;
inline constexpr int NEVER = 0;
inline constexpr int MAX_CUSTOM = 20;
inline constexpr int REPRIEVE_SECONDS = 120;

// The daily cap: -1 every time, 0 never, or n a day.
int per_day(const ConfigManager& config);
// The per-task cap: -1 every time (a stored 0 or less), or n.
int per_task(const ConfigManager& config);

// Empty text when a reprieve is on offer, else which cap took it: "never",
// "day" or "task".  `now` defaults to the current time.
std::string spent_reason(const ConfigManager& config, std::string_view app, std::string_view task_id = {},
                         std::optional<double> now = std::nullopt);
bool allowed(const ConfigManager& config, std::string_view app, std::string_view task_id = {},
             std::optional<double> now = std::nullopt);
// Counts one reprieve against today and against this application on this task.
void record(ConfigManager& config, std::string_view app, std::string_view task_id = {},
            std::optional<double> now = std::nullopt);
// Hands today's allowance back.
void reset(ConfigManager& config);

// The id of the day's task whose status is "active", or "" (the mission as a mapping).
std::string active_task_id(const json& mission);

// The sentence the countdown adds when the reprieve is gone.
std::string spent_line(std::string_view reason);

}  // namespace reprieve
}  // namespace orvane
