#include "agent/client_wipe.h"

#include "core/config_manager.h"
#include "core/settings.h"

namespace orvane::agent {

const std::vector<std::vector<std::string>>& local_client_secret_keys() {
    static const std::vector<std::vector<std::string>> keys{
        {std::string(settings::local_client_tokens.key())},
        {std::string(settings::mcp_token.section()), std::string(settings::mcp_token.key())},
    };
    return keys;
}

}  // namespace orvane::agent
