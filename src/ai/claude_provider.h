// The cloud provider: the router's way to the cloud model.  It builds no
// client of its own; every request goes through its engine's client, so the
// engine's ways in and its fully local refusal apply unchanged.  Four
// operations are handed to the engine (classification, nudge, mission,
// chat); the others build their own prompt here, send one request and read
// the answer into the record the router's callers expect.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/base_provider.h"

namespace orvane::ai {

class AIEngine;

class ClaudeProvider : public BaseProvider {
public:
    explicit ClaudeProvider(AIEngine& engine) : engine_(engine) {}
    std::string name() const override { return "claude"; }
    AIEngine& engine() const { return engine_; }

    // True when the engine has a client (never in fully local mode).
    bool is_available() override;
    std::optional<Verdict> classify_activity(const json& context, const json& mission) override;
    std::optional<std::string> generate_nudge(const json& context, const std::string& event_type = "warn",
                                              const std::string& main_goal = {},
                                              const std::string& tone = "gentle") override;
    std::optional<json> parse_daily_mission(const std::string& user_text, const json& profile = nullptr) override;
    std::optional<json> chat(const json& history, const json& context, const json& options = json::object()) override;

    // Own requests, reflective (claude_requests.cpp).
    std::optional<std::string> summarize_day(const json& context) override;
    std::optional<std::string> generate_reflection_message(const json& context) override;
    std::optional<std::string> generate_compassion_message(const json& context) override;
    std::optional<std::vector<std::string>> summarize_rhythm(const json& context) override;
    std::optional<std::string> generate_weekly_retrospective(const json& context) override;
    std::optional<json> propose_adaptations(const json& context) override;
    std::optional<json> consolidate_memories(const json& context) override;

    // Own requests, quick (claude_quick_requests.cpp).
    static constexpr int TOPIC_BATCH_MAX = 40;
    static constexpr int TOPIC_SET_MAX = 12;
    static constexpr int TOPIC_NAME_MAX_WORDS = 3;
    static constexpr int TOPIC_NAME_MAX_CHARS = 40;
    std::optional<std::string> generate_cowork_intro(const json& context) override;
    std::optional<std::string> generate_cowork_checkin(const json& context) override;
    std::optional<std::string> generate_cowork_outro(const json& context) override;
    std::optional<std::string> generate_grounding_message(const json& context) override;
    std::optional<std::string> generate_cowork_suggestion(const json& context) override;
    std::optional<json> parse_nudge_response(const json& context) override;
    std::optional<json> detect_reminder(const json& context) override;
    std::optional<json> categorize_brain_dump(const json& context) override;
    std::optional<json> assign_brain_dump_topics(const json& context) override;

    // The prompts, built from a context as the requests build them.
    // Nothing when the required input is empty.  Figures that cannot be read
    // as whole numbers throw.
    static std::string summary_prompt(const json& context);
    static std::string reflection_prompt(const json& context);
    static std::string compassion_prompt(const json& context);
    static std::string rhythm_prompt(const json& context);
    static std::string retrospective_prompt(const json& context);
    static std::string adaptation_prompt(const json& context);
    static std::optional<std::string> consolidation_prompt(const json& context);
    static std::string suggestion_prompt(const json& context);
    static std::optional<std::string> topics_prompt(const json& context);

    // The readers of the answers, without a request.
    static std::optional<std::vector<std::string>> read_rhythm(const std::string& answer);
    static std::optional<json> read_adaptations(const std::string& answer);
    static std::optional<json> read_consolidation(const std::string& answer);
    static std::optional<std::string> read_suggestion(const std::string& answer);
    static std::optional<json> read_nudge_reply(const std::string& answer);
    static std::optional<json> read_reminder(const std::string& answer);
    static std::optional<json> read_category(const std::string& answer);
    // `sent_ids` are the ids of the captures sent, `in_play` the names in play.
    static std::optional<json> read_topics(const std::string& answer, const std::vector<std::string>& sent_ids,
                                           const std::vector<std::string>& in_play);
    static std::string clean_topic_name(const std::string& name);

protected:
    // The one pattern of every own request: the text gate on `gate` and a
    // client (either refusing: nothing, no request); the prompt (nothing:
    // the required input is empty, no request); one user message to `model`
    // with `max_tokens`; the answer's first text, trimmed, handed to `read`.
    // A failure while sending or reading is logged with `failure_log` (one
    // %s for the error) and answers nothing; a failure while building the
    // prompt goes to the caller.
    template <class R>
    std::optional<R> own_request(const std::string& failure_log, const json& gate, const char* model, int max_tokens,
                                 const std::function<std::optional<std::string>()>& prompt,
                                 const std::function<std::optional<R>(const std::string&)>& read);

private:
    // Sends one prompt; the answer's first text, trimmed.
    std::string send(const char* model, int max_tokens, const std::string& prompt);
    bool gate_open(const json& gate);
    // "ClaudeProvider.<op> error: %s".
    static std::string failure_log_of(const char* op);
    static void log_failure(const std::string& failure_log, const std::string& error);
    // The co-working and grounding lines: one sentence on the small model.
    std::optional<std::string> one_liner(const std::string& prompt);

    AIEngine& engine_;
};

template <class R>
std::optional<R> ClaudeProvider::own_request(const std::string& failure_log, const json& gate, const char* model,
                                             int max_tokens, const std::function<std::optional<std::string>()>& prompt,
                                             const std::function<std::optional<R>(const std::string&)>& read) {
    if (!gate_open(gate)) return std::nullopt;
    const auto text = prompt();
    if (!text) return std::nullopt;
    try {
        return read(send(model, max_tokens, *text));
    } catch (const std::exception& e) {
        log_failure(failure_log, e.what());
    } catch (...) {
        log_failure(failure_log, "unknown error");
    }
    return std::nullopt;
}

}  // namespace orvane::ai
