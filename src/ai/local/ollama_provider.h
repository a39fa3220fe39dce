// The Ollama provider: the local prompts sent to an Ollama server the person
// runs themselves, over its HTTP API.  It holds no model; the server loads
// and keeps them.  Nothing raises to the caller: a failure answers nothing
// and leaves its reason as the last error.  Availability is cached for 5 s,
// since the router asks before every call.  A server that is not on this
// computer never gets a screenshot.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/base_provider.h"
#include "ai/local/local_prompts.h"
#include "core/http_client.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

class OllamaProvider : public BaseProvider {
public:
    static constexpr char DEFAULT_ENDPOINT[] = "http://localhost:11434";
    static constexpr int PROBE_TIMEOUT_MS = 2500;
    static constexpr int REQUEST_TIMEOUT_MS = 60000;
    static constexpr double REACHABILITY_CACHE_SEC = 5.0;

    // `config` may be null: enabled, the default address, no model.
    explicit OllamaProvider(ConfigManager* config);
    explicit OllamaProvider(ConfigManager& config) : OllamaProvider(&config) {}
    std::string name() const override { return "ollama"; }

    // Seams for tests: the clock (epoch seconds) and the screen capture.
    void set_clock(std::function<double()> now) { now_ = std::move(now); }
    void set_screenshot_source(local::ScreenshotSource source) { screenshot_ = std::move(source); }

    bool is_available() override;
    void invalidate_cache();
    // {reachable, models, selected_model, endpoint, error}; always probes.
    json status();
    std::vector<std::string> list_models();
    std::pair<bool, std::string> quick_test();
    std::string last_error() const { return last_error_.get(); }
    // The address in use: the setting trimmed, every trailing "/" removed.
    std::string endpoint() const;

    std::optional<Verdict> classify_activity(const json& context, const json& mission) override;
    std::optional<std::string> generate_nudge(const json& context, const std::string& event_type = "warn",
                                              const std::string& main_goal = {},
                                              const std::string& tone = "gentle") override;
    std::optional<json> parse_daily_mission(const std::string& user_text, const json& profile = nullptr) override;
    std::optional<json> chat(const json& history, const json& context, const json& options = json::object()) override;
    std::optional<std::string> summarize_day(const json& context) override;

private:
    bool enabled() const;
    std::string model() const;
    bool probe();
    http::Response get_tags() const;
    // One chat request; nothing on failure (reason kept) or an empty answer.
    std::optional<std::string> send_chat(const json& messages, int max_tokens, double temperature);
    std::optional<std::string> one_message(const std::string& text, int max_tokens, double temperature);

    ConfigManager* config_;
    std::function<double()> now_;
    local::ScreenshotSource screenshot_;
    local::LastError last_error_;
    mutable std::mutex cache_mu_;
    std::optional<bool> cached_;
    double cached_at_ = 0;
};

}  // namespace orvane::ai
