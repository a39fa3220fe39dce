// The Today tab of the main window: the page over the window's stores and
// configuration.  It hands the window its Today link, so any area that
// changes today's record can ask for the one repaint, and the window's
// refresh ticks the live overview.
#pragma once

#include "gui/day/today/today_window.h"

class QWidget;

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::today {

class TodayPage;

// The page builder the window's Today slot takes.
// `delays` null: the page's moments run on real timers.
QWidget* make_today_tab(dashboard::PageHost& window, TodayActions actions = {}, std::shared_ptr<Delays> delays = nullptr);

// The window's Today page, when its tab was built by make_today_tab.
TodayPage* today_page_of(dashboard::PageHost& window);

}  // namespace orvane::gui::today
