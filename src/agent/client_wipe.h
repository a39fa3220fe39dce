// What the local wipe and the exports need of the local client registry.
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

// Deletes the credential-store entry of every client id in
// state.local_clients and in the old plain-text map, then every other entry
// of service "Vardenne" whose user name begins with "local_client_".  Other
// entries are left alone; errors are ignored.  Answers how many entries went.
int wipe_local_client_credentials(ConfigManager& config);

}  // namespace orvane::agent
