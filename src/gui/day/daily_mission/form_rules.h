// The rules of the Start your day form that need no widget: its states and
// the words that follow them, the footer table, the count line, the energy
// words, the meta line, the plan summary, carried tasks, suggested tasks
// and the distraction rules typed on the form.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "core/json.h"

namespace orvane::gui::daily_mission {

// ------------------------------------------------------------------ texts
inline constexpr char kConfirmAndStart[] = "Confirm & Start";
inline constexpr char kConfirm[] = "Confirm";
inline constexpr char kSaveChanges[] = "Save changes";
inline constexpr char kSuggestForMe[] = "Suggest tasks for me";
inline constexpr char kThinking[] = "Thinking\u2026";
inline constexpr char kSuggestTasks[] = "Suggest tasks";
inline constexpr char kSmallerVersion[] = "Low energy: suggest a smaller version";
inline constexpr char kSmallerVersionTitle[] = "A smaller version";
inline constexpr char kWindowTitle[] = "Today's Mission";
inline constexpr char kEditWindowTitle[] = "Edit Today's Mission";
inline constexpr char kNeedsTask[] =
    "Add at least one task for this mission. With every task on your list done, Orvane treats the day as finished.";
inline constexpr char kNoNewTasks[] = "No new tasks came back. Try again, or add your own.";
inline constexpr char kNoTasksRow[] = "No tasks yet. Add one below, or have some suggested.";
inline constexpr char kNoRulesRow[] = "None set. Orvane watches for general drift.";
inline constexpr char kReadingPromise[] = ".  I read all of it, not just the first sentence.";
inline constexpr char kNoMissionToday[] = "No mission today, just the list.";
inline constexpr char kNoTasksPlanned[] = "No tasks planned yet.";
inline constexpr char kHeadingPlanned[] = "Here's what you planned for today.";
inline constexpr char kHeadingMission[] = "Here's today's mission.";
inline constexpr char kHeadingList[] = "Here's today's list.";

// ------------------------------------------------------------ fixed numbers
inline constexpr int kPlanSummaryRows = 6;
inline constexpr int kNeedsTaskMaxW = 430;
inline constexpr int kSectionGap = 16;
inline constexpr int kMetaGap = 10;
inline constexpr int kWhyMinLines = 2;
inline constexpr int kWhyMaxLines = 6;
inline constexpr int kEnergyFirstMinW = 150;
inline constexpr int kEnergyFirstMaxW = 360;
inline constexpr int kReadingPromiseChars = 200;
inline constexpr int kTaskListFloor = 48;
inline constexpr int kRulesListFloor = 44;
inline constexpr int kSuggestedTitleChars = 160;
inline constexpr int kEnergyWordsMinW = 110;

// ------------------------------------------------------------------ states
enum class FormState { Morning, Next, Later, Edit };

struct FormFlags {
    bool edit = false;  // a non-empty record to edit was given
    bool next_mission = false;
    bool embedded = false;
    bool allow_skip = false;
    bool planned = false;  // a plan was given and the form is not editing
};

// First match wins: edit, next, later (embedded, no skipping, no plan), morning.
FormState form_state_of(const FormFlags& flags);
QString state_name(FormState state);
QString energy_label(FormState state);
QString why_label(FormState state);
// The confirm label as the person reads it (with a plain ampersand).
QString confirm_label(FormState state);
// A label for a button: an ampersand doubled so it shows as a character
// rather than marking a keyboard mnemonic.
QString button_text(const QString& label);
QString window_title_of(FormState state);

// Which footer parts show after a change of step.
struct Footer {
    bool skip = false;
    bool back = false;
    bool create_prompt = false;  // the "Create tasks" prompt and "I'll write them myself"
    QString primary;             // as the person reads it
    bool operator==(const Footer&) const = default;
};
// `step` 0 is the intent step, 1 the review step.
Footer footer_for(int step, const FormFlags& flags, bool parse_running);

// The confirm gate holds in the next state, on the review step, while the
// list is empty.
bool gate_holds(FormState state, int step, bool list_empty);

// ------------------------------------------------------------------- text
// Characters are code points.
int code_points(const QString& text);
QString cut_code_points(const QString& text, int n);
// "{words} word(s), {chars} characters" with the reading promise at 200
// characters or more; empty for an empty (trimmed) text.
QString count_line(const QString& text);

// "Not set yet" for 0 or less or what is not a number, else
// "{v} / 10  ·  {descriptor}".
QString energy_text(const json& value);
// A whole number 0..10; anything unreadable is 0.
int energy_of(const json& value);
// The smaller-version offer shows for energy 1 to 3.
bool smaller_version_offered(int energy);

// "Strictness: …    •    Suggested focus session: … min    •    Tone: …"
QString meta_line(const json& mission);

// The four coaching tones: (label, value).
struct Tone {
    const char* label;
    const char* value;
};
inline constexpr Tone kTones[] = {{"Gentle: encouraging, low-pressure", "gentle"},
                                  {"Direct: clear and matter-of-fact", "direct"},
                                  {"Firm: hold me to it", "firm"},
                                  {"Very strict: no excuses", "very_strict"}};
// The tone index a mission's coaching_preferences selects (0 for anything else).
int tone_index(const json& mission);

// ------------------------------------------------------------------- tasks
// What a task row shows: a mapping's title, anything else as its text.
QString task_row_text(const json& task);
// The working mission written by "I'll write them myself".
json manual_mission(const QString& text);
// Folds the carried tasks in front of the mission's own (those whose id is
// not listed already), in the order they came.
json fold_carried(const json& tasks, const json& carried);
// Whether `task` has an id some task of `tasks` has.
bool id_listed(const json& tasks, const json& task);
// The suggestions that are new, cleaned: whitespace collapsed, titles cut
// to 160 characters, and none whose title key is listed or came before.
json new_suggestions(const json& listed, const json& answer);

// ----------------------------------------------------------- plan summary
struct PlanSummary {
    QString goal;       // the goal line
    bool goal_empty = false;
    QString why;        // empty: hidden
    QStringList tasks;  // "✓  title" or "○  title", at most 6
    QString more;       // "and N more below", "No tasks planned yet." or empty
};
PlanSummary plan_summary(const QString& goal, const QString& why, const json& tasks);

// ------------------------------------------------------ distraction rules
// What was typed, as a rule: {type, pattern, allowed_if_keywords, action}.
json distraction_rule(const QString& text, const QString& action = QStringLiteral("nudge"));
// "{pattern}  ·  {action}" and, with allowed-if words, "  ·  allowed if: a, b".
QString rule_row_text(const json& rule);
// Adds the rule, or when its pattern is listed (any case) changes only that
// rule's action.  Answers the new list.
json add_rule(const json& rules, const json& rule);

}  // namespace orvane::gui::daily_mission
