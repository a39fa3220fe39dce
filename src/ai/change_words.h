// What a companion change does to an app or site rule, as one plain
// sentence.  Every list of changes (the chat's proposal cards, the nudge
// card's chat, the applied-changes log) says a rule change through here, so
// the same change reads the same wherever it is listed.  Applications are
// called by the one display name every screen uses; a website is never said
// to be closed.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::change_words {

// The rule actions that have a sentence.
const std::set<std::string, std::less<>>& RULE_ACTIONS();

// The change's sentence, or "" when it is not one of the rule actions (the
// caller then uses its own words).  The configuration gives the block mode
// for time limits; without one the mode is "warn first".
std::string rule_change(const json& change, const ConfigManager* config = nullptr);

// One application's own time limit: "Arenaclash: a nudge after 15 minutes,
// closed after 40 minutes."; with neither number, back to the default.
std::string threshold_line(const json& app, const json& warn_min, const json& hard_min,
                           const ConfigManager* config = nullptr);

// A number of minutes in words ("1 minute", "25 minutes", rounded half to
// even); "" for anything that is not a number.
std::string minutes_words(const json& minutes);

// The length of a block hold: "the next hour", "the next 2 hours", "the
// next 90 minutes"; 60 minutes when not a number.
std::string hold_span(const json& minutes);

}  // namespace orvane::change_words
