// The app and site notifications the person armed (settings.triggered_nudges),
// as every reader sees them: the saved entries, how each one shows, the
// person's default for a new one and the one-line label that names one.
// Reads the configuration only; arming and the tick's check live with the
// monitor's firing code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::triggered_nudges {

inline constexpr const char* NOTIFICATION = "notification";
inline constexpr const char* NUDGE = "nudge";
inline constexpr const char* DEFAULT_SHOW_AS = NOTIFICATION;

// Copies of the saved entries; items that are not records are dropped.
std::vector<json> load(const ConfigManager& config);

// "notification" or "nudge" for a display word (trimmed, lower case, spaces
// as underscores), nothing for any other value.
std::optional<std::string> show_as_value(const json& value);
// What an old `style` word showed: full, warn, overlay and fullscreen showed
// the full card ("nudge"); anything else the small one ("notification").
std::string show_as_from_legacy_style(const json& value);
// How one saved entry shows: its show_as word, else what its style did.
std::string show_as_of(const json& entry);
// The default the person chose (default_show_as, else the old
// default_nudge_style), or nothing when neither was ever set.
std::optional<std::string> explicit_default(const ConfigManager& config);
// explicit_default, else "notification".
std::string default_show_as(const ConfigManager& config);
// How a companion add_triggered_nudge change shows: its show_as word, else
// its legacy style, else the person's default.
std::string show_as_for_change(const json& change, const ConfigManager& config);

// The watched words for a person: split at "|", blanks dropped, an
// all-lower-case word without a dot capitalised word by word; "that app"
// for none, "A, B or C" for several.
std::string describe_match(const json& match);
// "Nudge when I open Discord", "Notification every 30 min on Reddit", ...
// `person` is "I" on a card read as the person's own request, "you" where
// the program speaks to them.
std::string label(const json& change, std::string_view show_as, std::string_view person = "I");

// The default for apps and sites in words: as an offer "Make nudges the
// default for apps and sites" (or "Change the default for apps and sites"
// for a word that is neither kind); done, "Nudges are now the default for
// apps and sites" or "The default for apps and sites is unchanged".
std::string default_label(const json& value, bool done = false);

// What arming one takes; the store keeps lock in 0..300 s and every in
// 0..480 min, makes a "pin" one fire on "leave" and an every-n-minutes one
// repeat.
struct NewTrigger {
    json match;  // the watched words, "|" between several
    std::string message;
    bool once = true;
    std::string match_type = "any";
    std::string show_as = DEFAULT_SHOW_AS;
    std::string when = "enter";
    json lock = 0;
    std::string mode = "keyword";
    std::string description;
    json every = 0;
};
// Appends the trigger to settings.triggered_nudges (saved at once) and
// answers the record, its id 8 hexadecimal digits.
json add(ConfigManager& config, const NewTrigger& t);
// Removes every trigger; answers how many went.
int clear(ConfigManager& config);

}  // namespace orvane::triggered_nudges
