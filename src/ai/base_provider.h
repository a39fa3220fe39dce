// The one interface of every AI backend: twenty-two operations in a fixed
// order, each answering nothing to say "not me, ask the next one".  An
// answer that is not nothing (an empty text, list or record included) ends
// the router's chain.  An operation may also throw; the router logs it and
// moves on.
//
// It extends the monitor's provider seam, whose classify_activity the
// monitor calls itself when it walks the classification chain.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "monitor/ai_seam.h"

namespace orvane::ai {

class BaseProvider : public ::orvane::Provider {
public:
    // 1: true when the provider can serve requests right now.
    std::string name() const override { return "base"; }
    bool is_available() override { return true; }
    // 2: the verdict on the activity; `mission` is null when absent.
    std::optional<Verdict> classify_activity(const json& /*context*/, const json& /*mission*/) override {
        return std::nullopt;
    }
    // 3: one nudge sentence.
    virtual std::optional<std::string> generate_nudge(const json& /*context*/, const std::string& /*event_type*/ = "warn",
                                                      const std::string& /*main_goal*/ = {},
                                                      const std::string& /*tone*/ = "gentle") {
        return std::nullopt;
    }
    // 4: the mission record read from the person's words.
    virtual std::optional<json> parse_daily_mission(const std::string& /*user_text*/, const json& /*profile*/ = nullptr) {
        return std::nullopt;
    }
    // 5: {reply, changes}; `options` holds the chat's named options.
    virtual std::optional<json> chat(const json& /*history*/, const json& /*context*/,
                                     const json& /*options*/ = json::object()) {
        return std::nullopt;
    }
    // 6: the end-of-day summary.
    virtual std::optional<std::string> summarize_day(const json& /*context*/) { return std::nullopt; }
    // 7: a list of {type, content}.
    virtual std::optional<json> extract_memory_suggestions(const json& /*context*/) { return std::nullopt; }
    // 8: {category, extra}.
    virtual std::optional<json> categorize_brain_dump(const json& /*context*/) { return std::nullopt; }
    // 9: {assignments, topics}.
    virtual std::optional<json> assign_brain_dump_topics(const json& /*context*/) { return std::nullopt; }
    // 10: the plan {merges, retire, refresh, approve}.
    virtual std::optional<json> consolidate_memories(const json& /*context*/) { return std::nullopt; }
    // 11: {summary, proposals}.
    virtual std::optional<json> propose_adaptations(const json& /*context*/) { return std::nullopt; }
    // 12, 13: message texts.
    virtual std::optional<std::string> generate_reflection_message(const json& /*context*/) { return std::nullopt; }
    virtual std::optional<std::string> generate_compassion_message(const json& /*context*/) { return std::nullopt; }
    // 14: insight sentences.
    virtual std::optional<std::vector<std::string>> summarize_rhythm(const json& /*context*/) { return std::nullopt; }
    // 15 to 17: one sentence each.
    virtual std::optional<std::string> generate_cowork_intro(const json& /*context*/) { return std::nullopt; }
    virtual std::optional<std::string> generate_cowork_checkin(const json& /*context*/) { return std::nullopt; }
    virtual std::optional<std::string> generate_cowork_outro(const json& /*context*/) { return std::nullopt; }
    // 18: the action record of a typed nudge reply.
    virtual std::optional<json> parse_nudge_response(const json& /*context*/) { return std::nullopt; }
    // 19: the reminder record.
    virtual std::optional<json> detect_reminder(const json& /*context*/) { return std::nullopt; }
    // 20: one sentence.
    virtual std::optional<std::string> generate_grounding_message(const json& /*context*/) { return std::nullopt; }
    // 21: message text.
    virtual std::optional<std::string> generate_weekly_retrospective(const json& /*context*/) { return std::nullopt; }
    // 22: one sentence.
    virtual std::optional<std::string> generate_cowork_suggestion(const json& /*context*/) { return std::nullopt; }
};

}  // namespace orvane::ai
