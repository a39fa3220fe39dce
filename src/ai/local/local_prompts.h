// What the two local providers send and how they read it: the same prompts
// (with the few differences the Ollama one keeps), the answer readers, the
// last-error record, and the screenshot seam.  The local model never
// proposes changes.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"
#include "monitor/ai_seam.h"
#include "monitor/screen_capture.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::ai::local {

// Blank runs between sentences differ: two for the embedded provider, one
// for Ollama.
std::string chat_role_line(const char* sep);
// The system message of the chat: the role line, the profile lines, today's
// mission.
std::string chat_system_message(const json& options, const char* sep);
std::string coach_sentence();

struct ClassifyPrompt {
    bool none_set_when_empty = false;  // "(none set)" for an empty goal (Ollama)
    bool task_in_hand_line = false;    // the "Task in hand right now: " line (Ollama)
};
std::string classify_prompt(const json& context, const json& mission, const ClassifyPrompt& how = {});
std::optional<Verdict> read_classification(const std::string& answer);

// The embedded provider's nudge prompt.
std::string nudge_prompt_embedded(const json& context, const std::string& main_goal, const std::string& tone);
// The Ollama one (no_goal_day, the task in hand).
std::string nudge_prompt_ollama(const json& context, const std::string& main_goal, const std::string& tone);

std::string mission_prompt(const std::string& user_text, const json& profile);
std::optional<json> read_mission(const std::string& answer, const std::string& user_text);

// Throws when a figure of today_stats is not a number.
std::string summary_prompt(const json& context);

inline constexpr char QUICK_TEST_PROMPT[] = "Reply with the single word 'ok'.";
inline constexpr char DISABLED_STATUS[] = "Local AI is disabled in Settings.";
inline constexpr char DISABLED_QUICK[] = "Local AI is disabled. Enable it first.";
inline constexpr char PICK_MODEL[] = "Pick a model first.";
inline constexpr int CHAT_HISTORY = 12;
inline constexpr int QUICK_ANSWER_CHARS = 120;
// The first `n` characters (code points) of a text.
std::string first_chars(const std::string& text, int n);

// The screenshot a local chat may attach.  The default captures the chosen
// monitor with the person's private windows blacked out.
using ScreenshotSource = std::function<screen::Screenshot()>;
ScreenshotSource default_screenshot_source(const ConfigManager* config);

// The last error, in memory and in `local_ai_last_error`; the setting is
// written only when the text changed, and a failed write is ignored.
class LastError {
public:
    explicit LastError(ConfigManager* config) : config_(config) {}
    void set(const std::string& text);
    std::string get() const;

private:
    ConfigManager* config_;
    mutable std::mutex mu_;
    std::string text_;
    bool known_ = false;  // whether text_ matches what the setting holds
};

}  // namespace orvane::ai::local
