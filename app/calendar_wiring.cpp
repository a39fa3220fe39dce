#include "calendar_wiring.h"

#include <QPointer>
#include <QTimer>
#include <exception>

#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "data/today_tasks.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/day/today/planned_blocks.h"
#include "monitor/window_monitor.h"

namespace orvane::app {

using gui::calendar_view::CalendarOptions;
using gui::calendar_view::CalendarPage;
using gui::dashboard::Dashboard;

namespace {

// What the window asks of its Calendar page; a child of the page, so it
// goes with it.
class CalendarForWindow : public QObject, public gui::dashboard::CalendarLink {
public:
    explicit CalendarForWindow(CalendarPage& page) : QObject(&page), page_(page) {}
    void refresh() override { page_.refresh(); }
    void refresh_claude_button() override { page_.refresh_claude_button(); }

private:
    CalendarPage& page_;
};

}  // namespace

QString calendar_claude_state(ConfigManager* config) {
    if (!config) return QStringLiteral("connect");
    try {
        const auto registry = agent::get_registry(*config);
        const std::optional<agent::LocalClient> client = registry ? agent::desktop_client(*registry) : std::nullopt;
        if (!client) return QStringLiteral("connect");
        return client->enabled ? QStringLiteral("connected") : QStringLiteral("off");
    } catch (...) {
        return QStringLiteral("connect");
    }
}

void calendar_open_rules(Dashboard& window, const QString& kind) {
    window.show_apps_sites_page(kind == QLatin1String("schedule"));
}

gui::dashboard::PageBuilder make_calendar_tab(CalendarStores stores) {
    wiring::note("CalendarStores", stores);
    return [stores](Dashboard& window) -> QWidget* {
        try {
            QPointer<Dashboard> w(&window);
            CalendarOptions o;
            o.mission_store = stores.missions;
            o.goal_store = stores.goals;
            o.config = stores.config;
            o.rhythm_store = stores.rhythm;
            o.reminder_store = stores.reminders;
            o.on_open_today = [w] {
                if (w) w->switch_to_tab(QStringLiteral("Today"));
            };
            o.push_undo = [w](const QString& label, std::function<void()> undo, std::function<void()> redo,
                              const QString& toast) {
                if (w) w->push_undo(label, std::move(undo), std::move(redo), toast);
            };
            // The very add the Today page makes, then Today's own repaint.
            o.on_add_today_task = [w, missions = stores.missions, config = stores.config](const QString& title) {
                if (!w || !missions) return false;
                const bool added = mission_add_task(*missions, config, json{{"title", title.toStdString()}}).has_value();
                if (added) w->refresh_today();
                return added;
            };
            // The engine is set on the window after the pages are built, so
            // it is asked for at each use.
            o.clock_engine = [w]() -> ClockEngine* { return w ? w->clock_engine() : nullptr; };
            o.monitor_getter = [w]() -> std::shared_ptr<monitor::WindowMonitor> {
                if (!w || !w->monitor()) return nullptr;
                return monitor::window_monitor_of(w->monitor());
            };
            o.on_open_clock = [w](const QString& page) {
                if (w) w->open_clock_tab(page);
            };
            o.on_open_rules = [w](const QString& kind) {
                if (w) calendar_open_rules(*w, kind);
            };
            // A goal changed on the goals panel is carried to today's task
            // linked to it.
            o.on_goal_changed = [w] {
                if (w) gui::goal_links::links_for(*w).reconcile_today_from_roadmap();
            };
            o.goal_draft_state = [w] { return w ? w->goal_draft_state() : QString(); };
            o.on_draft_goals = [w] {
                if (w) w->draft_calendar_goals();
            };
            o.claude_state = [config = stores.config] { return calendar_claude_state(config); };
            o.on_connect_claude = [w] {
                if (w) w->connect_claude();
            };
            o.on_open_agent_access = [w] {
                if (w) w->open_settings_category(QStringLiteral("advanced"));
            };
            o.on_start_blocks = [blocks = stores.planned_blocks](const QString& day) {
                const auto planned = blocks ? blocks() : nullptr;
                return planned ? planned->start(day.toStdString(), true) : 0;
            };
            wiring::note("CalendarOptions", o);
            auto* page = new CalendarPage(std::move(o));
            auto* link = new CalendarForWindow(*page);
            window.attach_calendar(*link, *link);
            if (stores.refresh_review)
                QTimer::singleShot(0, page, [w, refresh = stores.refresh_review] {
                    if (!w) return;
                    try {
                        refresh(*w);
                    } catch (...) {
                        log_caught("Calendar plan review refresh");
                    }
                });
            return page;
        } catch (const std::exception& e) {
            log::warningf("Calendar tab build failed: %s", e.what());
            return nullptr;
        }
    };
}

CalendarPage* calendar_of(Dashboard& window) { return window.findChild<CalendarPage*>(); }

}  // namespace orvane::app
