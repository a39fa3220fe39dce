#include "gui/day/today/today_tab.h"

#include <QPointer>

#include "gui/window/dashboard/dashboard.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {

QWidget* make_today_tab(dashboard::Dashboard& window, TodayActions actions) {
    TodayWindow w;
    w.config = window.config();
    w.missions = window.stores().mission_store;
    w.window = &window;
    w.cowork_button = window.header_parts().cowork_main_btn.data();
    w.actions = std::move(actions);
    const QPointer<dashboard::Dashboard> win(&window);
    if (!w.actions.open_feedback_dialog)
        w.actions.open_feedback_dialog = [win](TodayPage&) {
            if (win) win->open_feedback_dialog();
        };
    w.tasks.push_undo = [win](const QString& label, std::function<void()> undo, std::function<void()> redo,
                              const QString& toast) {
        if (win) win->push_undo(label, std::move(undo), std::move(redo), toast);
    };
    w.tasks.track_usage = [win](const QString& event) {
        if (win && win->hooks().track_usage) win->hooks().track_usage(*win, event);
    };
    auto* page = new TodayPage(window.ui(), std::move(w));
    const QPointer<TodayPage> guard(page);
    window.hooks().refresh_today = [guard](dashboard::Dashboard&) {
        if (guard) guard->refresh_today();
    };
    // The window's 3000 ms refresh fills the page's live cards and the
    // header's status word and pills.
    auto* overview = new LiveOverview(window, page->on_your_screen_card(), page->open_apps_card(), page->tb_card());
    const QPointer<LiveOverview> live(overview);
    window.hooks().refresh_overview = [live](dashboard::Dashboard&) {
        if (live) live->refresh_overview();
    };
    return page;
}

TodayPage* today_page_of(dashboard::Dashboard& window) {
    return window.findChild<TodayPage*>(QStringLiteral("todayStack"));
}

}  // namespace orvane::gui::today
