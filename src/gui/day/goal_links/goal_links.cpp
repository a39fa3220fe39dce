#include "gui/day/goal_links/goal_links.h"

#include <exception>
#include <optional>
#include <string>
#include <typeinfo>

#include "core/log.h"
#include "core/prose.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/roadmap_rules.h"
#include "data/today_tasks.h"
#include "gui/window_api/page_host.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::goal_links {

namespace {

inline constexpr char kLinksObjectName[] = "goalLinks";

// Clears the flag however the direction ends, a throw included.
class SyncingScope {
public:
    explicit SyncingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~SyncingScope() { flag_ = false; }
    SyncingScope(const SyncingScope&) = delete;
    SyncingScope& operator=(const SyncingScope&) = delete;

private:
    bool& flag_;
};

QString toast_title(const std::string& title) {
    return QString::fromStdString(cut_chars(title, static_cast<std::size_t>(kToastTitleChars)));
}

void log_swallowed(const char* what, const std::exception& e) {
    // The kind only: a message could carry a task's title.
    log::infof("goal links: %s failed (%s)", what, std::string(typeid(e).name()));
}

}  // namespace

GoalLinks::GoalLinks(controls::UiPorts& ui, QWidget* over, GoalLinksParts parts, QObject* parent)
    : QObject(parent), ui_(ui), over_(over), parts_(std::move(parts)) {
    wiring::note("GoalLinksParts", parts_);
    setObjectName(QString::fromLatin1(kLinksObjectName));
}

void GoalLinks::roadmap_to_today(const QString& title_in, const QString& goal_id_in) {
    const std::string title = trim(title_in.toStdString());
    if (title.empty() || !parts_.missions) return;
    try {
        const std::optional<DailyMission> today = parts_.missions->today_mission();
        const std::string goal_id = trim(goal_id_in.toStdString());
        if (today && task_already_present(&*today, title, goal_id)) {
            toast(QStringLiteral("info"), QString::fromLatin1(kAlreadyOnToday) + toast_title(title));
            return;
        }
        json change{{"title", title}};
        if (!goal_id.empty()) change["goal_id"] = goal_id;
        mission_add_task(*parts_.missions, parts_.config, change);
        if (parts_.refresh_today) parts_.refresh_today();
        toast(QStringLiteral("success"), QString::fromLatin1(kAddedToToday) + toast_title(title));
    } catch (const std::exception& e) {
        log_swallowed("putting a step on today", e);
    } catch (...) {
    }
}

void GoalLinks::sync_roadmap_from_tasks() {
    if (!parts_.goals || !parts_.missions || syncing_) return;
    try {
        const std::optional<DailyMission> today = parts_.missions->today_mission();
        if (!today) return;
        if (sync_goals_from_tasks(&*today, parts_.goals) && parts_.rebuild_goal_view) {
            try {
                parts_.rebuild_goal_view();
            } catch (...) {
            }
        }
    } catch (const std::exception& e) {
        log_swallowed("goals from tasks", e);
    } catch (...) {
    }
}

void GoalLinks::reconcile_today_from_roadmap() {
    if (!parts_.goals || !parts_.missions || syncing_) return;
    SyncingScope scope(syncing_);
    try {
        std::optional<DailyMission> today = parts_.missions->today_mission();
        if (!today) return;
        if (!reconcile_tasks_from_goals(&*today, parts_.goals)) return;
        parts_.missions->set_mission(std::move(*today));
        if (parts_.refresh_today) {
            try {
                parts_.refresh_today();
            } catch (...) {
            }
        }
    } catch (const std::exception& e) {
        log_swallowed("tasks from goals", e);
    } catch (...) {
    }
}

void GoalLinks::toast(const QString& kind, const QString& text) {
    if (over_) ui_.toast(over_, kind, text);
}

GoalLinks& links_for(dashboard::PageHost& window) {
    if (auto* links = window.widget().findChild<GoalLinks*>(QString::fromLatin1(kLinksObjectName), Qt::FindDirectChildrenOnly))
        return *links;
    GoalLinksParts parts;
    parts.missions = window.stores().mission_store;
    parts.goals = window.stores().goal_store;
    parts.config = window.config();
    dashboard::HostPtr w(&window);
    parts.refresh_today = [w] {
        if (w) w->refresh_today();
    };
    return *new GoalLinks(window.ui(), &window.widget(), std::move(parts), &window.widget());
}

}  // namespace orvane::gui::goal_links
