// What the monitor uses of the AI engine and the companion's profile store.
//
// The monitor sits below the AI area (the engine asks the monitor's quiet
// gate, privacy gates and firmness), so the monitor declares the engine's
// surface here and the AI area implements it.  Until it does, the monitor
// runs with NullAIEngine: fixed sentences, no model, no providers.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/record.h"
#include "monitor/classifier.h"

namespace orvane {

class ConfigManager;

// One reading of the screen by a provider.
struct Verdict {
    std::string state;       // a classification state of the local classifier
    double confidence = 0.0;  // 0 to 1
    std::string reason;
    std::string doing;  // one line on what is on screen
    std::vector<std::string> completed_tasks;
    std::string for_app;    // lower-cased process name it was made for
    std::string for_title;  // first 64 characters of that window title
    std::optional<double> cache_age_s;  // only when replayed from the vision cache

    template <class F>
    void fields(F& f) {
        f("state", state)("confidence", confidence)("reason", reason)("doing", doing)(
            "completed_tasks", completed_tasks)("for_app", for_app)("for_title", for_title)("cache_age_s",
                                                                                          cache_age_s);
    }
    // cache_age_s appears only when present.
    json to_json() const;
    static Verdict from_json(const json& j) { return from_mapping<Verdict>(j); }
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual std::string name() const = 0;
    virtual bool is_available() = 0;
    // A verdict, or nothing to pass the request on.  May throw; the caller
    // logs the failure and goes on to the next provider.
    virtual std::optional<Verdict> classify_activity(const json& context, const json& mission) = 0;
};

// Name of the provider the monitor skips (it runs its own local rules).
inline constexpr const char* RULE_BASED_PROVIDER = "rule_based";

class AIEngine {
public:
    using ContextThreadProvider = std::function<std::vector<std::string>()>;
    using BlockCountdownsProvider = std::function<std::string()>;

    virtual ~AIEngine() = default;

    // One nudge sentence for the event type; never fails (a fixed sentence
    // when no model may or can be asked).  `situation` holds the optional
    // named parts: profile, memory, today_stats, recent_activity,
    // context_thread, wind_down, time_block.  Blocks for the model call.
    virtual std::string get_message(const json& context, const std::string& event_type,
                                    const json& situation = json::object()) = 0;
    // Whether the window in front shows the described thing; nothing when it
    // cannot tell.
    virtual std::optional<bool> screen_matches(const std::string& description,
                                               const std::optional<json>& context) = 0;
    // The providers to try for an operation, in order.
    virtual std::vector<std::shared_ptr<Provider>> chain_for(const std::string& operation) = 0;

    // The fixed sentence for an event type, naming the context's application.
    virtual std::string fallback_message(const json& context, const std::string& event_type) const;

    void set_context_thread_provider(ContextThreadProvider p);
    void set_block_countdowns_provider(BlockCountdownsProvider p);
    // The providers' answers (empty when unset or failing).
    std::vector<std::string> context_thread() const;
    std::string block_countdowns() const;

private:
    mutable std::mutex mu_;
    ContextThreadProvider context_thread_;
    BlockCountdownsProvider block_countdowns_;
};

// The engine used until the AI area provides one: every message is the
// fixed sentence, no screen is read, no provider is offered.  With a
// configuration, a "warn" or "hard_block" message still counts one nudge in the
// firmness history, as every engine's get_message does first.
class NullAIEngine : public AIEngine {
public:
    explicit NullAIEngine(ConfigManager* config = nullptr) : config_(config) {}
    std::string get_message(const json& context, const std::string& event_type, const json& situation) override;
    std::optional<bool> screen_matches(const std::string&, const std::optional<json>&) override { return std::nullopt; }
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string&) override { return {}; }

private:
    ConfigManager* config_;
};

// How the program's engine is built from the configuration.  The start-up
// holds the AI area's factory and hands it to the monitor and the window.
using AIEngineFactory = std::function<std::shared_ptr<AIEngine>(ConfigManager&)>;
// What `factory` builds, or NullAIEngine when it is empty or builds nothing.
std::shared_ptr<AIEngine> make_ai_engine(const AIEngineFactory& factory, ConfigManager& config);

// The companion's profile store, as the monitor reads it.
// It is also the local classifier's source of the profile's lists.
class ProfileStore : public ProfileSource {
public:
    // The user profile in its dictionary form.
    virtual json profile() const = 0;
    json current_profile() const override { return profile(); }
    // Memory items with that status, each {content, confidence, status, type}.
    virtual json memory(const std::string& status) const = 0;

    // Fields of the profile; empty when missing or of the wrong kind.
    std::vector<std::string> productive_apps() const;
    std::vector<std::string> distracting_apps() const;
    // The `pattern` of each permanent allow-list record.
    std::vector<std::string> permanent_allowlist_patterns() const;
};

// A typed site address read as (host, path): lower case, scheme and "www."
// dropped; the path has "/" runs folded, no trailing "/", and is
// percent-encoded except for /-._~!$&'()*+,;=:@% .  A whole site gives an
// empty path.  Never fails.
std::pair<std::string, std::string> site_and_path(const std::string& raw);

}  // namespace orvane
