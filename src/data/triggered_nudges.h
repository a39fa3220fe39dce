// The app and site notifications the person armed (settings.triggered_nudges):
// arming, removing and clearing them, the saved entries as every reader sees
// them, whether one matches the window in front, how each one shows, the
// person's default for a new one, the one-line labels that name them and the
// load-time carry-over from the older `style` words.
//
// Every change of the list is one read-modify-write under the configuration's
// lock (ConfigManager::update): the GUI thread arms while the monitor thread
// removes the one-shots that fired, and neither may lose the other's entry.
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
inline constexpr int MAX_LOCK_SECONDS = 300;
inline constexpr int MAX_EVERY_MINUTES = 480;

// Copies of the saved entries; items that are not records are dropped;
// empty on any failure.
std::vector<json> load(const ConfigManager& config);

// Whether the application (process name) and window title satisfy the entry:
// one of its "|"-separated keywords, lower-cased, is in the lower-cased
// application (match_type "app"), title ("title") or either (anything else).
// An empty match never matches.
bool matches(const json& entry, std::string_view app, std::string_view title);

// A saved entry's interval (minutes, 0..480) and card lock (seconds,
// 0..300), read as whole numbers; 0 when unreadable.
long long every_of(const json& entry);
long long lock_of(const json& entry);

// "notification" or "nudge" for a display word (trimmed, lower case, spaces
// as underscores), nothing for any other value.
std::optional<std::string> show_as_value(const json& value);
// What an old `style` word showed: full, warn, overlay and fullscreen showed
// the full card ("nudge"); anything else the small one ("notification").
std::string show_as_from_legacy_style(const json& value);
// The old `style` word kept beside show_as for older readers: "warn" for a
// nudge, "nudge" for a notification.
std::string legacy_style_for(std::string_view show_as);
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

// Carries the older `style` words into show_as on the raw file as loaded
// (each entry without a known show_as, and the person's default); a value
// already in the new field is never touched.  Answers whether it changed
// anything; running it again changes nothing.
// The program hands it to its configuration (a ConfigDataMigration).
bool migrate_config_data(json& data);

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

// What arming one takes.  `show_as` and `style` may be left empty: the
// display is then worked out as for a companion change (show_as_for_change).
struct NewTrigger {
    json match;  // the watched words, "|" between several
    std::string message;
    bool once = true;
    std::string match_type = "any";
    std::string style;
    std::string show_as;
    std::string when = "enter";
    json lock = 0;
    std::string mode = "keyword";
    std::string description;
    json every = 0;
    // Armed by a developer button: the entry carries SAMPLE_MARK, so
    // clear_samples can take it out and leave the person's own.
    bool sample = false;
};
inline constexpr const char* SAMPLE_MARK = "dev_sample";
// Appends the trigger to settings.triggered_nudges (saved at once) and
// answers the record, its id 8 hexadecimal digits.  lock is held to
// 0..300 s and every to 0..480 min; "pin" fires on "leave"; an
// every-n-minutes one repeats.  A failed save still answers the record.
json add(ConfigManager& config, const NewTrigger& t);
// Removes the entry with that id; true when one went (and was saved).
bool remove(ConfigManager& config, const std::string& id);
// Removes every trigger; answers how many went.
int clear(ConfigManager& config);
// The entries a developer button armed, and removing only those (in one
// write); answers how many went.
int count_samples(const ConfigManager& config);
int clear_samples(ConfigManager& config);

}  // namespace orvane::triggered_nudges
