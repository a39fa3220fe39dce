// A scripted AI engine for runs of the whole program: it reads the screen
// by the window title and words its nudges from a small JSON script, so a
// test decides what the "model" says without a network or a key.  It is
// the program's full engine otherwise (chat, the day's reflections, the
// jobs), with no way in to any model service: those answer as they do for
// a person with no key and no account.
//
// Script: {"verdicts": [{"title_contains": "...", "state": "distracted",
//          "confidence": 0.9, "reason": "..."}],
//          "messages": {"warn": "...", "hard_block": "..."}}
// A title no verdict matches gets no reading; an event type without a
// message gets the engine's fixed sentence.  Every call is logged by kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "monitor/ai_seam.h"

namespace orvane::fakes {

struct ScriptedVerdict {
    std::string title_contains;
    Verdict verdict;
};

class DriftEngine final : public ai::AIEngine {
public:
    DriftEngine(ConfigManager& config, std::vector<ScriptedVerdict> verdicts, json messages);
    // The script at `path`; an unreadable script is an error.
    static std::shared_ptr<DriftEngine> from_file(const std::string& path, ConfigManager& config);

    std::string get_message(const json& context, const std::string& event_type, const json& situation) override;
    std::optional<bool> screen_matches(const std::string&, const std::optional<json>&) override { return std::nullopt; }
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string& operation) override;

private:
    std::shared_ptr<Provider> reader_;
    json messages_;
};

}  // namespace orvane::fakes
