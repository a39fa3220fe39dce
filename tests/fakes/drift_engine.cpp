#include "fakes/drift_engine.h"

#include <fstream>
#include <stdexcept>

#include "core/log.h"

namespace orvane::fakes {

namespace {

class ScriptedReader final : public Provider {
public:
    explicit ScriptedReader(std::vector<ScriptedVerdict> verdicts) : verdicts_(std::move(verdicts)) {}
    std::string name() const override { return "scripted"; }
    bool is_available() override { return true; }
    std::optional<Verdict> classify_activity(const json& context, const json&) override {
        const std::string title = context.value("window_title", std::string());
        for (const auto& v : verdicts_)
            if (!v.title_contains.empty() && title.find(v.title_contains) != std::string::npos) {
                log::infof("scripted engine: classify_activity -> %s", v.verdict.state);
                return v.verdict;
            }
        log::info("scripted engine: classify_activity -> no reading");
        return std::nullopt;
    }

private:
    std::vector<ScriptedVerdict> verdicts_;
};

// No account token and a model service address nothing listens on: even a
// key in the configuration reaches no one.
ai::EngineOptions no_way_in() {
    ai::EngineOptions o;
    o.vendor_base_url = "http://127.0.0.1:9";
    o.hosted_token = [] { return std::string(); };
    return o;
}

}  // namespace

DriftEngine::DriftEngine(ConfigManager& config, std::vector<ScriptedVerdict> verdicts, json messages)
    : ai::AIEngine(config, no_way_in()),
      reader_(std::make_shared<ScriptedReader>(std::move(verdicts))),
      messages_(std::move(messages)) {}

std::shared_ptr<DriftEngine> DriftEngine::from_file(const std::string& path, ConfigManager& config) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("the engine script cannot be read: " + path);
    const json script = json::parse(in);
    std::vector<ScriptedVerdict> verdicts;
    for (const auto& v : script.value("verdicts", json::array())) {
        ScriptedVerdict sv;
        sv.title_contains = v.value("title_contains", std::string());
        sv.verdict.state = v.value("state", std::string("unclear"));
        sv.verdict.confidence = v.value("confidence", 0.9);
        sv.verdict.reason = v.value("reason", std::string());
        sv.verdict.doing = v.value("doing", std::string());
        verdicts.push_back(std::move(sv));
    }
    return std::make_shared<DriftEngine>(config, std::move(verdicts), script.value("messages", json::object()));
}

std::string DriftEngine::get_message(const json& context, const std::string& event_type, const json&) {
    log::infof("scripted engine: get_message %s", event_type);
    if (messages_.contains(event_type) && messages_[event_type].is_string())
        return messages_[event_type].get<std::string>();
    return fallback_message(context, event_type);
}

std::vector<std::shared_ptr<Provider>> DriftEngine::chain_for(const std::string& operation) {
    if (operation == "classify_activity") return {reader_};
    return {};
}

}  // namespace orvane::fakes
