#include "gui/window/dashboard/window_sync.h"

#include <QPointer>
#include <QScrollArea>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/preferences/sync/wait_side.h"
#include "sync/sync_store.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

TabLineHooks tab_line_hooks(dashboard::Dashboard& window, const DriverOptions& options) {
    QPointer<dashboard::Dashboard> w(&window);
    TabLineHooks h;
    h.now = options.now;
    h.open_settings_category = [w](const QString& category) {
        if (!w) return false;
        w->switch_to_tab(QStringLiteral("Settings"));
        return w->open_settings_category(category);
    };
    h.scroll_settings_to = [w](QWidget* section) {
        if (!w || !w->settings_page()) return;
        if (QScrollArea* scroll = w->settings_page()->settings_scroll) scroll->ensureWidgetVisible(section, 0, 24);
    };
    h.open_account = [w] {
        if (w) w->switch_to_tab(QStringLiteral("Account"));
    };
    h.has_saved_session = [w] {
        ConfigManager* config = w ? w->config() : nullptr;
        return config && has_saved_session(*config);
    };
    return h;
}

DriverWindow window_parts(dashboard::Dashboard& window) {
    QPointer<dashboard::Dashboard> w(&window);
    DriverWindow d;
    d.config = window.config();
    d.window = &window;
    d.minute_timer = window.sync_cadence_timer();
    d.stores = [w]() -> StoresMap {
        StoresMap map;
        if (!w) return map;
        const auto& s = w->stores();
        if (s.brain_dump_store) map.emplace_back("brain_dump", os::sync_store(*s.brain_dump_store));
        if (s.notes_store) map.emplace_back("note", os::sync_store(*s.notes_store));
        if (s.mission_store) {
            map.emplace_back("mission", os::sync_store(*s.mission_store));
            if (auto tasks = os::task_sync_store(*s.mission_store)) map.emplace_back("task", std::move(tasks));
        }
        if (s.goal_store) map.emplace_back("goal", os::sync_store(*s.goal_store));
        if (s.reminder_store) map.emplace_back("reminder", os::sync_store(*s.reminder_store));
        if (s.learning_store) map.emplace_back("learning_card", os::sync_store(*s.learning_store));
        if (s.timer_store) map.emplace_back("timer", os::sync_store(*s.timer_store));
        return map;
    };
    d.flush_notes = [w] {
        if (!w) return;
        if (auto* panel = w->findChild<notes_tab::NotesPanel*>()) panel->flush_pending();
    };
    d.refresh_notes_list = [w] {
        if (!w) return;
        if (auto* panel = w->findChild<notes_tab::NotesPanel*>()) panel->_refresh_list();
    };
    d.refresh_today = [w] {
        if (w) w->refresh_today();
    };
    if (window.stores().timer_store)
        d.timer_active = [w] {
            return w && w->stores().timer_store && w->stores().timer_store->active().has_value();
        };
    d.tab_label = [w](int index) -> QString {
        if (!w || !w->tabs()) return {};
        return w->tabs()->tabText(index);
    };
    d.open_phone_app_card = [w] {
        if (w) w->open_phone_app_card();
    };
    return d;
}

// The fields exist before the pages: reopening the last tab already fires
// the tab-open call.  A second call changes nothing.
void WindowSync::init_sync_state(dashboard::Dashboard& w) {
    using dashboard::Dashboard;
    if (driver_of(w)) return;
    const DriverOptions& options = options_;
    auto* driver = new SyncDriver(w.ui(), window_parts(w), options, &w);
    // The held wait fills its seams before set-up first applies the cadence.
    WaitSideOptions wait;
    wait.transport = session_transport(w.config());
    wait.now = options.now;
    wait.channel_now = [] { return orvane::now(); };
    new WaitSide(*driver, std::move(wait));
    auto* lines = new TabSyncLines(w.ui(), *driver, tab_line_hooks(w, options), &w);
    QPointer<TabSyncLines> guard(lines);
    driver->seams().repaint_tab_lines = [guard] {
        if (guard) guard->refresh_tab_sync_lines();
    };
    // The phone's ring for the shared timer.
    QPointer<SyncDriver> dp(driver);
    QPointer<Dashboard> wp(&w);
    TimerPushHooks push;
    push.config = w.config();
    push.sync_ready = [dp] { return dp && dp->sync_ready(); };
    push.timer_store = [wp]() -> TimerStore* { return wp ? wp->stores().timer_store : nullptr; };
    push.transport = session_push_transport(w.config());
    QPointer<TimerPushBooking> booking(new TimerPushBooking(std::move(push), &w));
    driver->seams().timer_push_reconcile = [booking] {
        if (booking) booking->timer_push_reconcile();
    };
    driver->seams().timer_push_ring = [booking](const json& timer) {
        if (booking) booking->timer_push_ring(timer);
    };
    driver->seams().stop_push_sender = [booking] {
        if (booking) booking->stop();
    };
    wiring::note("DriverSeams", driver->seams());
}

// The tabs make their lines while the pages are built, after the state.
QWidget* WindowSync::make_tab_sync_line(dashboard::Dashboard& w, const QString& align) {
    TabSyncLines* lines = tab_sync_lines_of(w);
    return lines ? lines->make_tab_sync_line(align) : nullptr;
}

void WindowSync::refresh_tab_sync_lines(dashboard::Dashboard& w) {
    if (TabSyncLines* lines = tab_sync_lines_of(w)) lines->refresh_tab_sync_lines();
}

void WindowSync::open_sync_settings_from_tab(dashboard::Dashboard& w) {
    if (TabSyncLines* lines = tab_sync_lines_of(w)) lines->open_sync_settings_from_tab();
}

void WindowSync::setup_sync_timer(dashboard::Dashboard& w) {
    SyncDriver* d = driver_of(w);
    if (!d) return;
    d->set_minute_timer(w.sync_cadence_timer());
    d->setup_sync_timer();
    if (TimerStore* timers = w.stores().timer_store) {
        QPointer<SyncDriver> driver(d);
        const auto open = [driver] {
            if (driver) driver->on_timer_record_for_cadence();
        };
        QObject::connect(timers, &TimerStore::timer_added, d, [open](const json&) { open(); });
        QObject::connect(timers, &TimerStore::timer_updated, d, [open](const json&) { open(); });
        QObject::connect(timers, &TimerStore::timer_removed, d, [open](const QString&) { open(); });
    }
}

void WindowSync::on_tab_changed_for_sync(dashboard::Dashboard& w, int index) {
    if (SyncDriver* d = driver_of(w)) d->on_tab_changed_for_sync(index);
}

void WindowSync::on_timer_changed_locally(dashboard::Dashboard& w) {
    if (SyncDriver* d = driver_of(w)) d->on_timer_changed_locally();
}

void WindowSync::timer_push_ring(dashboard::Dashboard& w, const json& timer) {
    if (SyncDriver* d = driver_of(w)) d->timer_push_ring(timer);
}

void WindowSync::shutdown_sync(dashboard::Dashboard& w) {
    if (SyncDriver* d = driver_of(w)) d->shutdown_sync();
}

}  // namespace orvane::gui::sync
