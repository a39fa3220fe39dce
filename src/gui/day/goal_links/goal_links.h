// Tasks on today's list that carry a goal's id, kept in agreement with
// their goals in both directions, and a goal's step put on today's list.
//
// Which side wins depends on where the change came from.  A change of
// today's record (the task list, the companion, a synced day) makes the
// tasks win: the Today page runs the task-to-goal direction on the mission
// store's mission_changed, and only there.  A goal changed on the
// Calendar's goal panel makes the goals win: the panel runs the
// goal-to-task direction after each of its writes.  Goals changed anywhere
// else (sync, the planning engine, the companion) run neither; the next
// change of today applies the task side.  Only today's record is looked at.
//
// The goal-to-task write emits mission_changed at once, on this thread; the
// re-entry flag makes the task-to-goal direction stand aside meanwhile, so
// nothing is written back to the goals.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace orvane {
class ConfigManager;
class GoalStore;
class MissionStore;
}  // namespace orvane

class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::goal_links {

inline constexpr char kAlreadyOnToday[] = "Already on today: ";
inline constexpr char kAddedToToday[] = "Added to today: ";
// The toasts name the step by its first 40 characters, cut without a mark.
inline constexpr int kToastTitleChars = 40;

struct GoalLinksParts {
    MissionStore* missions = nullptr;
    GoalStore* goals = nullptr;
    ConfigManager* config = nullptr;
    // Today's one repaint.
    std::function<void()> refresh_today;
    // The older goal view rebuilt after goals changed; empty while the
    // window has none.
    std::function<void()> rebuild_goal_view;

    template <class Census>
    void describe(Census& c) const {
        c.required("refresh_today", refresh_today);
        c.may_lack("rebuild_goal_view", rebuild_goal_view, "the window has no older goal view");
    }
};

class GoalLinks : public QObject {
    Q_OBJECT
public:
    // Its toasts go through `ui`, over `over` (none once it has gone).
    GoalLinks(controls::UiPorts& ui, QWidget* over, GoalLinksParts parts, QObject* parent = nullptr);

    // Puts a goal's step on today's list as a task linked to the goal
    // (opening the day when it has no record), unless the step is already
    // there: by goal id when one is given, else by title.
    void roadmap_to_today(const QString& title, const QString& goal_id = {});
    // Task to goal: each linked pair takes the task's done-ness.
    void sync_roadmap_from_tasks();
    // Goal to task: each linked task takes its goal's done-ness, a task
    // whose goal is gone loses the link and stays; one write of the day.
    void reconcile_today_from_roadmap();

    bool syncing() const { return syncing_; }
    // The older goal view to redraw after the task side changed a goal.
    void set_rebuild_goal_view(std::function<void()> rebuild) { parts_.rebuild_goal_view = std::move(rebuild); }

private:
    void toast(const QString& kind, const QString& text);

    controls::UiPorts& ui_;
    QPointer<QWidget> over_;
    GoalLinksParts parts_;
    bool syncing_ = false;
};

// The window's one GoalLinks, made on first use over the window's mission
// and goal stores, its toasts and its Today repaint.
GoalLinks& links_for(dashboard::PageHost& window);

}  // namespace orvane::gui::goal_links
