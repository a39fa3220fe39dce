#include "gui/today/today_tab.h"

#include <QPointer>

#include "gui/dashboard/dashboard.h"
#include "gui/today/today_page.h"

namespace orvane::gui::today {

QWidget* make_today_tab(dashboard::Dashboard& window, TodayActions actions) {
    TodayWindow w;
    w.config = window.config();
    w.missions = window.stores().mission_store;
    w.window = &window;
    w.cowork_button = window.header_parts().cowork_main_btn.data();
    w.actions = std::move(actions);
    const QPointer<dashboard::Dashboard> win(&window);
    w.tasks.push_undo = [win](const QString& label, std::function<void()> undo, std::function<void()> redo,
                              const QString& toast) {
        if (win) win->push_undo(label, std::move(undo), std::move(redo), toast);
    };
    w.tasks.track_usage = [win](const QString& event) {
        if (win && win->hooks().track_usage) win->hooks().track_usage(*win, event);
    };
    auto* page = new TodayPage(std::move(w));
    const QPointer<TodayPage> guard(page);
    window.hooks().refresh_today = [guard](dashboard::Dashboard&) {
        if (guard) guard->refresh_today();
    };
    return page;
}

TodayPage* today_page_of(dashboard::Dashboard& window) {
    return window.findChild<TodayPage*>(QStringLiteral("todayStack"));
}

}  // namespace orvane::gui::today
