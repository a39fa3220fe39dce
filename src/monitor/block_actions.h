// Carries out a countdown's close through the enforcer.  The never-block
// list is asked first and wins over every block.
#pragma once

#include "monitor/block_modes.h"

namespace orvane {

class ConfigManager;
class Enforcer;

// Closes the target of an application countdown that finished with
// `close` (or was closed through close_now).  Site countdowns and dry runs
// close nothing (a browser is never closed; the block card goes up instead),
// and neither does a target or application on the never-block list.
// True when a process was closed.
bool close_countdown_target(const block_modes::Countdown& cd, const ConfigManager& config, Enforcer& enforcer);

}  // namespace orvane
