// What the exports need of the local client registry.  Delete all data
// (safety/local_wipe.h) holds the one list of the program's credentials,
// local client tokens among them.
#pragma once

#include <string>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

// Configuration keys (as key paths) that hold local client secrets; the data
// and configuration exports leave them out.
const std::vector<std::vector<std::string>>& local_client_secret_keys();

}  // namespace orvane::agent
