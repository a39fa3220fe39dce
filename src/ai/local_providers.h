// The two local providers: the embedded llama.cpp models and an Ollama
// server.  Until they are built they hold their places in the fully local
// chains, report themselves unavailable and answer nothing, so a fully
// local chain ends at the rules.
#pragma once

#include "ai/base_provider.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

class LlamaCppProvider : public BaseProvider {
public:
    explicit LlamaCppProvider(ConfigManager& config) : config_(config) {}
    std::string name() const override { return "llamacpp"; }
    bool is_available() override { return false; }
    ConfigManager& config() const { return config_; }

private:
    ConfigManager& config_;
};

class OllamaProvider : public BaseProvider {
public:
    explicit OllamaProvider(ConfigManager& config) : config_(config) {}
    std::string name() const override { return "ollama"; }
    bool is_available() override { return false; }
    ConfigManager& config() const { return config_; }

private:
    ConfigManager& config_;
};

}  // namespace orvane::ai
