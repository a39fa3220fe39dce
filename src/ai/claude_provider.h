// The cloud provider: the Messages API through its engine's client.  Until
// its requests exist it holds the cloud's place in the chains and answers
// nothing, so every chain falls through to the rules.
#pragma once

#include "ai/base_provider.h"

namespace orvane::ai {

class AIEngine;

class ClaudeProvider : public BaseProvider {
public:
    explicit ClaudeProvider(AIEngine& engine) : engine_(engine) {}
    std::string name() const override { return "claude"; }
    AIEngine& engine() const { return engine_; }

private:
    AIEngine& engine_;
};

}  // namespace orvane::ai
