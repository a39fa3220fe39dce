#include "ai/provider_router.h"

#include "core/config_manager.h"
#include "core/settings.h"

namespace orvane::ai {

namespace {

inline constexpr std::string_view kClassify = "classify_activity";

}  // namespace

ProviderRouter::ProviderRouter(ConfigManager& config, ProviderPtr rb, ProviderPtr cl, ProviderPtr lo_ollama,
                               ProviderPtr lo_llamacpp)
    : config_(config),
      rb_(std::move(rb)),
      cl_(std::move(cl)),
      lo_ollama_(std::move(lo_ollama)),
      lo_llamacpp_(std::move(lo_llamacpp)) {}

std::string ProviderRouter::mode() const { return orvane::settings::privacy_mode.get(config_); }

std::string ProviderRouter::local_backend() const { return orvane::settings::local_ai_backend.get(config_); }

ProviderRouter::ProviderPtr ProviderRouter::local_provider() const {
    if (local_backend() == "ollama") return lo_ollama_;
    return lo_llamacpp_ ? lo_llamacpp_ : lo_ollama_;
}

std::vector<ProviderRouter::ProviderPtr> ProviderRouter::chain_for(std::string_view kind) const {
    // The rule verdict costs nothing, so classification asks it first;
    // every other kind asks a model first and keeps the rules last.  The
    // cloud is never in a fully local chain, a local model never in another.
    const ProviderPtr model = mode() == "fully_local" ? local_provider() : cl_;
    if (kind == kClassify) return {rb_, model};
    return {model, rb_};
}

#define ORVANE_FORWARD(R, op, ...) call<R>(#op, [&](BaseProvider& p) { return p.op(__VA_ARGS__); })

std::optional<Verdict> ProviderRouter::classify_activity(const json& context, const json& mission) const {
    return ORVANE_FORWARD(Verdict, classify_activity, context, mission);
}
std::optional<std::string> ProviderRouter::generate_nudge(const json& context, const std::string& event_type,
                                                          const std::string& main_goal, const std::string& tone) const {
    return ORVANE_FORWARD(std::string, generate_nudge, context, event_type, main_goal, tone);
}
std::optional<json> ProviderRouter::parse_daily_mission(const std::string& user_text, const json& profile) const {
    return ORVANE_FORWARD(json, parse_daily_mission, user_text, profile);
}
std::optional<json> ProviderRouter::chat(const json& history, const json& context, const json& options) const {
    return ORVANE_FORWARD(json, chat, history, context, options);
}
std::optional<std::string> ProviderRouter::summarize_day(const json& c) const {
    return ORVANE_FORWARD(std::string, summarize_day, c);
}
std::optional<json> ProviderRouter::extract_memory_suggestions(const json& c) const {
    return ORVANE_FORWARD(json, extract_memory_suggestions, c);
}
std::optional<json> ProviderRouter::categorize_brain_dump(const json& c) const {
    return ORVANE_FORWARD(json, categorize_brain_dump, c);
}
std::optional<json> ProviderRouter::assign_brain_dump_topics(const json& c) const {
    return ORVANE_FORWARD(json, assign_brain_dump_topics, c);
}
std::optional<json> ProviderRouter::consolidate_memories(const json& c) const {
    return ORVANE_FORWARD(json, consolidate_memories, c);
}
std::optional<json> ProviderRouter::propose_adaptations(const json& c) const {
    return ORVANE_FORWARD(json, propose_adaptations, c);
}
std::optional<std::string> ProviderRouter::generate_reflection_message(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_reflection_message, c);
}
std::optional<std::string> ProviderRouter::generate_compassion_message(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_compassion_message, c);
}
std::optional<std::vector<std::string>> ProviderRouter::summarize_rhythm(const json& c) const {
    return ORVANE_FORWARD(std::vector<std::string>, summarize_rhythm, c);
}
std::optional<std::string> ProviderRouter::generate_cowork_intro(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_cowork_intro, c);
}
std::optional<std::string> ProviderRouter::generate_cowork_checkin(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_cowork_checkin, c);
}
std::optional<std::string> ProviderRouter::generate_cowork_outro(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_cowork_outro, c);
}
std::optional<json> ProviderRouter::parse_nudge_response(const json& c) const {
    return ORVANE_FORWARD(json, parse_nudge_response, c);
}
std::optional<json> ProviderRouter::detect_reminder(const json& c) const {
    return ORVANE_FORWARD(json, detect_reminder, c);
}
std::optional<std::string> ProviderRouter::generate_grounding_message(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_grounding_message, c);
}
std::optional<std::string> ProviderRouter::generate_weekly_retrospective(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_weekly_retrospective, c);
}
std::optional<std::string> ProviderRouter::generate_cowork_suggestion(const json& c) const {
    return ORVANE_FORWARD(std::string, generate_cowork_suggestion, c);
}

#undef ORVANE_FORWARD

}  // namespace orvane::ai
