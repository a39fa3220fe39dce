#include "gui/day/today/today_tab.h"

#include <QPointer>

#include "gui/window_api/page_host.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {

namespace {

// What the window asks of the Today tab: the page's repaint and the live
// overview's tick.  The overview is the window's child, not the page's, so
// each answers for as long as it lives.
class TodayTabLink : public QObject, public dashboard::TodayLink {
public:
    TodayTabLink(TodayPage* page, LiveOverview* live, QObject* parent) : QObject(parent), page_(page), live_(live) {}
    void refresh_today() override {
        if (page_) page_->refresh_today();
    }
    void refresh_overview() override {
        if (live_) live_->refresh_overview();
    }

private:
    QPointer<TodayPage> page_;
    QPointer<LiveOverview> live_;
};

}  // namespace

QWidget* make_today_tab(dashboard::PageHost& window, TodayActions actions, std::shared_ptr<Delays> delays) {
    TodayWindow w;
    w.delays = std::move(delays);
    w.config = window.config();
    w.missions = window.stores().mission_store;
    w.window = &window.widget();
    w.cowork_button = window.header_parts().cowork_main_btn.data();
    w.actions = std::move(actions);
    const dashboard::HostPtr win(&window);
    w.tasks.push_undo = [win](const QString& label, std::function<void()> undo, std::function<void()> redo,
                              const QString& toast) {
        if (win) win->push_undo(label, std::move(undo), std::move(redo), toast);
    };
    w.tasks.track_usage = [win](const QString& event) {
        if (win) win->track_usage(event);
    };
    auto* page = new TodayPage(window.ui(), std::move(w));
    // The window's 3000 ms refresh fills the page's live cards and the
    // header's status word and pills.
    auto* overview = new LiveOverview(window, page->on_your_screen_card(), page->open_apps_card(), page->tb_card());
    auto* link = new TodayTabLink(page, overview, &window.widget());
    window.attach_today(*link, *link);
    return page;
}

TodayPage* today_page_of(dashboard::PageHost& window) {
    return window.widget().findChild<TodayPage*>(QStringLiteral("todayStack"));
}

}  // namespace orvane::gui::today
