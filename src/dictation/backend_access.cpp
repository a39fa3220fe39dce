#include "dictation/backend_access.h"

#include <mutex>
#include <utility>

#include "core/auth_client.h"
#include "core/config_manager.h"

namespace orvane::dictation {

namespace {

std::mutex g_mu;
TokenSource& source() {
    static TokenSource s;
    return s;
}

}  // namespace

void set_token_source(TokenSource s) {
    std::lock_guard lock(g_mu);
    source() = std::move(s);
}

std::string access_token() {
    TokenSource s;
    {
        std::lock_guard lock(g_mu);
        s = source();
    }
    if (!s) return {};
    try {
        return s();
    } catch (...) {
        return {};
    }
}

std::string cloud_backend_url(const ConfigManager* config) {
    if (!config) return {};
    return auth::backend_base_url(*config);
}

}  // namespace orvane::dictation
