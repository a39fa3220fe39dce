// The main window's side of the work that reaches today's list in bulk:
// the unfinished tasks of earlier days (the Today page's panel and amber
// button, Start your day's panel, add, let go, add all, let go of the
// older ones with undo), the task log window and the one way an earlier
// task reaches today (a new copy, add_copies_to_today), tasks the AI
// engine suggests toward today's goal and the split of one task into
// steps, and Delete all tasks with its undo and redo.
//
// One DayLists lives as a child of the main window (install_day_lists);
// it fills the Today page's actions and the day page's panel hooks.  GUI
// thread only: the AI calls run on workers of the day form's live set and
// their answers come back queued to this object, dropped when it is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/model_setup.h"
#include "core/json.h"
#include "data/day_records.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/window_api/page_host.h"

class QDialog;
class QWidget;

namespace orvane {
class TaskLog;
}
namespace orvane::ai {
class MissionEngine;
}
namespace orvane::monitor {
class WindowMonitor;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::today {
class TodayPage;
}
namespace orvane::gui::unfinished_panel {
class UnfinishedPanel;
}

namespace orvane::gui::day_lists {

// The earlier days.
inline constexpr int kOlderThanDays = 7;
inline constexpr int kAddAllAsksAbove = 5;
inline constexpr std::size_t kCopyTitleCap = 300;
inline constexpr char REVIEW_BUTTON[] = "Review tasks from earlier days (%1)";
inline constexpr char REVIEW_TIP[] =
    "What you left unfinished on earlier days. Bring any onto today's list, or let it go. Nothing moves by itself.";
inline constexpr char ADDED_TO_END[] = "Added to the end of today's list";
inline constexpr char ALREADY_ON_TODAY[] = "That one is already on today's list.";
inline constexpr char LET_GO_DONE[] = "Let go. It stays in the task log as not done.";
inline constexpr char LET_GO_OLD_TITLE[] = "Let go of older tasks";
inline constexpr char ADD_ALL_TITLE[] = "Add all to today";
inline constexpr char ADDED_TO_TODAY[] = "Added to today's list";
// Suggestions and splits.
inline constexpr int kSuggestionTitleCap = 160;
inline constexpr char SUGGEST_TASKS_LABEL[] = "Suggest tasks";
inline constexpr char SUGGEST_TASKS_BUSY[] = "Suggesting\u2026";
inline constexpr char SUGGEST_TASKS_NOTHING[] = "No new tasks came back. Try again, or add your own.";
// No model to suggest with: the sentence every surface says, naming both ways to set one up.
inline constexpr const char* SUGGEST_NO_AI = ai::NO_MODEL_SET_UP;
inline constexpr char SUGGEST_COMING[] = "Coming up with some tasks\u2026";
inline constexpr char SPLIT_TITLE[] = "Break into subtasks";
inline constexpr char SPLIT_ALREADY_DONE[] = "That task's already done.";
inline constexpr char SPLIT_NO_AI[] = "AI isn't available to break this down.";
inline constexpr char SPLIT_WORKING[] = "Breaking that into steps\u2026";
inline constexpr char SPLIT_NOTHING[] = "Couldn't break that one down.  Try rewording the task.";
inline constexpr char SPLIT_USE[] = "Use these steps";
inline constexpr char SPLIT_LABEL[] = "broke a task into steps";
// Delete all.
inline constexpr char DELETE_ALL_TITLE[] = "Delete all tasks";
inline constexpr char NEW_TASKS_TITLE[] = "New tasks";
inline constexpr char WRITE_MYSELF[] = "Write them myself";
inline constexpr char SUGGEST_FOR_ME[] = "Suggest some for me";

// "I added 1 task. Change or remove it if it does not fit." and the plural.
QString suggested_tasks_added(int count);
// "{n} task" with "s" unless n is 1.
QString tasks_count(long long n);

// The dialogs' answers.
enum class DeleteAllChoice { Cancel = 0, NewMission = 1, KeepMission = 2 };
enum class NewTasksChoice { Closed = 0, WriteMyself = 1, SuggestForMe = 2 };

// What the window's lists use beyond the window itself; their dialogs run
// through the window's UI ports.
struct DayListsOptions {
    // The engine for suggestions and splits now (null: none).
    std::function<std::shared_ptr<ai::MissionEngine>()> engine;
    // Where fully local mode is asked about (null: nowhere).
    std::function<std::shared_ptr<monitor::WindowMonitor>()> monitor;
    // The Calendar's repaint after the task log was cleared or restored.
    std::function<void()> refresh_calendar;

    template <class Census>
    void describe(Census& c) const {
        c.required("engine", engine);
        c.required("monitor", monitor);
        c.required("refresh_calendar", refresh_calendar);
    }
};

class DayLists : public QObject {
    Q_OBJECT
public:
    DayLists(dashboard::PageHost& window, today::TodayPage& today, DayListsOptions options = {});
    ~DayLists() override;

    // ------------------------------------------------ earlier days' panel
    // Open exactly when today's list is empty, unless the person chose
    // otherwise today.
    bool unfinished_open_now(const std::vector<Task>& tasks) const;
    // Repaints both panels and the amber button; today's tasks are read
    // from the store when not given.
    void refresh_unfinished_panel(const std::optional<std::vector<Task>>& tasks = std::nullopt);
    void toggle_unfinished_panel(bool open);
    void unfinished_add(const json& entry);
    void unfinished_let_go(const json& entry);
    void unfinished_let_go_old();
    void offer_undo_let_go(const std::vector<std::string>& ids, const QString& message);
    void unfinished_add_all();
    // A fresh panel for Start your day (always open, no toggle).
    QWidget* make_start_panel();
    unfinished_panel::UnfinishedPanel* today_panel() const;
    unfinished_panel::UnfinishedPanel* start_panel() const;

    // ------------------------------------------------ the task log
    void open_task_log();
    void after_task_log_cleared();
    // Today's open titles, trimmed and lower-cased.
    std::set<QString> today_open_titles() const;
    // New copies of earlier entries at the end of today's list, in order;
    // answers the new tasks.
    std::vector<Task> add_copies_to_today(const std::vector<json>& entries);
    bool task_log_add_to_today(const json& entry);

    // ------------------------------------------------ suggestions, splits
    void suggest_tasks_for_today(bool announce = true);
    void apply_suggested_tasks(const json& suggestions);
    void set_suggest_busy(bool busy);
    bool suggest_busy() const;
    bool cloud_off(const QString& title);
    void new_tasks_write_myself();
    void break_task_into_subtasks(int index, const std::string& id = {});
    void present_subtask_split(const QString& title, const json& steps, const std::string& id);
    void apply_subtask_split(const std::string& id, const json& steps);

    // ------------------------------------------------ delete all
    void open_delete_all_tasks_dialog();
    void delete_all_tasks_new_mission();
    void delete_all_tasks_keep_mission();
    void delete_all_tasks_show_undo(const DailyMission& snapshot, long long count, DeleteAllChoice choice);
    void undo_delete_all_tasks(const DailyMission& snapshot);
    void redo_delete_all_tasks(DeleteAllChoice choice);
    void offer_new_task_method();

    const DayListsOptions& options() const { return options_; }
    DayListsOptions& options() { return options_; }
    // The person's choice for today's panel: (date, open), or nothing.
    const std::optional<std::pair<std::string, bool>>& unfinished_override() const { return override_; }

private:
    TaskLog* task_log() const;
    std::optional<DailyMission> today() const;
    void refresh_today();
    void toast(const QString& kind, const QString& text, const surfaces::ToastOptions& options = {});
    int run_dialog(QDialog& dialog);
    std::shared_ptr<ai::MissionEngine> engine();
    void after_bring(const std::vector<Task>& tasks);
    void push_entry(const QString& label, std::function<void()> undo, std::function<void()> redo);

    dashboard::HostPtr window_;
    // The window's ports: they outlive it, so a toast can still show over
    // the page.
    controls::UiPorts& ui_;
    QPointer<today::TodayPage> page_;
    DayListsOptions options_;
    QPointer<unfinished_panel::UnfinishedPanel> today_panel_;
    QPointer<unfinished_panel::UnfinishedPanel> start_panel_;
    std::optional<std::pair<std::string, bool>> override_;
    // What the log said last, and of which state of it and which day.
    struct EarlierRead {
        const TaskLog* log = nullptr;
        std::uint64_t changes = 0;
        std::string day;
        std::vector<json> entries;
        int old = 0;
    };
    std::optional<EarlierRead> earlier_;
    // The amber button's count and open state as last drawn.
    std::optional<std::pair<int, bool>> button_drawn_;
};

// Makes the window's DayLists over its Today page and fills the page's
// actions, the earlier-days button and the day page's panel hooks.
DayLists* install_day_lists(dashboard::PageHost& window, today::TodayPage& today, DayListsOptions options = {});
// The window's DayLists, once installed.
DayLists* day_lists_of(dashboard::PageHost& window);

}  // namespace orvane::gui::day_lists
