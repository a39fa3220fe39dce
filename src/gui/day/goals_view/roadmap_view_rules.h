// The Roadmap page's rules without a widget: which actions a goal's card
// offers, its due text and chip, the questions the actions ask, and the
// steps the once-a-day picker offers for today.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "data/goal_store.h"

namespace orvane {
struct DailyMission;
}

namespace orvane::gui::goals_view {

inline constexpr int kPickerMaxSteps = 20;
inline constexpr int kBreakdownCount = 4;

// What a goal's card (and its right-click menu) offers.
struct CardActions {
    std::optional<std::string> finer;  // the next finer horizon, if any
    bool break_down = false;
    bool to_today = false;
    bool reopen = false;  // else "Mark done"
};
CardActions card_actions(const Goal& goal, bool has_children, bool complete, bool can_send_to_today);

// The horizon a sub-goal takes: the next finer one, else "day".
std::string sub_goal_horizon(const Goal& goal);
// A valid target day, or nothing.
std::optional<QDate> target_day(const std::string& iso);
// "by Jul 21" for a valid target day, else empty.
QString due_text(const std::string& iso);
// The chip of an undated goal: its custom label (for "custom" with one) or
// its timeframe label, upper-cased; empty for a dated goal.
QString chip_text(const Goal& goal);

// "Delete “{first 50}”?", and for a goal with children a blank line and
// "This also deletes its {n} sub-goal(s).".
QString delete_question(const Goal& goal, int children);
// "A {finer}-level step toward “{first 40}”:".
QString sub_goal_question(const Goal& parent);
// "Split into {finer} steps (auto or your own)".
QString break_down_tip(const std::string& finer);
// "Split “{first 60}” into {finer} steps".
QString break_down_heading(const Goal& goal, const std::string& finer);

// The steps offered for today: open goals without children that are not on
// `today` already (by goal id), dated ones first by date, then undated in
// store order, at most kPickerMaxSteps.
std::vector<Goal> picker_steps(const GoalStore& store, const DailyMission* today);
// A picker row: the title ("(untitled)" when empty) and, with a valid
// target day, "    (by Jul 21)".
QString picker_label(const Goal& goal);

}  // namespace orvane::gui::goals_view
