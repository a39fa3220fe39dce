// What the Today page needs of the main window: the configuration, the day
// store, the window itself (the completion moment plays over it), the
// header's co-work button, and the handlers of the page's controls that
// other areas provide.  An empty handler leaves its control hidden, except
// Done and the mission menu's entries, which follow the repaint from the
// start and do nothing until their handler is given.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/day_records.h"

class QWidget;

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::today {

class Delays;
class TodayPage;

using PageAction = std::function<void(TodayPage&)>;

struct TodayActions {
    // Task operations.
    PageAction complete_now_task;  // Done
    PageAction quick_add_task;     // Enter in the field and "+ Add"
    PageAction suggest_tasks;      // Suggest tasks
    // A row menu's "Break into subtasks" (index and id of the row's task).
    std::function<void(TodayPage&, int index, const std::string& id)> break_task_into_subtasks;
    PageAction open_task_log;
    PageAction open_delete_all_tasks_dialog;
    // The earlier days' panel and its button, at every repaint with
    // today's tasks.
    std::function<void(TodayPage&, const std::vector<Task>&)> refresh_unfinished_panel;
    // The day page and the end of the day.
    PageAction start_today_mission;      // "Add a mission" / "Edit mission"
    PageAction open_new_mission_page;    // "New mission"
    PageAction resume_yesterday_mission;
    PageAction reset_today_mission;
    PageAction wrap_up_the_day;
    // Yesterday's unfinished record, when it can be resumed today.
    std::function<std::optional<DailyMission>()> yesterdays_resumable_mission;
    // Breaks, presets and looking back.
    PageAction open_calm_down_dialog;
    PageAction open_mission_templates_dialog;
    PageAction open_focus_profiles_dialog;
    PageAction open_weekly_review;
    PageAction open_wins;
    PageAction open_share_week_dialog;
    // Today's learned allow entries, the learned-today chip's click.
    PageAction show_learned_today_popup;
    // After a change of today's record: goals follow their linked tasks.
    PageAction sync_roadmap_from_tasks;
    // The feedback note's "Send feedback": the account area's feedback form.
    PageAction open_feedback_dialog;

    template <class Census>
    void describe(Census& c) const {
        c.required("complete_now_task", complete_now_task);
        c.required("quick_add_task", quick_add_task);
        c.required("suggest_tasks", suggest_tasks);
        c.required("break_task_into_subtasks", break_task_into_subtasks);
        c.required("open_task_log", open_task_log);
        c.required("open_delete_all_tasks_dialog", open_delete_all_tasks_dialog);
        c.required("refresh_unfinished_panel", refresh_unfinished_panel);
        c.required("start_today_mission", start_today_mission);
        c.required("open_new_mission_page", open_new_mission_page);
        c.required("resume_yesterday_mission", resume_yesterday_mission);
        c.required("reset_today_mission", reset_today_mission);
        c.required("wrap_up_the_day", wrap_up_the_day);
        c.required("yesterdays_resumable_mission", yesterdays_resumable_mission);
        c.required("open_calm_down_dialog", open_calm_down_dialog);
        c.required("open_mission_templates_dialog", open_mission_templates_dialog);
        c.required("open_focus_profiles_dialog", open_focus_profiles_dialog);
        c.required("open_weekly_review", open_weekly_review);
        c.required("open_wins", open_wins);
        c.required("open_share_week_dialog", open_share_week_dialog);
        c.required("show_learned_today_popup", show_learned_today_popup);
        c.required("sync_roadmap_from_tasks", sync_roadmap_from_tasks);
        c.required("open_feedback_dialog", open_feedback_dialog);
    }
};

// What the Edit task dialog writes of a task.
struct TaskEdit {
    QString title;
    QString priority;
    QString recurring;
    QString description;
};

// What the task operations ask of the main window and of other areas.  An
// empty slot does nothing; the Edit task dialog runs through the page's UI
// ports.
struct TaskServices {
    // The window's undo stack: label, undo, redo and the toast to show.
    std::function<void(const QString& label, std::function<void()> undo, std::function<void()> redo,
                       const QString& toast)>
        push_undo;
    // One opt-in usage counter.
    std::function<void(const QString& event)> track_usage;
    // The mission-complete sound (silent unless sounds were turned on).
    std::function<void()> play_mission_complete;
    // What to do after the list's last task, offered 2200 ms later.
    std::function<void()> offer_post_mission_choice;

    template <class Census>
    void describe(Census& c) const {
        c.required("push_undo", push_undo);
        c.required("track_usage", track_usage);
        c.required("play_mission_complete", play_mission_complete);
        c.required("offer_post_mission_choice", offer_post_mission_choice);
    }
};

struct TodayWindow {
    ConfigManager* config = nullptr;
    MissionStore* missions = nullptr;
    QPointer<QWidget> window;         // the main window
    QPointer<QWidget> cowork_button;  // the header's Co-work pill, once it exists
    TodayActions actions;
    TaskServices tasks;
    // The page's one-shot delays (tests: a manual clock); null: real timers.
    std::shared_ptr<Delays> delays;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("missions", missions);
        c.required("window", window);
        c.required("cowork_button", cowork_button);
        c.part("actions", actions);
        c.part("tasks", tasks);
    }
};

}  // namespace orvane::gui::today
