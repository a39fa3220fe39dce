// The words the Settings page and the Apps & Sites page share about the
// settings both talk about: labels, places and the pointer sentences that
// say, on one page, where the other half of a decision lives.  The finder of
// settings that disagree names its settings with the same labels and
// places, so a note, a button and a pointer read the same everywhere.
//
// Each sentence is written here once; the pages and the finder take it from
// here rather than writing their own copy.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::rule_words {

// ------------------------------------------------------------------ labels

inline constexpr char SETTINGS_PLACE[] = "Settings, Nudges and blocking";
inline constexpr char RULES_PLACE[] = "Apps & Sites";
inline constexpr char BLOCK_CARD_PLACE[] = "When something hits a block";
inline constexpr char RULES_TAB[] = "Block and limit";
inline constexpr char LIMITED_APPS[] = "Limited Apps";
inline constexpr char LIMITED_WEBSITES[] = "Limited Websites";
inline constexpr char FULLSCREEN_CARD[] = "Only nudge when fullscreen";
inline constexpr char TIME_LIMIT_BUTTON[] = "Time limit\u2026";
inline constexpr char LIMIT_HOURS_BUTTON[] = "Limit hours\u2026";
inline constexpr char BLOCK_HOURS_BUTTON[] = "Block hours\u2026";
inline constexpr char TIME_LIMIT_LABEL[] = "Time limit";
inline constexpr char LIMIT_HOURS_LABEL[] = "Limit hours";
inline constexpr char BLOCK_HOURS_LABEL[] = "Block hours";
inline constexpr char WARN_AFTER[] = "Warn me after";
inline constexpr char CLOSE_AFTER[] = "Close it after";
inline constexpr char GAME_PAUSE_NUDGES[] = "Wait for a pause in a game before nudging me";
inline constexpr char GAME_PAUSE_CLOSING[] = "Wait for a pause in a game before closing anything";

// A rule or a setting that fights another one (red), and one that another
// makes pointless (amber): the one pair for "these disagree", on the rules
// page and in the notes beside settings.
inline constexpr char CONFLICT_RED[] = "#FF6B6B";
inline constexpr char CONFLICT_AMBER[] = "#D8B75A";

// "Apps & Sites, When something hits a block" and the like: a place on the
// rules page as a sentence names it.
std::string rules_place(std::string_view where);

// ------------------------------------------------------- pointer sentences

// Under the warn and close boxes in Settings.
inline constexpr char PER_APP_POINTER[] =
    "These two are the default for every limited app. One app can have its own pair instead: pick it on Apps & "
    "Sites, under Limited Apps, and click Time limit. A limit set there always wins over the default. What a close "
    "actually does, and how long the warning before it lasts, is on Apps & Sites too, under \"When something hits "
    "a block\".";
// In the time limit dialog of one app.
inline constexpr char DEFAULT_POINTER[] =
    "This app only, and it beats the default. Leave a box empty and this app uses the default for every app, in "
    "Settings, Nudges and blocking.";
// Under the Limited Apps list.
inline constexpr char MODERATED_TIP[] =
    "Tip: select an app and click Time limit\u2026 to give it its own limit. Anything without one uses the default "
    "for every app, in Settings, Nudges and blocking.";
// On the block behaviour card.
inline constexpr char BLOCK_CARD_POINTER[] =
    "This card is what happens when something hits a block. How long an app gets before that, and how nudges "
    "sound, is in Settings, Nudges and blocking.";
// After the tooltip of the game-pause switch for nudges in Settings.
inline constexpr char GAME_PAUSE_NUDGES_POINTER[] =
    "Closing something has its own version of this on Apps & Sites, under \"When something hits a block\".";
// After the tooltip of the block behaviour card's game-pause option.
inline constexpr char GAME_PAUSE_CLOSING_POINTER[] =
    "Nudges have their own version of this in Settings, Nudges and blocking.";

// ------------------------------------------------------- setting changes

// The four settings both pages name, by their key under settings.
const std::map<std::string, std::string, std::less<>>& SETTING_LABELS();

// A setting change in the shared words: "Close it after: 20 min",
// "Wait for a pause in a game before nudging me: on".  A key without a
// shared label gives the empty text, so the caller keeps its own wording.
std::string setting_change_label(std::string_view key, const json& value);

// ------------------------------------------------------------- site notices

inline constexpr int SITE_NOTICE_DEFAULT_MIN = 20;

// Minutes on a limited site before it is mentioned in chat
// (settings.browser_site_notice_minutes): a whole number, never below 0
// (0 switches the mentions off); the default when it cannot be read.
int site_notice_minutes(const ConfigManager& config);
// The caption under Limited Websites for those minutes.
std::string moderated_sites_caption(int minutes);

}  // namespace orvane::rule_words
