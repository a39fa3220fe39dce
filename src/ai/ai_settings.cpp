#include "ai/ai_settings.h"

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::ai::settings {

namespace {

std::string address(std::string s) {
    s = trim(s);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

const char* default_hosted_backend_url() { return orvane::settings::hosted_backend_url.default_value().c_str(); }
const char* default_legacy_proxy_key() { return orvane::settings::legacy_proxy_key.default_value().c_str(); }

std::string auth_mode(const ConfigManager& config) { return trim(orvane::settings::auth_mode.get(config)); }

std::string backend_url(const ConfigManager& config) {
    // An override no backend client may use reads as none.
    std::string own = address(orvane::settings::zuveve_backend_url.get(config));
    return orvane::auth::backend_override_ok(own) ? own : std::string();
}

std::string hosted_backend_url(const ConfigManager& config) {
    const std::string s = address(orvane::settings::hosted_backend_url.get(config));
    return s.empty() ? std::string(default_hosted_backend_url()) : s;
}

std::string legacy_proxy_key(const ConfigManager& config) {
    const std::string s = trim(orvane::settings::legacy_proxy_key.get(config));
    return s.empty() ? std::string(default_legacy_proxy_key()) : s;
}

}  // namespace orvane::ai::settings
