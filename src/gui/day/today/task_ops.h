// Every change the Today page makes to today's task list: adding typed
// tasks, making one the task in hand, completing (and what follows the
// last one), deleting with undo, the Edit task dialog with undo, moving
// and drag-reordering, and appending or removing several tasks at once.
//
// Each operation reads today's record when it runs and changes it through
// the store's update (one read-modify-write under its lock), so nothing
// another thread changed meanwhile is written over.  The store settles the
// task in hand at every save and signals the page, which repaints; the
// operation asks for one more repaint after its change.
//
// A row's action carries the task's id beside its index: when the list
// changed under an open menu, the id's current place is used, or nothing
// happens when the task is gone.  Undo entries name tasks by id too, and
// an edit's undo puts back only the fields the edit wrote.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/day_records.h"
#include "gui/day/today/today_window.h"

namespace orvane::gui::today {

class TodayPage;

inline constexpr char ADDED_PREFIX[] = "Added: ";
inline constexpr char COULDNT_ADD_THAT[] = "Couldn't add that";
inline constexpr char COULDNT_ADD_THOSE[] = "Couldn't add those to today's list.";
inline constexpr char ADDED_ONE[] = "Added 1 task to today's list \u2713";
inline constexpr char ADDED_MANY[] = "Added %1 tasks to today's list \u2713";
inline constexpr char IN_HAND_NOW[] = "In hand now: ";
inline constexpr char NEXT_SEPARATOR[] = "   \u00b7   Next: ";
inline constexpr char REMOVED_LABEL[] = "removed a task";
inline constexpr char REMOVED_TOAST[] = "Task removed \u00b7 Ctrl+Z to undo";
inline constexpr char EDITED_LABEL[] = "edited a task";
inline constexpr char EDITED_TOAST[] = "Task updated \u00b7 Ctrl+Z to undo";
inline constexpr char TASK_GONE[] = "That task is no longer on today's list.";
inline constexpr char QUICK_ADD_FAILED[] = "Quick add task failed: %s";
inline constexpr char USAGE_TASK_COMPLETED[] = "task_completed";
inline constexpr int kPostMissionDelayMs = 2200;
inline constexpr int kActionItemLines = 15;
inline constexpr int kActionItemCap = 160;
inline constexpr int kAnywhereEcho = 34;
inline constexpr int kInHandEcho = 48;
inline constexpr int kDoneEcho = 40;

// The first n characters (code points, a surrogate pair is never split).
QString cut_code_points(const QString& text, int n);
// The same, ending with "…" when something was cut: a toast that echoes a
// title shows it was shortened.
QString clip_code_points(const QString& text, int n);

// The fields an edit wrote, as they stood (for its undo and redo).
struct EditedFields {
    std::string title;
    long long estimated_minutes = 0;
    std::string priority;
    std::string description;
    std::string recurring;
};

class TaskOps : public QObject {
    Q_OBJECT
public:
    explicit TaskOps(TodayPage& page);

    // Adding.
    bool add_today_task(const QString& text);
    void quick_add_task();
    std::pair<bool, QString> add_from_anywhere(const QString& text);
    std::pair<int, QString> add_action_items(const QStringList& lines);

    // One task; `id` (when given) is the task the row was drawn for.
    void start_task_by_index(int index, const std::string& id = {});
    void complete_now_task();
    void complete_task_by_index(int index, const std::string& id = {});
    void remove_task_by_index(int index, const std::string& id = {});
    void remove_task_by_id(const std::string& id);
    void restore_task(const Task& task, int index);
    void edit_task_by_index(int index, const std::string& id = {});
    // Puts these fields back on the task of that id; nothing when it is gone.
    void restore_task_fields(const std::string& id, const EditedFields& fields);
    void move_task(int index, int step, const std::string& id = {});
    void reorder_task(int source, int destination, const std::string& id = {});

    // Several at once.
    std::vector<std::string> append_today_tasks(std::vector<Task> tasks, bool skip_titles = false);
    int remove_today_tasks(const std::vector<std::string>& ids);

    // The position of the task a row meant: the index while it still holds
    // that id (or no id was given), else the id's current place, else -1.
    static int resolve(const std::vector<Task>& tasks, int index, const std::string& id);

private:
    void repaint();
    void toast(const QString& kind, const QString& text);
    std::optional<DailyMission> today() const;

    TodayPage& page_;
};

}  // namespace orvane::gui::today
