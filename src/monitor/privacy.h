// The one definition of what is private on the screen, and of what may leave
// the computer.  Privacy checks fail towards privacy: anything that cannot be
// judged counts as private.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;

namespace privacy {

inline constexpr const char* REDACTED_APP = "[sensitive app]";
inline constexpr const char* REDACTED_TITLE = "[sensitive content]";
inline constexpr const char* SENSITIVE_NOTE = "Sensitive activity detected. Monitoring limited.";

// Reason codes of the sensitive-context test.
inline constexpr const char* SENSITIVE_APP = "sensitive_app";
inline constexpr const char* SENSITIVE_KEYWORD = "sensitive_keyword";

// Reason codes of the cloud gates.
// (R_OK is taken by a POSIX macro.)
inline constexpr const char* R_ALLOWED = "ok";
inline constexpr const char* R_FULLY_LOCAL = "fully_local_mode";
inline constexpr const char* R_SENSITIVE = "sensitive_context";
inline constexpr const char* R_MASTER_OFF = "cloud_screenshot_master_off";
inline constexpr const char* R_SCREENSHOT_ANALYSIS_OFF = "screenshot_analysis_off";
inline constexpr const char* R_VISION_CHAT_OFF = "vision_chat_off";
inline constexpr const char* R_REVIEW_MODE_AUTO_SKIP = "review_mode_auto_skip";

inline constexpr const char* FULLY_LOCAL_NOTICE =
    "That needs cloud AI, and Orvane is in Fully local mode. Switch modes in Settings, Companion to use it.";
inline constexpr const char* FULLY_LOCAL_DICTATION_NOTICE =
    "Couldn't turn that into text on this computer, and in Fully local mode your voice stays here. Check the "
    "offline model under Voice input in Settings, then try again.";

// Built-in sensitive process names (lower case, as executable names) and
// title keywords (lower case, matched as substrings of the title).
const std::vector<std::string>& default_sensitive_apps();
const std::vector<std::string>& default_sensitive_keywords();

struct SensitiveResult {
    bool sensitive = false;
    std::string reason;  // SENSITIVE_APP, SENSITIVE_KEYWORD, or empty
};

// The sensitive-context test.  The process name must equal a built-in or
// user entry (compared lower-cased, with ".exe" dropped on both sides so
// Linux names match too); keywords are looked for in the title only.  The
// user lists may be null; a list that is not a list of texts throws.
SensitiveResult detect_sensitive_context(std::string_view active_app, std::string_view window_title,
                                         const json& excluded_apps = nullptr,
                                         const json& excluded_keywords = nullptr);

std::string safe_app(std::string_view active_app, bool is_sensitive);
std::string safe_title(std::string_view window_title, bool is_sensitive);

struct RedactedEvent {
    std::string app;
    std::string title;
    std::string note;
};
RedactedEvent redact_event(std::string_view active_app, std::string_view window_title, bool is_sensitive);

// ------------------------------------------------------------------ the gates

struct GateResult {
    bool allowed = false;
    std::string reason;
};

// With the user's two lists read from the configuration.  A missing or empty
// context is not sensitive.
SensitiveResult detect_sensitive_context_from_config(const json& context, const ConfigManager& config);

GateResult should_send_text_context_to_cloud(const json& context, const ConfigManager& config);
// purpose: "general", "warn", "encourage", "analyze", "classify" or "chat".
GateResult should_send_screenshot_to_cloud(const json& context, const ConfigManager& config,
                                           std::string_view purpose = "general");

// The same gate, deciding only: nothing is logged (for texts that describe it).
GateResult screenshot_gate(const json& context, const ConfigManager& config, std::string_view purpose);

// Whether screenshots go to a cloud model, by default and now: the one set
// of words every privacy text says it in (the setup, the privacy status
// card, AI mode, About; the README says the default in the same words),
// read from the gate above and the settings in force.
inline constexpr const char* SHOTS_BY_DEFAULT =
    "By default a screenshot goes to a cloud model when Orvane needs to look, never from a sensitive app: a new "
    "profile starts with it on, the setup asks, and Settings, Privacy & data turns it off.";
inline constexpr const char* SHOTS_NOW_LOCAL = "Right now no screenshot is sent: in Fully local mode nothing leaves this computer.";
inline constexpr const char* SHOTS_NOW_OFF = "Right now no screenshot is sent: sending screenshots to the cloud is off.";
inline constexpr const char* SHOTS_NOW_NONE = "Right now no screenshot is sent: screenshots are switched off.";
inline constexpr const char* SHOTS_NOW_LOOKING_AND_CHAT =
    "Right now a screenshot goes to the cloud model when Orvane needs to look, and with a chat message that needs "
    "one; never from a sensitive app.";
inline constexpr const char* SHOTS_NOW_LOOKING =
    "Right now a screenshot goes to the cloud model when Orvane needs to look, not with chat messages; never from a "
    "sensitive app.";
inline constexpr const char* SHOTS_NOW_CHAT =
    "Right now a screenshot goes to the cloud model only with a chat message that needs one; never from a sensitive "
    "app.";
inline constexpr const char* SHOTS_NOW_CHAT_APPROVED =
    "Right now a screenshot goes to the cloud model only with a chat message, once you approve it; never from a "
    "sensitive app.";

struct CloudScreenshots {
    bool when_looking = false;  // when Orvane looks by itself (nudges, the monitor's judgments)
    bool with_chat = false;     // with a chat message that needs one
    std::string now;            // one of the SHOTS_NOW_ sentences
    bool any() const { return when_looking || with_chat; }
};
CloudScreenshots cloud_screenshots_now(const ConfigManager& config);

// May a screenshot be captured for the AI at all.  Without a configuration: yes.
bool screenshots_allowed(const ConfigManager* config);
// Is fully local mode on.  Doubt counts as on: without a configuration, or
// when the mode cannot be read, the answer is true.
bool is_fully_local(const ConfigManager* config);
// FULLY_LOCAL_NOTICE while fully local mode is on, else empty text.
std::string fully_local_notice(const ConfigManager* config);

std::vector<std::string> drop_sensitive_titles(const std::vector<std::string>& titles, const ConfigManager* config);
std::vector<std::string> drop_sensitive_apps(const std::vector<std::string>& apps, const ConfigManager* config);

// A test of (app, title) for windows other than the one in front, with the
// user's lists read once now.  It answers true when it cannot judge.
using WindowTest = std::function<bool(const std::string& app, const std::string& title)>;
WindowTest sensitive_window_test(const ConfigManager* config);

// What sensitive_in_front needs of the monitor.
class FrontWindowSource {
public:
    virtual ~FrontWindowSource() = default;
    // Whether the monitor's last tick stopped at a sensitive window.
    virtual bool last_tick_sensitive() const = 0;
    // A fresh foreground record; nullopt when there is none.
    virtual std::optional<json> foreground_context() = 0;
};
// Is the window in front private right now, for callers outside the tick.
bool sensitive_in_front(FrontWindowSource& monitor, const ConfigManager* config);

// A copy of the context with `app` and `window_title` replaced by the
// placeholders when it is sensitive; other fields untouched.
json redact_sensitive_context(const json& context, const ConfigManager& config);

// ------------------------------------------------------------- cloud payload

struct CloudContextPayload {
    std::string active_app;
    std::string window_title;
    std::optional<std::string> current_goal;
    std::optional<std::string> active_task;
    std::optional<std::vector<std::string>> user_rules;
    std::optional<std::string> recent_classification;
    std::optional<double> time_on_app_minutes;
    std::optional<std::vector<std::string>> other_running_apps;

    // Field order; fields without a value, empty texts and empty lists are
    // left out (a 0.0 minutes value stays).
    json to_minimal_dict() const;
};

// `context` and `mission` may be null; a mission that is not a mapping counts as empty.
CloudContextPayload build_cloud_classification_payload(const json& context, const json& mission,
                                                       const ConfigManager& config,
                                                       std::string_view local_classification = {});

}  // namespace privacy
}  // namespace orvane
