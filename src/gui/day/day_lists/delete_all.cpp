// Delete all tasks: the question, the two ways on (start the day over, or
// keep the mission and fill the list back in), the toast with Undo and the
// window's undo and redo.
#include <QPointer>
#include <exception>
#include <unordered_set>

#include "core/caught.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "gui/window_api/page_host.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_lists/dialogs.h"
#include "gui/day/day_page/day_pages.h"

namespace orvane::gui::day_lists {

void DayLists::open_delete_all_tasks_dialog() {
    const auto record = today();
    if (!record || record->tasks.empty()) return;
    QPointer<DeleteAllDialog> dialog = new DeleteAllDialog(is_no_goal_day(*record), window_);
    const int code = run_dialog(*dialog);
    delete dialog.data();
    if (code == static_cast<int>(DeleteAllChoice::NewMission))
        delete_all_tasks_new_mission();
    else if (code == static_cast<int>(DeleteAllChoice::KeepMission))
        delete_all_tasks_keep_mission();
}

void DayLists::delete_all_tasks_new_mission() {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    const auto record = today();
    if (!store || !record) return;
    const DailyMission snapshot = *record;
    const long long count = static_cast<long long>(record->tasks.size());
    store->reset_today();
    refresh_today();
    delete_all_tasks_show_undo(snapshot, count, DeleteAllChoice::NewMission);
    try {
        if (day_page::DayPages* pages = day_page::day_pages_of(*window_)) pages->open_daily_mission_prompt();
    } catch (const std::exception&) {
        log_caught("delete all: start your day");
    }
}

void DayLists::delete_all_tasks_keep_mission() {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    const auto record = today();
    if (!store || !record) return;
    const DailyMission snapshot = *record;
    const long long count = static_cast<long long>(record->tasks.size());
    store->update(record->date, [](DailyMission& day) { day.tasks.clear(); });
    refresh_today();
    delete_all_tasks_show_undo(snapshot, count, DeleteAllChoice::KeepMission);
    offer_new_task_method();
}

void DayLists::delete_all_tasks_show_undo(const DailyMission& snapshot, long long count, DeleteAllChoice choice) {
    const QPointer<DayLists> self(this);
    auto undo = [self, snapshot] {
        if (self) self->undo_delete_all_tasks(snapshot);
    };
    auto redo = [self, choice] {
        if (self) self->redo_delete_all_tasks(choice);
    };
    surfaces::ToastOptions with_undo;
    with_undo.action_label = QStringLiteral("Undo");
    with_undo.action_callback = undo;
    toast(QStringLiteral("info"), QStringLiteral("Deleted ") + tasks_count(count), with_undo);
    push_entry(QStringLiteral("deleted ") + tasks_count(count), undo, redo);
    log::infof("delete all: %d task(s)", count);
}

void DayLists::undo_delete_all_tasks(const DailyMission& snapshot) {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    if (!store) return;
    // The whole day as it was, then whatever was added to it since: a new
    // task typed after the delete stays after an undo.
    DailyMission day = snapshot;
    if (const auto now = store->mission_for(snapshot.date)) {
        std::unordered_set<std::string> had;
        for (const Task& t : snapshot.tasks) had.insert(t.id);
        for (const Task& t : now->tasks)
            if (!had.count(t.id)) day.tasks.push_back(t);
    }
    store->set_mission(std::move(day));
    refresh_today();
    toast(QStringLiteral("success"),
          QStringLiteral("Restored ") + tasks_count(static_cast<long long>(snapshot.tasks.size())));
}

void DayLists::redo_delete_all_tasks(DeleteAllChoice choice) {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    if (!store) return;
    const auto record = today();
    if (!record || record->tasks.empty()) return;
    if (choice == DeleteAllChoice::NewMission)
        store->reset_today();
    else
        store->update(record->date, [](DailyMission& day) { day.tasks.clear(); });
    refresh_today();
}

void DayLists::offer_new_task_method() {
    bool no_goal = false;
    try {
        no_goal = is_no_goal_day(today());
    } catch (const std::exception&) {
        log_caught("new tasks: day");
        no_goal = false;
    }
    QPointer<NewTasksDialog> dialog = new NewTasksDialog(no_goal, window_);
    const int code = run_dialog(*dialog);
    delete dialog.data();
    if (code == static_cast<int>(NewTasksChoice::WriteMyself))
        new_tasks_write_myself();
    else if (code == static_cast<int>(NewTasksChoice::SuggestForMe))
        suggest_tasks_for_today(true);
}

}  // namespace orvane::gui::day_lists
