// The Calendar tab: a day planner, not a general calendar.  A week of seven
// day cards or a month grid of day cells, the strip of what repeats every
// week above them, and under them the panel of the selected day beside the
// goals panel.  A plan a connected app proposes is shown at the top by the
// planning side, which hands the page ready-made widgets (set_review).
//
// The page draws and forwards clicks, nothing more.  Everything it shows
// comes from one summarize_days call per redraw (planning/calendar_days.h);
// every write of a day ahead goes through data/day_plans.h.  Store signals
// only mark the page dirty: one redraw follows per turn of the event loop,
// none while the tab is hidden, one when it is shown again.  The page never
// makes a clock engine; it reads the window's through a getter.
//
// GUI thread only.  Store signals from the sync thread arrive queued; the
// page holds no lock and writes no file of its own.
#pragma once

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTimeEdit>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/calendar_clock/calendar_view/goal_fields.h"
#include "planning/calendar_days.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;

namespace orvane {
class ClockEngine;
class ConfigManager;
class GoalStore;
class MissionStore;
class ReminderStore;
class RhythmStore;
struct Goal;
struct RhythmReport;
namespace monitor {
class WindowMonitor;
}
}  // namespace orvane

namespace orvane::gui::controls {
class ResponsiveRow;
}

namespace orvane::gui::calendar_view {

class ClickFrame;

// What the page is built over.  The four stores and the configuration may
// each be missing (that part of the page stays empty); every callback is
// optional, and a control whose callback is missing is hidden or does
// nothing.
struct CalendarOptions {
    MissionStore* mission_store = nullptr;
    GoalStore* goal_store = nullptr;
    ConfigManager* config = nullptr;
    RhythmStore* rhythm_store = nullptr;
    ReminderStore* reminder_store = nullptr;
    // The program's one alarm clock, or null while there is none.
    std::function<ClockEngine*()> clock_engine;
    // What the monitor tells of the blocks it runs; null without a monitor.
    std::function<std::shared_ptr<monitor::WindowMonitor>()> monitor_getter;
    std::function<void()> on_open_today;
    // "schedule" or "rule".
    std::function<void(const QString& kind)> on_open_rules;
    // "alarms" or "reminders".
    std::function<void(const QString& page)> on_open_clock;
    std::function<void()> on_goal_changed;
    // (label, undo, redo, toast): the window's undo entry.
    std::function<void(const QString& label, std::function<void()> undo, std::function<void()> redo,
                       const QString& toast)>
        push_undo;
    // Adds a task to today's list the way the Today page does; true when added.
    std::function<bool(const QString& title)> on_add_today_task;
    // Starts the day's planned blocks on the monitor; answers how many started.
    std::function<int(const QString& day)> on_start_blocks;
    std::function<QString()> goal_draft_state;
    std::function<void()> on_draft_goals;
    // "connect", "connected", "off"; anything else hides the Claude button.
    std::function<QString()> claude_state;
    std::function<void()> on_connect_claude;
    std::function<void()> on_open_agent_access;

    template <class Census>
    void describe(Census& c) const {
        c.required("mission_store", mission_store);
        c.required("goal_store", goal_store);
        c.required("config", config);
        c.required("rhythm_store", rhythm_store);
        c.required("reminder_store", reminder_store);
        c.required("clock_engine", clock_engine);
        c.required("monitor_getter", monitor_getter);
        c.required("on_open_today", on_open_today);
        c.required("on_open_rules", on_open_rules);
        c.required("on_open_clock", on_open_clock);
        c.required("on_goal_changed", on_goal_changed);
        c.required("push_undo", push_undo);
        c.required("on_add_today_task", on_add_today_task);
        c.required("on_start_blocks", on_start_blocks);
        c.required("goal_draft_state", goal_draft_state);
        c.required("on_draft_goals", on_draft_goals);
        c.required("claude_state", claude_state);
        c.required("on_connect_claude", on_connect_claude);
        c.required("on_open_agent_access", on_open_agent_access);
    }
};

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPage(CalendarOptions options, QWidget* parent = nullptr);
    ~CalendarPage() override;

    // The planned-blocks start, made after the page by the window's day side.

    // --- Navigation
    // "week" or "month"; another word, or the mode already on, only sets
    // the toggles.  A new mode shows the selected day.
    void set_mode(const QString& mode);
    void select(const QDate& day);
    void select(const QString& iso_day);
    // Previous (-1) and Next (+1): a week, or to the first of a month.
    void step(int delta);
    // This week / This month: today on show and selected.
    void go_today();
    // Selects tomorrow and puts the cursor in its mission line.
    void plan_tomorrow();
    // The planning side's widgets at the top of the page (none hides the area).
    void set_review(const std::vector<QWidget*>& widgets);
    void scroll_to_top();

    // --- Redraw
    // Marks the shown content stale; while the page is on screen a redraw
    // follows on the next turn of the event loop (one, however many came).
    void mark_dirty();
    // Redraws everything at once, shown or not.
    void refresh();
    void refresh_claude_button();

    // --- What is on show
    const QString& mode() const { return mode_; }
    const QDate& anchor() const { return anchor_; }
    const QDate& selected() const { return selected_; }
    std::vector<QDate> visible_days() const;
    const std::vector<planning::DaySummary>& summaries() const { return summaries_; }
    std::vector<planning::DaySummary> summarize(const std::vector<QDate>& days);
    std::vector<planning::DayItem> weekly();
    bool dirty() const { return dirty_; }
    int redraws() const { return redraws_; }

    // --- Accessors the panels share
    ClockEngine* engine();
    json alarms();
    std::shared_ptr<monitor::WindowMonitor> monitor() const;
    QDate today() const;
    // The clock's time of day on the page's today.
    QDateTime now() const;

    // --- Widgets, for the window, the tests and the screenshots
    QScrollArea* scroll_area() const { return scroll_; }
    QLabel* range_label() const { return range_; }
    QPushButton* today_button() const { return today_btn_; }
    QPushButton* previous_button() const { return prev_btn_; }
    QPushButton* next_button() const { return next_btn_; }
    QPushButton* week_button() const { return week_btn_; }
    QPushButton* month_button() const { return month_btn_; }
    QPushButton* plan_tomorrow_button() const { return plan_btn_; }
    QPushButton* claude_button() const { return claude_btn_; }
    QWidget* weekly_strip() const { return weekly_; }
    QWidget* review_area() const { return review_; }
    QWidget* day_panel() const { return day_card_; }
    QWidget* goals_panel() const { return goals_card_; }
    controls::ResponsiveRow* panels_row() const { return panels_; }
    // The day card or month cell of a date on show, else null.
    QWidget* day_widget(const QDate& day) const;
    QLineEdit* mission_edit() const { return mission_edit_; }
    QLineEdit* task_field() const { return task_field_; }
    QLineEdit* today_task_field() const { return today_field_; }
    QLineEdit* rename_field() const { return rename_field_; }
    const QString& panel_day() const { return panel_day_; }

    // --- The day panel's operations (its buttons call these)
    void commit_mission_edit();
    void add_task(const QString& day);
    void remove_task(const QString& day, const std::string& task_id);
    void open_rename(const QString& day, const std::string& task_id);
    void save_rename(const QString& day, const std::string& task_id);
    void close_rename();
    void clear_day(const QString& day);
    void add_today_task();
    void open_today();

    // --- THROUGH THE DAY: reminders and one-time alarms on a day.  kind is
    // "reminder" or "alarm"; an empty item id is a new item.
    // Opens the form (or closes it when it is the one open).
    void open_timed_form(const QString& day, const QString& kind, const QString& item_id);
    // Cancel: the form's half-typed words are forgotten.
    void close_timed_form();
    void save_timed(const QString& day, const QString& kind, const QString& item_id);
    void remove_timed(const QString& kind, const QString& item_id);
    // The time a new item's form starts on: the next whole hour today
    // (23:59 from 23:00 on), 9:00 on any other day.
    QTime default_time(const QString& day) const;

    // --- TIME BLOCKS
    void add_block(const QString& day);
    void remove_block(const QString& day, int index);
    void start_blocks(const QString& day);
    void open_start_form(const QString& day);
    void close_start_form();
    void save_start(const QString& day);
    void clear_start(const QString& day);
    // "Running now: block 2 of 3, Write, 12 min left." from the monitor.
    QString running_text() const;

    // --- The goals panel
    struct GoalRow {
        std::string id;
        std::string title;
        std::string target_date;
        std::string notes;
        std::string horizon;
        bool has_parent = false;
        int depth = 0;
        bool done = false;
        int steps = 0;
        int steps_done = 0;
    };
    // Open goals before done ones, dated (soonest first) before undated,
    // each followed by its steps, depth first.
    std::vector<GoalRow> goal_rows() const;
    void add_goal();
    void put_step(const std::string& goal_id);
    void save_goal(const std::string& goal_id);
    // Mark done completes the goal and every step under it; Reopen opens the
    // goal and the steps under it that are done.
    void set_goal_done(const std::string& goal_id, bool done);
    void delete_goal(const std::string& goal_id);
    // kind "step" or "edit"; the same form again closes it.
    void open_goal_form(const std::string& goal_id, const QString& kind);
    void draft_goals();

    // Panels rebuilt alone (the page's redraw does both).
    void fill_day_panel(const planning::DaySummary& day);
    void fill_goals_panel();
    // The goal rows are built a batch at a time: the first ones at a
    // redraw, more as the page scrolls near the last one built.
    static constexpr int GOAL_ROWS_AT_ONCE = 40;
    // The same for the day panel's tasks.
    static constexpr int DAY_TASKS_AT_ONCE = 40;
    int day_tasks_built() const { return static_cast<int>(day_tasks_built_); }
    int goal_rows_built() const { return static_cast<int>(goal_rows_built_.size()); }
    int goal_rows_listed() const { return static_cast<int>(goal_rows_all_.size()); }

    // --- The sections' state and fields, for the tests and the screenshots
    struct TimedForm {
        QString day;
        QString kind;
        QString item_id;
        bool operator==(const TimedForm&) const = default;
    };
    const std::optional<TimedForm>& timed_form() const { return timed_form_; }
    const QString& form_error() const { return form_error_; }
    const QString& start_form() const { return start_form_; }
    const QString& start_error() const { return start_error_; }
    const QString& blocks_error() const { return blocks_error_; }
    const std::optional<std::pair<std::string, QString>>& goal_form() const { return goal_form_; }
    QLineEdit* timed_text_field() const { return timed_text_; }
    QTimeEdit* timed_time_field() const { return timed_time_; }
    QComboBox* timed_repeat_field() const { return timed_repeat_; }
    QLineEdit* block_label_field() const { return block_label_; }
    QSpinBox* block_minutes_field() const { return block_minutes_; }
    QTimeEdit* start_time_field() const { return start_time_; }
    QLineEdit* goal_add_field() const { return goal_add_; }
    DateField* goal_add_date() const { return goal_add_date_; }
    QLineEdit* goal_form_text() const { return goal_text_; }
    DateField* goal_form_date() const { return goal_date_; }
    GrowingNotes* goal_form_notes() const { return goal_notes_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void connect_stores();
    void schedule();
    void deferred_refresh();
    void nav_to(const QDate& anchor);
    void sync_toggles();
    void apply_floor();
    std::optional<RhythmReport> rhythm_report() const;

    void fill_weekly(const std::vector<QDate>& days);
    void fill_grid(const std::vector<QDate>& days);
    // Everything the day panel is drawn from.  A redraw whose panel would
    // come out the same keeps the one on screen, with what is typed in it.
    struct PanelInputs {
        planning::DaySummary day;
        std::optional<TimedForm> timed_form;
        std::optional<std::pair<QString, std::string>> task_rename;
        QString form_error, start_form, start_error, blocks_error;
        bool has_engine = false;
        std::string today;
        int minute_of_today = -1;  // today's panel says what has begun
        QString running;           // the line of blocks running today
        bool operator==(const PanelInputs&) const = default;
    };
    PanelInputs panel_inputs(const planning::DaySummary& day);
    QWidget* week_card(const planning::DaySummary& day);
    // What a month cell shows, worked out apart from building it, so a
    // redraw keeps the cells that would show the same.
    struct MonthCellLook {
        QString date;
        QString edge, fill, heading;
        QString number;
        const char* number_tone = nullptr;
        QString mission;
        const char* mission_tone = nullptr;
        QString count;
        QString goal;
        const char* goal_tone = nullptr;
        QString timed;
        const char* timed_tone = nullptr;
        QString once;
        QString key() const;
    };
    MonthCellLook month_cell_look(const planning::DaySummary& day) const;
    QWidget* month_cell(const MonthCellLook& look);
    bool refill_month_cells();
    // What a week card is drawn from.
    struct WeekCardInputs {
        planning::DaySummary day;
        bool selected = false;
        std::string today;
        bool operator==(const WeekCardInputs&) const = default;
    };
    WeekCardInputs week_card_inputs(const planning::DaySummary& day) const;
    bool refill_week_cards();
    void style_day(QWidget* frame, const planning::DaySummary& day);
    void open_chip(const std::string& kind);

    // The day panel.
    void leave_day(const QDate& day);
    void mission_section(QVBoxLayout* col, const planning::DaySummary& day);
    void future_tasks(QVBoxLayout* col, const planning::DaySummary& day);
    void today_tasks(QVBoxLayout* col, const planning::DaySummary& day);
    void past_tasks(QVBoxLayout* col, const planning::DaySummary& day);
    // A day's task rows come a batch at a time, as the goal rows do: the
    // first ones (at least `at_least`) now, more as the page nears them.
    void start_day_tasks(QVBoxLayout* col, const planning::DaySummary& day, std::size_t at_least = 0);
    void build_day_tasks(std::size_t upto);
    QWidget* day_task_row(std::size_t i);
    void more_day_tasks();
    void goals_due(QVBoxLayout* col, const planning::DaySummary& day);
    void section_timed(QVBoxLayout* col, const planning::DaySummary& day);
    QWidget* timed_row(const planning::DayItem& item, const planning::DaySummary& day);
    QWidget* timed_form_widget(const planning::DaySummary& day, const QString& kind, const planning::DayItem* item);
    void section_blocks(QVBoxLayout* col, const planning::DaySummary& day);
    void start_at_row(QVBoxLayout* col, const planning::DaySummary& day);
    QWidget* start_form_widget(const planning::DaySummary& day);
    QWidget* goal_row(const GoalRow& row);
    void place_goal_rows(const std::vector<GoalRow>& rows);
    void goal_rows_tab_order();
    // After a scroll or a resize: more rows when the last one built is
    // within two screens of the view.
    void check_goal_rows_soon();
    void more_goal_rows();
    QWidget* goal_form_widget(const GoalRow& row, const QString& kind);
    void goal_draft_offer(QVBoxLayout* col);
    void notify_goal();
    void redraw_soon();
    QWidget* held_row(QWidget* content);
    void section(QVBoxLayout* col, const QString& heading);
    void keep(QWidget* field, const QString& key);
    void save_drafts();
    void forget(const QString& prefix);
    void apply_focus();
    std::string today_iso() const;

    CalendarOptions o_;
    QString mode_ = QStringLiteral("week");
    QDate anchor_;
    QDate selected_;
    std::vector<planning::DaySummary> summaries_;
    bool dirty_ = true;
    bool refresh_pending_ = false;
    QString focus_after_;
    int redraws_ = 0;
    QPointer<ClockEngine> engine_seen_;

    // The panel's state.
    QString panel_day_;
    // The day panel's task rows: the day they are of, how many are built
    // and how many a redraw of the same day builds.
    QPointer<QWidget> day_tasks_host_;
    std::vector<planning::DayTask> day_tasks_;
    QString day_tasks_date_;
    char day_tasks_kind_ = 't';  // 'f'uture, 't'oday or 'p'ast
    std::size_t day_tasks_built_ = 0;
    std::size_t day_tasks_wanted_ = DAY_TASKS_AT_ONCE;
    std::map<std::pair<QString, QString>, QVariant> drafts_;
    std::vector<QPointer<QWidget>> kept_;
    QPointer<QLineEdit> mission_edit_;
    std::optional<std::pair<QString, std::string>> task_rename_;
    QPointer<QLineEdit> task_field_;
    QPointer<QLineEdit> today_field_;
    QPointer<QLineEdit> rename_field_;

    // THROUGH THE DAY and TIME BLOCKS.
    std::optional<TimedForm> timed_form_;
    std::optional<PanelInputs> panel_drawn_from_;
    // What the weekly strip shows: its chips and its focus line.
    std::optional<std::pair<std::vector<planning::DayItem>, QString>> weekly_drawn_;
    QString form_error_;
    QString start_form_;  // the day whose start-time form is open, or empty
    QString start_error_;
    QString blocks_error_;  // the page's, shown on today's panel only
    QPointer<QLineEdit> timed_text_;
    QPointer<QTimeEdit> timed_time_;
    QPointer<QComboBox> timed_repeat_;
    QPointer<QLineEdit> block_label_;
    QPointer<QSpinBox> block_minutes_;
    QPointer<QTimeEdit> start_time_;

    // The goals panel: the open form under a goal, (goal id, "step" or "edit").
    std::optional<std::pair<std::string, QString>> goal_form_;
    QPointer<QLineEdit> goal_add_;
    QPointer<DateField> goal_add_date_;
    QPointer<QLineEdit> goal_text_;
    QPointer<DateField> goal_date_;
    QPointer<GrowingNotes> goal_notes_;

    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* range_ = nullptr;
    QPushButton* prev_btn_ = nullptr;
    QPushButton* today_btn_ = nullptr;
    QPushButton* next_btn_ = nullptr;
    QPushButton* week_btn_ = nullptr;
    QPushButton* month_btn_ = nullptr;
    QButtonGroup* seg_ = nullptr;
    QPushButton* plan_btn_ = nullptr;
    QPushButton* claude_btn_ = nullptr;
    QWidget* review_ = nullptr;
    QVBoxLayout* review_col_ = nullptr;
    QWidget* weekly_ = nullptr;
    QVBoxLayout* weekly_col_ = nullptr;
    QWidget* grid_host_ = nullptr;
    QGridLayout* grid_ = nullptr;
    // The month grid's cells with what each shows; empty in the week view.
    std::vector<std::pair<QString, QPointer<QWidget>>> month_cells_;
    controls::ResponsiveRow* panels_ = nullptr;
    QFrame* day_card_ = nullptr;
    QVBoxLayout* day_card_col_ = nullptr;
    // The day panel's content: built anew in a hidden container each redraw
    // and put in place of the last one at once.
    QWidget* day_body_ = nullptr;
    QVBoxLayout* day_col_ = nullptr;
    QVBoxLayout* body_col_ = nullptr;
    QFrame* goals_card_ = nullptr;
    QVBoxLayout* goals_col_ = nullptr;
    // The goal rows live in one host kept across redraws; a row whose goal
    // reads as it did and holds no form is kept, so a redraw for a change
    // elsewhere, or to one goal, does not build and lay out every goal.
    QWidget* goal_rows_host_ = nullptr;
    QStringList goal_rows_keys_;
    std::vector<QPointer<QWidget>> goal_rows_built_;
    // The goal whose row held the open form at the last redraw.
    std::string goal_rows_form_id_;
    // Every row of the last redraw, built or not, and how many a redraw
    // builds (it grows as the page scrolls down to the last one built).
    std::vector<GoalRow> goal_rows_all_;
    int goal_rows_wanted_ = GOAL_ROWS_AT_ONCE;
    bool goal_rows_check_pending_ = false;
    QPointer<QWidget> goal_rows_head_;
    // The panel's head and the words shown when there are no goals.
    QPointer<QWidget> goal_head_;
    std::string goal_head_day_;
    QPointer<QWidget> goal_none_;
    QString goal_none_state_;
    bool goal_rows_stretch_ = false;
    std::map<QString, QPointer<QWidget>> day_widgets_;
    std::vector<QPointer<QWidget>> week_cards_;
    std::vector<WeekCardInputs> week_inputs_;
};

// Takes every item out of a layout: a widget is hidden, detached and
// deleted on the event loop, a nested layout emptied the same way.  So a
// button may redraw the page from its own click.
void clear_layout(QLayout* layout);

// A section's new content is built in a container kept hidden until it is
// complete, then shown once in place of the old one (which goes as in
// clear_layout).  A widget shown inside a visible parent lays out every
// parent above it there and then, so content shown piece by piece would lay
// the whole page out once per piece.
QWidget* hidden_container(QWidget* parent);
void put_in_place(QBoxLayout* holder, QWidget* old, QWidget* fresh);

}  // namespace orvane::gui::calendar_view
