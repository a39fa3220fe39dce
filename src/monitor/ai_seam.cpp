#include "monitor/ai_seam.h"

#include <cctype>

#include "core/app_names.h"
#include "core/caught.h"
#include "core/prose.h"
#include "core/text.h"
#include "monitor/firmness.h"
#include "monitor/privacy.h"

namespace orvane {

json Verdict::to_json() const {
    json j = record_to_json(*this);
    if (!cache_age_s) j.erase("cache_age_s");
    return j;
}

std::string AIEngine::fallback_message(const json& context, const std::string& event_type) const {
    const std::string raw = get_str(context, "app");
    const bool sensitive = privacy::detect_sensitive_context(raw, get_str(context, "window_title")).sensitive;
    const std::string app = sensitive ? privacy::safe_app(raw, true) : app_names::shown_name(raw);
    if (event_type == "warn") return scrub_prose_dashes("You've been on " + app + " for a while. Time to refocus?");
    if (event_type == "hard_block") return scrub_prose_dashes(app + " was closed. Time to get back on track.");
    return "Keep up the great work!";
}

void AIEngine::set_context_thread_provider(ContextThreadProvider p) {
    std::lock_guard lock(mu_);
    context_thread_ = std::move(p);
}

void AIEngine::set_block_countdowns_provider(BlockCountdownsProvider p) {
    std::lock_guard lock(mu_);
    block_countdowns_ = std::move(p);
}

std::vector<std::string> AIEngine::context_thread() const {
    ContextThreadProvider p;
    {
        std::lock_guard lock(mu_);
        p = context_thread_;
    }
    if (!p) return {};
    try {
        return p();
    } catch (...) {
        log_caught("ai_seam: AIEngine::context_thread");
        return {};
    }
}

std::string AIEngine::block_countdowns() const {
    BlockCountdownsProvider p;
    {
        std::lock_guard lock(mu_);
        p = block_countdowns_;
    }
    if (!p) return {};
    try {
        return p();
    } catch (...) {
        log_caught("ai_seam: AIEngine::block_countdowns");
        return {};
    }
}

std::string NullAIEngine::get_message(const json& context, const std::string& event_type, const json&) {
    // Repeat drift makes the voice firmer only if each nudge is counted.
    if (config_ && (event_type == "warn" || event_type == "hard_block")) {
        try {
            firmness::record_nudge(*config_);
        } catch (...) {
            log_caught("ai_seam: NullAIEngine::get_message");
        }
    }
    return fallback_message(context, event_type);
}

std::shared_ptr<AIEngine> make_ai_engine(const AIEngineFactory& factory, ConfigManager& config) {
    if (factory)
        if (auto engine = factory(config)) return engine;
    return std::make_shared<NullAIEngine>(&config);
}

namespace {
std::vector<std::string> text_items(const json& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    for (const auto& item : v)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}
}  // namespace

std::vector<std::string> ProfileStore::productive_apps() const {
    const json p = profile();
    return p.is_object() ? text_items(p.value("productive_apps", json())) : std::vector<std::string>{};
}

std::vector<std::string> ProfileStore::distracting_apps() const {
    const json p = profile();
    return p.is_object() ? text_items(p.value("distracting_apps", json())) : std::vector<std::string>{};
}

std::vector<std::string> ProfileStore::permanent_allowlist_patterns() const {
    std::vector<std::string> out;
    const json p = profile();
    if (!p.is_object()) return out;
    const json list = p.value("user_permanent_allowlist", json());
    if (!list.is_array()) return out;
    for (const auto& item : list)
        if (item.is_object()) {
            auto it = item.find("pattern");
            if (it != item.end() && it->is_string()) out.push_back(it->get<std::string>());
        }
    return out;
}

std::pair<std::string, std::string> site_and_path(const std::string& raw) {
    std::string s = to_lower_ascii(trim(raw));
    for (const char* scheme : {"https://", "http://"}) {
        const std::string_view sv(scheme);
        if (s.rfind(sv, 0) == 0) {
            s.erase(0, sv.size());
            break;
        }
    }
    const auto slash = s.find('/');
    std::string host = s.substr(0, slash);
    host = host.substr(0, host.find_first_of("?#"));
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    host = trim(host);
    if (slash == std::string::npos) return {host, ""};

    std::string rest = s.substr(slash + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string folded = "/";
    for (char c : rest)
        if (!(c == '/' && folded.back() == '/')) folded += c;
    while (!folded.empty() && folded.back() == '/') folded.pop_back();

    static constexpr std::string_view kSafe = "/-._~!$&'()*+,;=:@%";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string path;
    for (unsigned char c : folded) {
        if (std::isalnum(c) || kSafe.find(static_cast<char>(c)) != std::string_view::npos) {
            path += static_cast<char>(std::tolower(c));
        } else {
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
    }
    return {host, path};
}

}  // namespace orvane
