// Removes a plain-text secret from the copies of config.json that can outlive
// a scrub of config.json itself: a stale config.json.tmp, its damaged copies
// (config.json.bad, config.json.bad.1, ...) and the config.json of every
// snapshot under backups/data.
#pragma once

#include <string>

namespace orvane {

// Takes the one top-level `key` out of those copies; `label` names it in log
// lines.  Only the stale temporary file is ever deleted.  Never throws.
void sweep_config_copies(const std::string& config_path, const std::string& key,
                         const std::string& label);

}  // namespace orvane
