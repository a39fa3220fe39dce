#include "data/roadmap_rules.h"

#include <QString>
#include <optional>
#include <string>

#include "core/text.h"
#include "data/goal_store.h"

namespace orvane {

namespace {

bool is_done(std::string_view status) { return to_lower_ascii(trim(status)) == GOAL_COMPLETED; }

// Lower case for any script, so "Écrire" and "écrire" are one title.
std::string folded_title(std::string_view title) {
    const std::string t = trim(title);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toLower().toStdString();
}

}  // namespace

bool sync_goals_from_tasks(const DailyMission* mission, GoalStore* goals) {
    if (!mission || !goals) return false;
    bool changed = false;
    for (const Task& task : mission->tasks) {
        const std::string goal_id = trim(task.goal_id);
        if (goal_id.empty()) continue;
        const std::optional<Goal> goal = goals->get(goal_id);
        if (!goal) continue;
        const bool task_done = is_done(task.status);
        if (task_done == is_done(goal->status)) continue;
        goals->set_status(goal_id, task_done ? GOAL_COMPLETED : GOAL_ACTIVE);
        changed = true;
    }
    return changed;
}

bool reconcile_tasks_from_goals(DailyMission* mission, const GoalStore* goals) {
    if (!mission || !goals) return false;
    bool changed = false;
    for (Task& task : mission->tasks) {
        const std::string goal_id = trim(task.goal_id);
        if (goal_id.empty()) continue;
        const std::optional<Goal> goal = goals->get(goal_id);
        if (!goal) {
            task.goal_id.clear();
            changed = true;
            continue;
        }
        const bool goal_done = is_done(goal->status);
        if (goal_done == is_done(task.status)) continue;
        task.status = goal_done ? "completed" : "pending";
        changed = true;
    }
    return changed;
}

bool task_already_present(const DailyMission* mission, std::string_view title, std::string_view goal_id) {
    if (!mission) return false;
    const std::string gid = trim(goal_id);
    if (!gid.empty()) {
        for (const Task& task : mission->tasks)
            if (trim(task.goal_id) == gid) return true;
        return false;
    }
    const std::string wanted = folded_title(title);
    if (wanted.empty()) return false;
    for (const Task& task : mission->tasks)
        if (folded_title(task.title) == wanted) return true;
    return false;
}

}  // namespace orvane
