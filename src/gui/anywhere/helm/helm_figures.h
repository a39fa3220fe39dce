// What the Rera shows, worked out without a window: the headline and the
// mission line, the next reminder, the extra counts, the task and goal-step
// rows, the panels' places and the person's stored drags.  Each function
// reads copies the caller took from the stores; none touches a store.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
struct DailyMission;
struct Reminder;
struct Task;
}  // namespace orvane

namespace orvane::gui::helm {

inline constexpr int kHelmMargin = 22;
inline constexpr int kHelmGap = 14;
inline constexpr int kGlanceHeight = 58;
inline constexpr int kMaxTaskRows = 12;
inline constexpr int kMaxGoalSteps = 10;
inline constexpr int kHeadlineChars = 70;
inline constexpr int kMissionChars = 48;
inline constexpr int kTaskChars = 30;
inline constexpr int kGoalChars = 28;
// How much of a dragged panel stays on the screen at every summons.
inline constexpr int kKeepOnScreen = 48;

inline constexpr char kNothingToday[] = "Nothing on today's list yet";
inline constexpr char kNoReminders[] = "No reminders";
inline constexpr char kNoTasks[] = "No tasks yet";
inline constexpr char kNoGoalSteps[] = "No goal steps waiting";
inline constexpr char kUntitled[] = "(untitled)";

// The text when it has at most n characters, else its first n - 1 and "…".
QString cut_text(const QString& text, int n);
// Runs of white space as one space, the ends trimmed.
QString collapse_space(const QString& text);

struct Glance {
    QString headline;       // cut to 70 characters
    QString headline_tip;   // the whole headline
    QString mission_line;   // "Mission: …" cut to 48; empty: hidden
    QString mission_tip;
};
// The glance bar's headline for today's day (nothing: no day today).
Glance glance_of(const std::optional<DailyMission>& day);

// "Next reminder in 12m", "Next reminder at 3:05 PM" or "No reminders":
// the earliest pending reminder still ahead of `now`.
QString reminder_line(const std::vector<Reminder>& reminders, double now);

// "2 notes  ·  1 card due" from a situation snapshot; empty when both are 0.
QString extra_counts(const json& snapshot);

// "37m focused".
QString focus_text(double minutes);

// A task counts as done only when its status is "completed" (any case).
bool task_done(const Task& task);
// "  ✓   title" or "  ○   title", the title cut to 30 characters.
QString task_row_text(const Task& task);
// "3/5": done over all.
QString task_figure(const std::vector<Task>& tasks);

struct GoalStep {
    std::string id;
    std::string title;
};
// The goals waiting to become today's steps: not completed, without child
// goals, not already on the day (by goal id); those with a target date
// first by that date, the rest after, each group in the store's order; at
// most 10.
std::vector<GoalStep> goal_steps(const std::vector<json>& goals, const DailyMission* today);
// "  ＋   title", cut to 28 characters.
QString goal_row_text(const GoalStep& step);

// What Enter copies of a compute answer: what follows its last "=",
// trimmed, or the whole answer when it has none.
QString compute_copy_value(const QString& answer);

// The panels' base places in a window of `window` size.
struct HelmLayout {
    QRect top, rail, input, tasks;
};
HelmLayout helm_layout(QSize window, QSize rail_hint, int input_height_hint);

// The stored drags ("helm_offsets"): name -> [dx, dy]; entries that are not
// two whole numbers are skipped, anything unreadable gives an empty map.
using Offsets = std::map<std::string, QPoint>;
Offsets offsets_from_json(const json& value);
json offsets_to_json(const Offsets& offsets);

// The offset a panel at `base` with `offset` is shown at, moved only as far
// as needed for 48 px of it (or all of it, when smaller) to stay inside
// `area`.
QPoint clamp_offset(const QRect& base, QPoint offset, const QRect& area, int keep = kKeepOnScreen);

}  // namespace orvane::gui::helm
