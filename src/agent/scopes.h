// The scope vocabulary of local clients: which scopes exist, the words shown
// for them, which agent tool needs which scope, and the small free functions
// around them (origins, last-seen words).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::agent {

inline constexpr std::string_view SCOPE_ALL = "*";
inline constexpr std::string_view SCOPE_READ = "read";
inline constexpr std::string_view SCOPE_PLANNING = "planning";
inline constexpr std::string_view SCOPE_ACTIVITY = "activity";
inline constexpr std::string_view SCOPE_NUDGES = "nudges";
inline constexpr std::string_view SCOPE_BLOCKS = "blocks";

// Every scope, in the order they are listed; each with the words shown in
// Settings and on consent cards.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 11> SCOPE_LABELS{{
    {"*", "everything"},
    {"read", "your status"},
    {"library.read", "read notes and captures"},
    {"library.write", "add captures"},
    {"tasks", "tasks and reminders"},
    {"session", "co-work and away mode"},
    {"actions", "settings and blocking"},
    {"activity", "report where your time went"},
    {"nudges", "pass on Orvane's nudges"},
    {"blocks", "keep you off the parts of sites you blocked"},
    {"planning", "plan your days"},
}};

// The scope each agent tool needs.  A tool missing here needs "*", so a tool
// added without a row fails closed.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 20> TOOL_SCOPES{{
    {"get_status", "read"},
    {"get_context_thread", "read"},
    {"notes_list", "library.read"},
    {"notes_get", "library.read"},
    {"notes_search", "library.read"},
    {"brain_dump_list", "library.read"},
    {"brain_dump_add", "library.write"},
    {"add_task", "tasks"},
    {"set_reminder", "tasks"},
    {"start_cowork", "session"},
    {"start_away", "session"},
    {"end_away", "session"},
    {"apply_action", "actions"},
    {"declare_activity", "activity"},
    {"next_nudge", "nudges"},
    {"block_rules", "blocks"},
    {"get_days", "planning"},
    {"get_planning_brief", "planning"},
    {"propose_plan", "planning"},
    {"get_proposal", "planning"},
}};

// Held only by name, never through "*".
inline constexpr std::array<std::string_view, 1> EXPLICIT_SCOPES{"planning"};
// Covered by "*" only for a client of kind "extension".
inline constexpr std::array<std::string_view, 2> BROWSER_ONLY_SCOPES{"activity", "nudges"};
// The scopes kept beside "*" in a normalised list, in this order of checking.
inline constexpr std::array<std::string_view, 3> SCOPES_KEPT_BESIDE_ALL{"planning", "activity", "nudges"};
// The browser grant.
inline const std::vector<std::string> EXTENSION_SCOPES{"read", "activity", "nudges", "blocks"};
inline constexpr int EXTENSION_GRANT_VERSION = 4;

// The tool that names other apps and window titles: never for a browser
// extension, whatever its scopes (its card promises status and site minutes).
inline constexpr std::string_view CONTEXT_THREAD_TOOL = "get_context_thread";

inline constexpr std::string_view KIND_AGENT = "agent";
inline constexpr std::string_view KIND_EXTENSION = "extension";
inline constexpr std::string_view KIND_NATIVE = "native";

bool is_known_scope(std::string_view scope);
// The words of a known scope; empty text for an unknown one.
std::string_view scope_label(std::string_view scope);

// Known scopes only, each once, in first-seen order; with "*" the list is "*"
// followed by those of planning, activity and nudges that were present.
// Accepts one text or a list (other JSON kinds give no scopes).
std::vector<std::string> normalize_scopes(const json& scopes);
std::vector<std::string> normalize_scopes(const std::vector<std::string>& scopes);

// One line of words for Settings.
std::string describe_scopes(const std::vector<std::string>& scopes);

// The scope a tool needs ("*" for a tool missing from the table).
std::string scope_for_tool(std::string_view tool);

// Empty (no pin) or one exact origin: holds "://" and no "*", blank or line break.
bool valid_origin(std::string_view origin);

// "never", "just now", "N min ago", "1 hour ago", "N hours ago", "yesterday",
// "N days ago" for a stamp in epoch seconds against the clock.  Anything that
// is not a number reads as never.
std::string last_seen_text(const json& when);
std::string last_seen_text(double when);

// "agent", "extension" or "native"; anything else is "agent".
std::string clean_kind(std::string_view kind);

}  // namespace orvane::agent
