#include "gui/toolkit/surfaces/float_bottom.h"

#include <QWidget>
#include <exception>

#include "core/log.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/frameless_chrome.h"

namespace orvane::gui::surfaces {

void float_bottom(QWidget* window) {
    if (!window) return;
    try {
        window->adjustSize();
        const QRect area = screen_geometry();
        if (area.isValid()) {
            const int x = area.left() + (area.width() - window->width()) / 2;
            const int y = area.top() + area.height() - window->height() - FLOAT_BOTTOM_GAP_PX;
            window->move(x, y);
        }
    } catch (const std::exception& e) {
        log::infof("float_bottom: placing failed: %s", e.what());
    }
    window->show();
    window->raise();
    try {
        theme::frameless_chrome::strip_hwnd(static_cast<std::uint64_t>(window->winId()));
    } catch (...) {
        // The application-wide filter strips it a moment later anyway.
    }
}

}  // namespace orvane::gui::surfaces
