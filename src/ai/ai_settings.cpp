#include "ai/ai_settings.h"

#include "core/config_manager.h"
#include "core/text.h"

namespace orvane::ai::settings {

namespace {

// A top-level text setting; `def` when it is missing or not a text.
std::string text_at(const ConfigManager& config, const char* key, const std::string& def) {
    try {
        const json v = config.get({key});
        return v.is_string() ? v.get<std::string>() : def;
    } catch (...) {
        return def;
    }
}

std::string address(std::string s) {
    s = trim(s);
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string auth_mode(const ConfigManager& config) { return trim(text_at(config, "auth_mode", "hosted")); }

std::string backend_url(const ConfigManager& config) { return address(text_at(config, "zuveve_backend_url", "")); }

std::string hosted_backend_url(const ConfigManager& config) {
    const std::string s = address(text_at(config, "hosted_backend_url", DEFAULT_HOSTED_BACKEND_URL));
    return s.empty() ? std::string(DEFAULT_HOSTED_BACKEND_URL) : s;
}

std::string legacy_proxy_key(const ConfigManager& config) {
    const std::string s = trim(text_at(config, "legacy_proxy_key", DEFAULT_LEGACY_PROXY_KEY));
    return s.empty() ? std::string(DEFAULT_LEGACY_PROXY_KEY) : s;
}

}  // namespace orvane::ai::settings
