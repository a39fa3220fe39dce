// The words and undo lists around each companion change: the vocabulary,
// the change list that undoes a change, the one sentence that tells it in
// the applied-changes log and the confirmation toast, the toast texts, the
// quiet-kind words and the two readers of pause lengths.  Pure functions
// over the configuration and the stores they are given; no widgets.
#pragma once

#include <QString>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::companion {

class TaskLogSeam;

// The 56 action words of a change list.
const std::vector<std::string>& ACTIONS();
bool in_vocabulary(std::string_view action);
// The actions that act on the person's behalf: their sentence also goes
// into the confirmation toast (set_reminder brings its own sentence).
const std::set<std::string, std::less<>>& ACTING_ACTIONS();

// An action's words: underscores as blanks, the first letter capital and
// the rest small ("Start away", "Cancel time blocks").
std::string action_words(std::string_view action);

// The undo of a change in two steps.  Before the handler runs, the change
// list that restores what it is about to alter (an earlier setting, limits,
// hours, the tasks a phrase matches now) and whether the thing an add or
// a category change names was already there.  After it ran, the undo is
// settled from what really changed: an add that added nothing, a removal
// that removed nothing and a hold that held nothing have no undo; an added
// task is undone by its new id.
struct UndoPlan {
    json undo = json::array();
    std::optional<bool> was_present;
};
struct UndoSources {
    const ConfigManager* config = nullptr;
    const MissionStore* missions = nullptr;
    TaskLogSeam* task_log = nullptr;
};
// Never throws: a failure gives an empty undo.
UndoPlan invert_ai_change(const UndoSources& from, const json& change);
json settle_undo(const UndoSources& from, const json& change, const UndoPlan& plan);

// The sentence for the applied-changes log ("" means: no log line).
std::string summarize_ai_change(const ConfigManager* config, const json& change);

// "✓ note", or "✓ Done: a; b; c  +2 more"; "" when no note is left.  At
// most 180 characters.
QString confirmation_text(const std::vector<std::string>& notes);
// The one missed sentence, or "3 changes didn't land. " and the first; ""
// when none is left.  At most 220 characters.
QString missed_text(const std::vector<std::string>& missed);

// A kind of pop-up (nudges, reminders, self_care, learning, proactive) for
// the words written, or nothing.
std::optional<std::string> resolve_quiet_category(const json& word);

inline constexpr int kLongestPauseMinutes = 480;
// The minutes of a pause change from minutes, duration_minutes, duration or
// value (the first above 0, at most 480; decimals read: "1.5 hours" is 90);
// 0 when none gives one.
int parse_pause_minutes(const json& change);

struct PauseIntent {
    bool pause = false;
    int minutes = 0;
    std::string reason;  // always empty
};
// A pause a companion reply announces ("I'll pause nudges for 2 hours").
PauseIntent detect_pause_intent_from_reply(std::string_view reply);

}  // namespace orvane::gui::companion
