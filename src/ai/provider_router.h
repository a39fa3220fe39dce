// The router every AI request that more than one backend can answer goes
// through.  The caller names the kind of answer (the operation's name); the
// router picks the chain from the privacy mode and the local backend, both
// read at every call, asks the providers in turn and hands back the first
// answer that is not nothing.
//
//   privacy mode     classify_activity        every other kind
//   "fully_local"    rule-based, then local   local, then rule-based
//   anything else    rule-based, then cloud   cloud, then rule-based
//
// The local provider is the Ollama one when the backend is "ollama", else
// the llama.cpp one when the router has it, else the Ollama one.
//
// The router keeps no state of its own beyond its providers and has no
// lock: any thread may call it; each provider guards its own state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/base_provider.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

inline constexpr const char* PROVIDER_RAISED = "provider %s.%s raised: %s";
inline constexpr const char* ALL_PROVIDERS_FAILED = "All providers failed for %s; last error: %s";

class ProviderRouter {
public:
    using ProviderPtr = std::shared_ptr<BaseProvider>;

    // `lo_llamacpp` may be null: the Ollama provider then serves every
    // local request.
    ProviderRouter(ConfigManager& config, ProviderPtr rb, ProviderPtr cl, ProviderPtr lo_ollama,
                   ProviderPtr lo_llamacpp);

    ConfigManager& config() const { return config_; }
    const ProviderPtr& rb() const { return rb_; }
    const ProviderPtr& cl() const { return cl_; }
    const ProviderPtr& lo_ollama() const { return lo_ollama_; }
    // The engine's embedded provider: the start-up prewarm and the model
    // deleter act on this instance, the one that holds the loaded model.
    const ProviderPtr& lo_llamacpp() const { return lo_llamacpp_; }

    // The privacy mode and the local backend as configured now.
    std::string mode() const;
    std::string local_backend() const;
    // The local provider that serves a call made now.
    ProviderPtr local_provider() const;
    // The providers for one request kind, in order.
    std::vector<ProviderPtr> chain_for(std::string_view kind) const;

    // Walks the chain for `kind`: unavailable providers are skipped; a
    // provider that throws is logged and passed; the first answer that is
    // not nothing is returned.  Nothing when no provider answered.
    template <class R>
    std::optional<R> call(std::string_view kind, const std::function<std::optional<R>(BaseProvider&)>& op) const {
        std::optional<std::string> last_error;
        for (const auto& p : chain_for(kind)) {
            if (!p || !p->is_available()) continue;
            try {
                std::optional<R> answer = op(*p);
                if (answer) return answer;
            } catch (...) {
                const std::string error = exception_text(std::current_exception());
                log::warningf(PROVIDER_RAISED, p->name(), std::string(kind), error);
                last_error = error;
            }
        }
        if (last_error) log::infof(ALL_PROVIDERS_FAILED, std::string(kind), *last_error);
        return std::nullopt;
    }

    // One forwarding operation per kind of the provider interface.
    std::optional<Verdict> classify_activity(const json& context, const json& mission = nullptr) const;
    std::optional<std::string> generate_nudge(const json& context, const std::string& event_type = "warn",
                                              const std::string& main_goal = {},
                                              const std::string& tone = "gentle") const;
    std::optional<json> parse_daily_mission(const std::string& user_text, const json& profile = nullptr) const;
    std::optional<json> chat(const json& history, const json& context, const json& options = json::object()) const;
    std::optional<std::string> summarize_day(const json& context) const;
    std::optional<json> extract_memory_suggestions(const json& context) const;
    std::optional<json> categorize_brain_dump(const json& context) const;
    std::optional<json> assign_brain_dump_topics(const json& context) const;
    std::optional<json> consolidate_memories(const json& context) const;
    std::optional<json> propose_adaptations(const json& context) const;
    std::optional<std::string> generate_reflection_message(const json& context) const;
    std::optional<std::string> generate_compassion_message(const json& context) const;
    std::optional<std::vector<std::string>> summarize_rhythm(const json& context) const;
    std::optional<std::string> generate_cowork_intro(const json& context) const;
    std::optional<std::string> generate_cowork_checkin(const json& context) const;
    std::optional<std::string> generate_cowork_outro(const json& context) const;
    std::optional<json> parse_nudge_response(const json& context) const;
    std::optional<json> detect_reminder(const json& context) const;
    std::optional<std::string> generate_grounding_message(const json& context) const;
    std::optional<std::string> generate_weekly_retrospective(const json& context) const;
    std::optional<std::string> generate_cowork_suggestion(const json& context) const;

private:
    ConfigManager& config_;
    ProviderPtr rb_, cl_, lo_ollama_, lo_llamacpp_;
};

}  // namespace orvane::ai
