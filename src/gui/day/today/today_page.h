// The Today page: the person's list for the day in their own order, the
// one task in hand, and how the day is going.  It owns no data: one
// repaint, refresh_today(), reads today's record from the mission store
// and hands it to the hero card, the task list and the counters.  The
// store's signals run it, and so does every operation that changes
// today's record.
//
// The repaint's only writes are the three silent self-healing ones at its
// top (complete a finished day, reopen a day with work again, seed the
// day's recurring tasks once a day per run), so it never sets itself off.
// The task rows are rebuilt only when what they show changed; a counter
// change repaints counts, ring and chips only.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/day_records.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/day/today/today_window.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::stat_breakdown {
class StatCardOpener;
class StatDetails;
}
namespace orvane::gui::streak_chip {
class StreakChip;
}

namespace orvane::gui::today {

class ActivityFeed;
class FeedbackNote;
class MissionHeroCard;
class OnYourScreenCard;
class OpenAppsCard;
class TaskOps;
class TimeBlocksCard;

inline constexpr char KICKER_CURRENT[] = "CURRENT TASK";
inline constexpr char KICKER_ALL_DONE[] = "ALL DONE FOR TODAY  \u2713";
inline constexpr char KICKER_WRAPPED[] = "DAY WRAPPED UP";
inline constexpr char KICKER_TODAY[] = "TODAY";
inline constexpr char ALL_DONE_GREEN[] = "#3DDC97";
inline constexpr char WRAPPED_GREY[] = "#9aa3b2";
inline constexpr char HEADLINE_ALL_DONE[] = "Everything on today's list is done.";
inline constexpr char HEADLINE_WRAPPED[] = "You wrapped up today.";
inline constexpr char HEADLINE_EMPTY[] = "What is first today?";
inline constexpr char META_UP_NEXT[] = "Up next: ";
inline constexpr char META_THEN_MORE[] = "   \u00b7   then %1 more";
inline constexpr char META_LAST_ONE[] = "This is the last one on today's list.";
inline constexpr char META_ALL_DONE[] = "Add another task any time and it becomes the one in hand.";
inline constexpr char META_WRAPPED[] = "Anything still open stays on today's list, and the task log shows it as not done.";
inline constexpr char META_EMPTY[] = "Add your tasks below. Orvane helps you with one at a time, in your order.";
inline constexpr char META_EMPTY_EARLIER[] =
    "Add your tasks below, or bring any from earlier days. Orvane helps you with one at a time, in your order.";
inline constexpr char TASKS_TITLE[] = "Tasks  \u00b7  %1 / %2 done";
inline constexpr char ADD_A_MISSION[] = "Add a mission";
inline constexpr char EDIT_MISSION[] = "Edit mission";
inline constexpr char SUGGEST_TASKS_LABEL[] = "Suggest tasks";
inline constexpr char SUGGEST_TASKS_TIP[] =
    "Orvane suggests a few tasks for today's mission and adds them to the end of your list. Nothing already there "
    "changes, and you can undo it.";
inline constexpr char ORDER_HINT[] =
    "Drag the grip to put them in your order. Orvane helps with one at a time, from the top.";
inline constexpr char EMPTY_TITLE[] = "No tasks yet";
inline constexpr char EMPTY_BODY[] =
    "Type the first one in the field above and press Enter. Add the rest, drag them into your order, and we will "
    "take them one at a time.";
inline constexpr char PRIVACY_NOTE[] =
    "Screenshots are analyzed temporarily and not stored on disk. Dictation is transcribed in the cloud by default; "
    "Fully local mode in Settings, Companion keeps it here. Logs and stats stay on your machine.";
inline constexpr int kUnfinishedRightGap = 14;
inline constexpr int kListFloor = 64;
inline constexpr int kListPad = 4;
// The task rows.
inline constexpr char CURRENT_TASK_LABEL[] = "Current task";
inline constexpr char CURRENT_TASK_TIP[] = "The task in hand. Finish it, and the next one takes its place.";
inline constexpr char MARK_DONE_TIP[] = "Mark this task as done";
inline constexpr char START_TIP[] = "Make this the task in hand. It moves to the top of what is left.";
inline constexpr char START_NAME[] = "Start this task now";
inline constexpr char ROW_DONE_TIP[] = "Mark this task as done. The next one becomes the task in hand.";
inline constexpr char TASK_OPTIONS[] = "Task options";
inline constexpr char REPEAT_BLUE[] = "#7FB3FF";
inline constexpr int kRowMinHeight = 44;
// The cards a repaint builds at once; the rest follow a batch a turn.
inline constexpr int kRowsAtOnce = 12;
// Past this many rows, a card is built only as the page scrolls near it.
inline constexpr int kRowsBeforeScroll = 120;
inline constexpr char MENU_START[] = "Start this one now";
inline constexpr char MENU_COMPLETE[] = "\u2713 Complete";
inline constexpr char MENU_SPLIT[] = "Break into subtasks";
inline constexpr char MENU_EDIT[] = "Edit task";
inline constexpr char MENU_UP[] = "Move up";
inline constexpr char MENU_DOWN[] = "Move down";
inline constexpr char MENU_DELETE[] = "Delete task";

// "Repeats daily", "Repeats mon, wed, fri"; empty for a recurrence that
// shows no mark.
QString repeat_tip(const QString& recurring);
// The task list's stylesheet: the list, the row cards in their three looks
// and every control of a row.
QString task_rows_stylesheet();

// What one task row is given.
struct TaskRowSpec {
    int index = 0;
    std::string id;
    QString title;
    long long estimated_minutes = 0;
    QString status;
    int total = 0;
    QString priority;
    QString note;
    QString recurring;
    QString role;  // "now", "next" or ""
};

// What the rows show, compared between repaints: a rebuild happens only
// when it changed.
struct RowsSignature {
    std::vector<TaskRowSpec> rows;
    bool operator==(const RowsSignature& other) const;
};

// What the last repaint decided (for tests and the developer section).
struct TodayView {
    QString kicker;
    QString kicker_color;
    QString headline;
    QString meta;
    long long done = 0;
    long long total = 0;
};

class TodayPage : public QStackedWidget {
    Q_OBJECT
public:
    // The page's dialogs run through `ui`, which outlives the page.
    TodayPage(controls::UiPorts& ui, TodayWindow window, QWidget* parent = nullptr);
    ~TodayPage() override;

    // The one repaint.
    void refresh_today();
    // The refresh button: reads the store's file again, then repaints.
    void refresh_today_full();
    void refresh_today_activity();
    // Keeps the earlier-days button in the Tasks card's heading row.
    void place_unfinished_btn();
    // Puts the earlier days' panel in the Tasks card, between the add
    // field and the task list.
    void set_unfinished_panel(QWidget* panel);
    // Today's (focused, distracted) minutes; nothing without a store.
    std::optional<std::pair<double, double>> today_ring_minutes() const;
    // Puts today's figures for "focused", "distracted" or "nudges" into a
    // breakdown list (the ring's panel and the NUDGES SENT card).
    void fill_stat_details(const QString& key, stat_breakdown::StatDetails& details) const;
    // The feedback note: whether it is hidden for good, and hiding or
    // bringing it back (the flag is written first; safe before the build).
    bool feedback_note_hidden() const;
    void set_feedback_note_hidden(bool hidden);
    void hide_feedback_note() { set_feedback_note_hidden(true); }
    long long self_care_breaks_today() const;
    // The stat card the page's counters use: (card, value label).
    static std::pair<QFrame*, QLabel*> make_stat_card(const QString& label, const QString& value, const QString& accent,
                                                     const QString& tooltip = {});

    TodayWindow& window() { return window_; }
    // The one-shot delays of the page's moments.
    const std::shared_ptr<Delays>& delays() const { return window_.delays; }
    controls::UiPorts& ui() const { return ui_; }
    TodayActions& actions() { return window_.actions; }
    // After handlers were given: shows the controls they serve.
    void controls_follow_actions();

    // Members other areas use.
    MissionHeroCard* mission_hero() const { return hero_; }
    QScrollArea* today_scroll() const { return scroll_; }
    QLineEdit* add_task_input() const { return add_input_; }
    QPushButton* add_task_btn() const { return add_btn_; }
    QPushButton* suggest_tasks_btn() const { return suggest_btn_; }
    task_list::TaskListWidget* tasks_list_widget() const { return list_; }
    TaskOps& ops() const { return *ops_; }
    // The menu of one row (entries by its state); the caller owns it.
    // `id` is the row's task: its actions find the task by it.
    QMenu* build_task_menu(QWidget* parent, int index, int total, bool done, bool in_hand = false,
                           const std::string& id = {});
    // Builds the row's menu and runs it at a screen point; the rows are
    // held meanwhile.
    void open_task_menu(const TaskRowSpec& row, const QPoint& global);

    // Holds the task rows as they are while a menu, a drag or the Edit
    // dialog is open: a rebuild asked for meanwhile runs when the last
    // hold ends.
    class RowHold {
    public:
        explicit RowHold(TodayPage& page);
        ~RowHold();
        RowHold(const RowHold&) = delete;
        RowHold& operator=(const RowHold&) = delete;

    private:
        QPointer<TodayPage> page_;
    };
    bool rows_held() const;
    bool rows_rebuild_pending() const { return rows_pending_; }
    QGroupBox* tasks_box() const { return tasks_box_; }
    QLabel* order_hint() const { return order_hint_; }
    QPushButton* unfinished_btn() const { return unfinished_btn_; }
    QPushButton* task_log_btn() const { return task_log_btn_; }
    QPushButton* delete_all_tasks_btn() const { return delete_all_btn_; }
    QPushButton* now_done_btn() const { return done_btn_; }
    QToolButton* break_btn() const { return break_btn_; }
    QToolButton* mission_kebab() const { return kebab_; }
    QPushButton* refresh_btn() const { return refresh_btn_; }
    QWidget* session_btn() const { return session_btn_; }
    QWidget* mission_tools_shelf() const { return tools_shelf_; }
    QAction* kebab_action_mission() const { return act_mission_; }
    QAction* kebab_action_new_mission() const { return act_new_mission_; }
    QAction* kebab_action_reset() const { return act_reset_; }
    QAction* kebab_action_wrapup() const { return act_wrapup_; }
    QAction* kebab_action_resume() const { return act_resume_; }
    QLabel* card_nudges_value() const { return nudges_value_; }
    QFrame* card_nudges() const { return nudges_card_; }
    stat_breakdown::StatCardOpener* stat_opener() const { return stat_opener_; }
    streak_chip::StreakChip* streak_chip() const { return streak_chip_; }
    ActivityFeed* activity_feed() const { return activity_; }
    FeedbackNote* feedback_note_card() const { return feedback_note_; }
    // The live cards the window's overview tick fills.
    TimeBlocksCard* tb_card() const { return tb_card_; }
    OnYourScreenCard* on_your_screen_card() const { return screen_card_; }
    OpenAppsCard* open_apps_card() const { return apps_card_; }
    QLabel* card_tasks_value() const { return tasks_value_; }
    QWidget* day_page() const { return day_page_; }
    void set_day_page(QWidget* page) { day_page_ = page; }
    bool suggest_busy() const { return suggest_busy_; }
    void set_suggest_busy(bool busy) { suggest_busy_ = busy; }
    const std::optional<std::string>& recurring_seeded_for() const { return recurring_seeded_for_; }
    const TodayView& view() const { return view_; }
    // How often the rows were rebuilt (benchmarks and tests).
    int row_rebuilds() const { return row_rebuilds_; }
    // Drops the rows: the next repaint builds every one anew (benchmarks).
    void drop_rows_for_benchmark();
    // Rows past the first screenful still waiting for their card.
    int rows_to_build() const;
    // Whether the earlier-days panel would be shown (its own part draws it).
    bool suggest_tasks_wanted() const { return suggest_wanted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The day's recurring tasks into today (a record is made when one
    // fires on a day without one); the count added.  A throw leaves the
    // day unseeded, to be tried at the next repaint.
    virtual int seed_recurring(MissionStore& store);
    // Appends one row card for a task to the list.
    virtual void add_task_row(const TaskRowSpec& row);
    // The earlier days' panel and its button (the handler draws them).
    virtual void refresh_unfinished_panel(const std::vector<Task>& tasks);

private:
    void build();
    QWidget* build_tasks_card();
    void build_hero_actions();
    QWidget* build_tools_shelf();
    void run(const PageAction& action);
    void rebuild_rows(const std::vector<TaskRowSpec>& rows);
    // The card for a row, built into the item.
    void place_task_row(QListWidgetItem* item, const TaskRowSpec& row);
    // The item's card takes the row when it has the row's shape.
    bool reuse_task_row(QListWidgetItem* item, const TaskRowSpec& row);
    // The item waits, empty at a row's height, for a later batch.
    void wait_task_row(QListWidgetItem* item);
    void build_waiting_rows();
    // True when the row's place is within two screens below the page's view.
    bool row_near_view(QListWidgetItem* item) const;
    void build_rows_soon();
    void add_empty_state();
    void release_rows();
    void fit_task_list();
    bool has_unfinished_earlier() const;

    controls::UiPorts& ui_;
    TodayWindow window_;
    MissionHeroCard* hero_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLineEdit* add_input_ = nullptr;
    QPushButton* add_btn_ = nullptr;
    QPushButton* suggest_btn_ = nullptr;
    task_list::TaskListWidget* list_ = nullptr;
    TaskOps* ops_ = nullptr;
    int row_holds_ = 0;
    bool rows_pending_ = false;
    bool rows_waiting_ = false;
    int waiting_row_height_ = kRowMinHeight + 14;
    QGroupBox* tasks_box_ = nullptr;
    QLabel* order_hint_ = nullptr;
    QPushButton* unfinished_btn_ = nullptr;
    QPushButton* task_log_btn_ = nullptr;
    QPushButton* delete_all_btn_ = nullptr;
    QPushButton* done_btn_ = nullptr;
    QToolButton* break_btn_ = nullptr;
    QToolButton* kebab_ = nullptr;
    QMenu* kebab_menu_ = nullptr;
    QPushButton* refresh_btn_ = nullptr;
    QPointer<QWidget> session_btn_;
    QWidget* tools_shelf_ = nullptr;
    std::vector<std::pair<QToolButton*, std::vector<std::pair<QAction*, PageAction TodayActions::*>>>> tool_pills_;
    QAction* act_mission_ = nullptr;
    QAction* act_new_mission_ = nullptr;
    QAction* act_reset_ = nullptr;
    QAction* act_wrapup_ = nullptr;
    QAction* act_resume_ = nullptr;
    QLabel* nudges_value_ = nullptr;
    QFrame* nudges_card_ = nullptr;
    stat_breakdown::StatCardOpener* stat_opener_ = nullptr;
    streak_chip::StreakChip* streak_chip_ = nullptr;
    ActivityFeed* activity_ = nullptr;
    FeedbackNote* feedback_note_ = nullptr;
    TimeBlocksCard* tb_card_ = nullptr;
    OnYourScreenCard* screen_card_ = nullptr;
    OpenAppsCard* apps_card_ = nullptr;
    QLabel* tasks_value_ = nullptr;
    QPointer<QWidget> day_page_;
    bool suggest_busy_ = false;
    bool suggest_wanted_ = false;
    std::optional<std::string> recurring_seeded_for_;
    std::optional<RowsSignature> shown_rows_;
    TodayView view_;
    int row_rebuilds_ = 0;
};

}  // namespace orvane::gui::today
