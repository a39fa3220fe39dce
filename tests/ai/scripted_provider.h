// A provider for the router's cloud place whose answers a test scripts per
// operation (a value, nothing, or a failure) and which records every call
// with its context, so tests can read what each engine service asked and in
// which order.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/base_provider.h"

namespace orvane::test {

class ScriptedProvider : public ai::BaseProvider {
public:
    struct Call {
        std::string op;
        json context;
    };
    // The next answer of an operation; a null value answers nothing.
    void answer(const std::string& op, json value) { script_[op].push_back({false, std::move(value)}); }
    void fail(const std::string& op) { script_[op].push_back({true, json()}); }
    std::vector<Call> calls() const {
        std::lock_guard lock(mu_);
        return calls_;
    }
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : calls()) out.push_back(c.op);
        return out;
    }
    std::optional<json> last(const std::string& op) const {
        std::optional<json> found;
        for (const auto& c : calls())
            if (c.op == op) found = c.context;
        return found;
    }

    std::string name() const override { return "claude"; }
    std::optional<std::string> generate_reflection_message(const json& c) override { return text("reflection", c); }
    std::optional<std::string> generate_compassion_message(const json& c) override { return text("compassion", c); }
    std::optional<std::string> generate_weekly_retrospective(const json& c) override {
        return text("retrospective", c);
    }
    std::optional<std::vector<std::string>> summarize_rhythm(const json& c) override {
        const auto v = next("rhythm", c);
        if (!v) return std::nullopt;
        return v->get<std::vector<std::string>>();
    }
    std::optional<std::string> generate_grounding_message(const json& c) override { return text("grounding", c); }
    std::optional<std::string> generate_cowork_intro(const json& c) override { return text("intro", c); }
    std::optional<std::string> generate_cowork_checkin(const json& c) override { return text("checkin", c); }
    std::optional<std::string> generate_cowork_outro(const json& c) override { return text("outro", c); }
    std::optional<std::string> generate_cowork_suggestion(const json& c) override { return text("suggestion", c); }
    std::optional<json> detect_reminder(const json& c) override { return next("reminder", c); }
    std::optional<json> consolidate_memories(const json& c) override { return next("consolidate", c); }
    std::optional<json> propose_adaptations(const json& c) override { return next("adapt", c); }

    // An engine option that puts a shared instance in the cloud place.
    static std::function<std::shared_ptr<ai::BaseProvider>(ai::AIEngine&)> into(std::shared_ptr<ScriptedProvider> p) {
        return [p](ai::AIEngine&) { return p; };
    }

private:
    struct Step {
        bool fails;
        json value;
    };
    std::optional<json> next(const std::string& op, const json& context) {
        Step step{false, json()};
        {
            std::lock_guard lock(mu_);
            calls_.push_back({op, context});
            auto& queue = script_[op];
            if (!queue.empty()) {
                step = queue.front();
                queue.pop_front();
            }
        }
        if (step.fails) throw std::runtime_error("scripted failure of " + op);
        if (step.value.is_null()) return std::nullopt;
        return step.value;
    }
    std::optional<std::string> text(const std::string& op, const json& context) {
        const auto v = next(op, context);
        if (!v) return std::nullopt;
        return v->get<std::string>();
    }

    mutable std::mutex mu_;
    std::vector<Call> calls_;
    std::map<std::string, std::deque<Step>> script_;
};

}  // namespace orvane::test
