// The first-run setup's questions as data: the two question screens in
// order and every question's record (prompt, help line, kind of answer,
// choices, starting state and where its answer is stored).  The setup
// wizard builds its screens from these records alone, and readers after
// setup (the goal drafts, the heard-from sender) read stored answers back
// through the same keys, stored values and stanza headings, so those are an
// interface: change them only together with their readers.  No widgets here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::onboarding {

// Kinds of answer, as a question record's `type` carries them.
inline constexpr const char* TYPE_TEXT = "text";
inline constexpr const char* TYPE_LONGTEXT = "longtext";
inline constexpr const char* TYPE_CHIPS = "chips";
inline constexpr const char* TYPE_MULTICHIPS = "multichips";  // no question uses it
inline constexpr const char* TYPE_SCALE = "scale";
inline constexpr const char* TYPE_TIME = "time";  // no question uses it, and it is not drawn
inline constexpr const char* TYPE_DAYS = "days";
inline constexpr const char* TYPE_TIME_RANGE = "time_range";
inline constexpr const char* TYPE_PRIVACY_PICKER = "privacy_picker";

// One choice: the stored value (text, or a JSON boolean for screen
// awareness) and what is shown; a privacy picker's card also has a
// description.
struct Option {
    json value;
    std::string label;
    std::string description;
};

struct Question {
    std::string prompt;
    std::string subtext;      // help line under the prompt; empty: none
    std::string type;         // one of the TYPE_ values
    std::string placeholder;  // text and longtext only; empty: none
    std::vector<Option> options;
    // A scale's starting number, the day numbers ticked at the start, or a
    // privacy picker's starting stored value; null: none.
    json default_value;
    std::optional<int> min, max;             // a scale's bounds
    std::string default_start, default_end;  // a time range's "HH:mm" starts
    // Where the answer goes: {"profile", field}, {"profile_list", field},
    // {"config", section, key}, {"config_range", section, start key, end
    // key} or {"custom_instr", stanza heading}.
    std::vector<std::string> target;
};

struct Screen {
    std::string id;
    std::string title;
    std::string intro;  // may hold one blank line between two paragraphs
    bool is_optional_extras = false;
    std::vector<std::string> questions;  // a key without a record is skipped
};

// The question screens in order, and every question by key.  Read-only;
// made before main() and never changed.
extern const std::vector<Screen> SCREENS;
extern const std::map<std::string, Question, std::less<>> QUESTIONS;

}  // namespace orvane::onboarding
