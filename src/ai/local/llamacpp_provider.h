// The embedded local provider: a GGUF model of the local catalogue run in
// this process by the embedded engine, on the CPU.  Two slots (text and
// vision) each hold at most one loaded model; one re-entrant lock covers
// choosing, loading, closing and every completion, so completions run one
// at a time and a model is never closed under a running one.  Nothing
// raises to the caller: a failure answers nothing and leaves its reason as
// the last error.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/base_provider.h"
#include "ai/local/llm_engine.h"
#include "ai/local/local_prompts.h"
#include "ai/local/model_catalog.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

namespace local {
// How the status error of a missing embedded engine begins; the reason
// follows in parentheses.
inline constexpr char ENGINE_MISSING_PREFIX[] = "The embedded llama.cpp engine is not available";
}  // namespace local

class LlamaCppProvider : public BaseProvider {
public:
    static constexpr int DEFAULT_CTX = 4096;
    static constexpr int VISION_CTX = 8192;

    // `config` may be null: enabled, no model.  Without an engine the
    // process's own (the shim beside the program) is used.
    explicit LlamaCppProvider(ConfigManager* config, std::shared_ptr<local::LlmEngine> engine = nullptr);
    explicit LlamaCppProvider(ConfigManager& config, std::shared_ptr<local::LlmEngine> engine = nullptr)
        : LlamaCppProvider(&config, std::move(engine)) {}
    ~LlamaCppProvider() override;
    std::string name() const override { return "llamacpp"; }

    // Seams for tests.
    void set_screenshot_source(local::ScreenshotSource source) { screenshot_ = std::move(source); }
    void set_cpu_count(std::function<unsigned()> count) { cpus_ = std::move(count); }

    bool is_available() override;
    json status();
    std::vector<std::string> list_models();
    // Closes the slot(s) holding that model (both slots without an id);
    // returns once their memory and file mappings are released.
    void unload(const std::optional<std::string>& id = std::nullopt);
    void prewarm();
    std::pair<bool, std::string> quick_test();
    std::string last_error() const { return last_error_.get(); }

    // A model id as an entry: the catalogue's, else a GGUF file present in
    // that folder of the models folder (text only); nothing else.
    std::optional<local::ModelEntry> resolve(const std::string& id) const;
    static std::string not_configured_message();
    // "The embedded llama.cpp engine is not available (<reason>)."
    std::string engine_missing_message() const;
    // The load parameters for an entry (threads from the CPU count).
    local::LoadParams load_params(const local::ModelEntry& entry) const;
    // The engine's message form of the engine's own messages.
    static json convert_messages(const json& messages, bool images_allowed);

    std::optional<Verdict> classify_activity(const json& context, const json& mission) override;
    std::optional<std::string> generate_nudge(const json& context, const std::string& event_type = "warn",
                                              const std::string& main_goal = {},
                                              const std::string& tone = "gentle") override;
    std::optional<json> parse_daily_mission(const std::string& user_text, const json& profile = nullptr) override;
    std::optional<json> chat(const json& history, const json& context, const json& options = json::object()) override;
    std::optional<std::string> summarize_day(const json& context) override;

private:
    struct Session {
        local::ModelEntry entry;
        local::LlmEngine::Handle model = nullptr;
    };
    using Slot = std::unique_ptr<Session>;

    bool enabled() const;
    bool engine_present() const;
    std::string setting_id(const char* key) const;
    void close(Slot& slot);
    Slot load(const local::ModelEntry& entry);
    Session* text_session();
    // `failed` is set when the chosen vision model failed to load.
    Session* vision_session(bool* failed = nullptr);
    bool vision_available() const;
    std::optional<std::string> complete(Session* session, const json& messages, int max_tokens, double temperature);
    std::optional<std::string> complete_on_entry(const local::ModelEntry& entry, const json& messages, int max_tokens,
                                                 double temperature);
    std::optional<std::string> complete_routed(const json& messages, int max_tokens, double temperature);
    void attach_screenshot(json& messages);

    ConfigManager* config_;
    std::shared_ptr<local::LlmEngine> engine_;
    local::ScreenshotSource screenshot_;
    std::function<unsigned()> cpus_;
    local::LastError last_error_;
    std::recursive_mutex mu_;
    Slot text_, vision_;
};

}  // namespace orvane::ai
