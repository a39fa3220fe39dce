// Scripted stand-ins the tests of the tick's steps share: an engine whose
// answers a test decides and a provider with a scripted screen reading.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "monitor/ai_seam.h"

namespace orvane::test {

// An engine whose answers the test scripts: a text, "SKIP", or a failure.
class ScriptedAI final : public AIEngine {
public:
    std::function<std::string(const json& context, const std::string& event)> reply =
        [](const json&, const std::string&) { return std::string("  Back to the report?  "); };
    std::vector<std::shared_ptr<Provider>> providers;
    std::vector<std::pair<std::string, json>> calls;  // event type, context
    int chain_asks = 0;

    std::string get_message(const json& context, const std::string& event, const json&) override {
        calls.emplace_back(event, context);
        return reply(context, event);
    }
    std::optional<bool> screen_matches(const std::string&, const std::optional<json>&) override { return std::nullopt; }
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string& op) override {
        if (op == "classify_activity") ++chain_asks;
        return providers;
    }
};

class ScriptedProvider final : public Provider {
public:
    ScriptedProvider(std::string name, std::function<std::optional<Verdict>()> answer, bool available = true)
        : name_(std::move(name)), answer_(std::move(answer)), available_(available) {}
    std::string name() const override { return name_; }
    bool is_available() override { return available_; }
    std::optional<Verdict> classify_activity(const json&, const json&) override {
        ++asked;
        return answer_();
    }
    int asked = 0;

private:
    std::string name_;
    std::function<std::optional<Verdict>()> answer_;
    bool available_;
};

inline Verdict verdict(const std::string& state, const std::string& for_app, const std::string& doing,
                       std::optional<double> age = std::nullopt, const std::string& for_title = {}) {
    Verdict v;
    v.state = state;
    v.confidence = 0.9;
    v.reason = "screen says so";
    v.doing = doing;
    v.for_app = for_app;
    v.for_title = for_title;
    v.cache_age_s = age;
    return v;
}

}  // namespace orvane::test
