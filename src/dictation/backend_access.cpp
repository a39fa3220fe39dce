#include "dictation/backend_access.h"

#include "core/auth_client.h"
#include "core/config_manager.h"

namespace orvane::dictation {

std::string access_token(const TokenSource& source) {
    if (!source) return {};
    try {
        return source();
    } catch (...) {
        return {};
    }
}

std::string cloud_backend_url(const ConfigManager* config) {
    if (!config) return {};
    return auth::backend_base_url(*config);
}

}  // namespace orvane::dictation
