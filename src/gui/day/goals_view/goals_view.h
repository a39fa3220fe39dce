// The Roadmap page: the goal tree (a year down to a day) as indented cards
// whose progress rolls up from their steps, with the actions to add, shape,
// break down, edit, finish, reopen and delete goals and to send a step to
// today's list; the add-goal and breakdown dialogs; and the once-a-day
// picker of open steps for today.
//
// The page redraws only on rebuild(): after its own actions, and when the
// window's goal links changed a goal.  Breakdowns run on workers held by
// the day form's live set; one goal is broken down at a time, an answer for
// a goal deleted meanwhile or for a page that is gone is dropped.  Titles
// are shown as plain text everywhere.
#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"
#include "data/goal_store.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane::ai {
class GoalEngine;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::goals_view {

struct CardMeasures;

inline constexpr char kPageTitle[] = "Roadmap";
inline constexpr char kPageLead[] =
    "Break the big thing into little ones.  Finish the little ones and the big one fills in by itself.";
inline constexpr char kMakeRoadmap[] = "Make a roadmap";
inline constexpr char kPlusTip[] = "Tell Orvane a goal and it builds the whole roadmap (or add a single goal)";
inline constexpr char kEmptyTitle[] = "No big goals yet";
inline constexpr char kEmptyBody[] =
    "Add a year, a project, a dream, and Orvane will break it into steps you can actually start.";
inline constexpr char kNotAvailable[] = "Roadmap isn't available right now.";
inline constexpr char kAlreadyBreaking[] = "Already breaking that goal down, one sec\u2026";
inline constexpr char kNoStepsOnline[] =
    "Couldn't generate steps right now.  Check you're online and signed in, or add sub-goals by hand with \uff0b.";
inline constexpr char kNoStepsLocalTail[] = "You can still add sub-goals by hand with \uff0b.";
inline constexpr char kNameItFirst[] = "Give your goal a name first\u2026";
inline constexpr char kRoughGoalFirst[] = "Type a rough goal first\u2026";
inline constexpr char kOneStepAtLeast[] = "Type at least one step (one per line) to use your own.";
inline constexpr int kIndentPx = 22;

// What the page, its dialogs and the picker reach outside themselves.
struct RoadmapParts {
    GoalStore* store = nullptr;
    // The engine now (null: none, so no Auto-generate and no shaping).
    std::function<std::shared_ptr<ai::GoalEngine>()> ai;
    // Puts a step on today's list; empty: no "→ Today".
    std::function<void(const QString& title, const QString& goal_id)> send_to_today;
    // After a goal changed here (done, reopened, deleted).
    std::function<void()> goal_changed;
    // The context read at the click: the profile and today's mission as
    // records, the active memories.
    std::function<json()> profile;
    std::function<json()> today_mission;
    std::function<std::vector<std::string>()> memories;
    std::function<std::string()> situation;

    template <class Census>
    void describe(Census& c) const {
        c.required("ai", ai);
        c.required("send_to_today", send_to_today);
        c.required("goal_changed", goal_changed);
        c.required("profile", profile);
        c.required("today_mission", today_mission);
        c.required("memories", memories);
        c.required("situation", situation);
    }
};

// The add-goal dialog: adds a goal, or edits `goal` when one is given.
class AddGoalDialog : public QDialog {
    Q_OBJECT
public:
    struct Result {
        QString title;
        std::string horizon;
        QString custom_label;
        std::string target_date;  // YYYY-MM-DD or empty
    };
    // The shaping chat runs through `ui`.
    AddGoalDialog(controls::UiPorts& ui, const RoadmapParts& parts, const Goal* goal = nullptr,
                  QWidget* parent = nullptr);

    std::optional<Result> result_data() const { return result_; }
    // The shaping chat already wrote the goals.
    bool shaped() const { return shaped_; }

    void try_accept();
    void help_me_shape();

    QLineEdit* title_field() const { return title_; }
    QComboBox* timeframe() const { return timeframe_; }
    QLineEdit* custom_field() const { return custom_; }
    QCheckBox* date_box() const { return date_box_; }
    QDateEdit* date_field() const { return date_; }
    QPushButton* shape_button() const { return shape_btn_; }
    QPushButton* ok_button() const { return ok_btn_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync_visibility();
    std::string chosen_horizon() const;

    controls::UiPorts& ui_;
    RoadmapParts parts_;
    std::shared_ptr<ai::GoalEngine> ai_;
    std::optional<Result> result_;
    bool shaped_ = false;
    QLineEdit* title_ = nullptr;
    QLabel* timeframe_label_ = nullptr;
    QComboBox* timeframe_ = nullptr;
    QLineEdit* custom_ = nullptr;
    QCheckBox* date_box_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPushButton* shape_btn_ = nullptr;
    QPushButton* ok_btn_ = nullptr;
};

// "Break it down": the person's own steps, or a steer for Auto-generate.
class BreakdownDialog : public QDialog {
    Q_OBJECT
public:
    BreakdownDialog(const Goal& goal, const std::string& finer, bool has_ai, QWidget* parent = nullptr);

    QString mode() const { return mode_; }  // "auto", "manual" or empty
    QString steer() const { return steer_; }
    QStringList steps() const { return steps_; }

    void use_my_steps();
    void auto_generate();

    QPlainTextEdit* box() const { return box_; }
    QPushButton* auto_button() const { return auto_btn_; }

private:
    QString mode_, steer_;
    QStringList steps_;
    QPlainTextEdit* box_ = nullptr;
    QPushButton* auto_btn_ = nullptr;
};

// "Today from your roadmap": a check box per offered step.
class RoadmapTaskPicker : public QDialog {
    Q_OBJECT
public:
    RoadmapTaskPicker(const GoalStore& store, const std::optional<DailyMission>& today, QWidget* parent = nullptr);

    bool has_tasks() const { return !boxes_.empty(); }
    // (title, goal id) of every ticked step, in list order; after accept.
    const std::vector<std::pair<QString, QString>>& selected() const { return selected_; }
    const std::vector<std::pair<QCheckBox*, Goal>>& boxes() const { return boxes_; }

    void accept() override;

private:
    std::vector<std::pair<QCheckBox*, Goal>> boxes_;
    std::vector<std::pair<QString, QString>> selected_;
};

class GoalsView : public QWidget {
    Q_OBJECT
public:
    // Its dialogs, boxes and toasts go through `ui` (the window's).
    GoalsView(controls::UiPorts& ui, RoadmapParts parts, QWidget* parent = nullptr);
    ~GoalsView() override;

    // Draws the whole tree again from the goal store.
    void rebuild();

    // The actions (the card buttons and menu call these).
    void add_goal();
    void edit_goal(const std::string& id);
    void add_sub_goal(const std::string& id);
    void break_down(const std::string& id);
    void send_to_today(const std::string& id);
    void mark_done(const std::string& id);
    void reopen(const std::string& id);
    void delete_goal(const std::string& id);

    // For tests and the screenshot program.
    QWidget* tree() const { return tree_; }
    // The card of a goal in the current tree (null when none).
    QWidget* card_for(const std::string& id) const;
    // The texts of a card's buttons, in order.
    QStringList buttons_of(const std::string& id) const;
    QStringList menu_of(const std::string& id) const;
    bool breaking(const std::string& id) const { return pending_.count(id) > 0; }
    RoadmapParts& parts() { return parts_; }
    controls::UiPorts& ui() { return ui_; }

private:
    QWidget* make_card(const Goal& goal, int depth, bool has_children, bool complete, double progress);
    void add_children(const std::string& parent, const std::vector<std::string>& titles, const std::string& horizon);
    void on_breakdown(const std::string& id, const json& steps);
    int run(QDialog& dialog);
    std::shared_ptr<ai::GoalEngine> engine() const;

    controls::UiPorts& ui_;
    RoadmapParts parts_;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> tree_;
    std::set<std::string> pending_;
    // What every card of the tree measures with.
    std::shared_ptr<CardMeasures> measures_;
};

// The window's side is older_pages.h.
}  // namespace orvane::gui::goals_view
