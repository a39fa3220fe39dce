#include "ai/claude_provider.h"

#include "ai/ai_engine.h"
#include "ai/answer_cleanup.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::ai {

bool ClaudeProvider::is_available() {
    try {
        return engine_.get_client() != nullptr;
    } catch (const std::exception& e) {
        log::infof("ClaudeProvider.is_available error: %s", e.what());
        return false;
    }
}

std::optional<Verdict> ClaudeProvider::classify_activity(const json& context, const json& mission) {
    // Errors go to the caller, who walks on to the next provider.
    const auto v = engine_.vision_classify(context, mission.is_object() ? mission : json::object());
    if (!v) return std::nullopt;
    return Verdict::from_json(*v);
}

std::optional<std::string> ClaudeProvider::generate_nudge(const json& context, const std::string& event_type,
                                                          const std::string&, const std::string&) {
    try {
        return engine_.get_message(context, event_type);
    } catch (const std::exception& e) {
        log::warningf("ClaudeProvider.generate_nudge error: %s", e.what());
        return std::nullopt;
    }
}

std::optional<json> ClaudeProvider::parse_daily_mission(const std::string& user_text, const json& profile) {
    try {
        return engine_.parse_daily_mission(user_text, profile);
    } catch (const std::exception& e) {
        log::warningf("ClaudeProvider.parse_daily_mission error: %s", e.what());
        return std::nullopt;
    }
}

std::optional<json> ClaudeProvider::chat(const json& history, const json& context, const json& options) {
    try {
        ChatInputs in;
        const json o = options.is_object() ? options : json::object();
        in.config_data = o.value("config_data", json::object());
        in.profile = o.value("profile", json());
        in.memory = o.value("memory", json());
        in.today_mission = o.value("today_mission", json());
        in.today_stats = o.value("today_stats", json());
        in.recent_activity = o.value("recent_activity", json());
        in.situation_block = get_str(o, "situation_block");
        return engine_.chat(history, context, in).to_json();
    } catch (const std::exception& e) {
        log::warningf("ClaudeProvider.chat error: %s", e.what());
        return std::nullopt;
    }
}

bool ClaudeProvider::gate_open(const json& gate) {
    if (!engine_.should_send_text_context_to_cloud(gate.is_object() ? gate : json::object())) return false;
    return engine_.get_client() != nullptr;
}

std::string ClaudeProvider::send(const char* model, int max_tokens, const std::string& prompt) {
    json body{{"model", model},
              {"max_tokens", max_tokens},
              {"messages", json::array({json{{"role", "user"}, {"content", prompt}}})}};
    // The engine adds the small-model options and records the usage.
    return trim(first_text(engine_.create_message(std::move(body))));
}

std::string ClaudeProvider::failure_log_of(const char* op) {
    return std::string("ClaudeProvider.") + op + " error: %s";
}

void ClaudeProvider::log_failure(const std::string& failure_log, const std::string& error) {
    log::warningf(failure_log, error);
}

}  // namespace orvane::ai
