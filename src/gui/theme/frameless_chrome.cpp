#include "gui/theme/frameless_chrome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "oslayer/os.h"

namespace orvane::gui::theme::frameless_chrome {

namespace {

QPointer<FramelessChromeGuard>& the_guard() {
    static QPointer<FramelessChromeGuard> guard;
    return guard;
}

}  // namespace

bool strip_hwnd(std::uint64_t handle) {
    try {
        os::WindowMaterial* m = os::platform().window_material;
        if (!m || handle == 0) return false;
        // Both calls are always made: a system without one of the
        // attributes simply keeps that part of its edge.  Where there is no
        // window manager library at all (every system but Windows) both
        // answer false, and so does this.
        const bool border = m->set_attribute(handle, DWMWA_BORDER_COLOR, DWMWA_COLOR_NONE);
        const bool corners = m->set_attribute(handle, DWMWA_WINDOW_CORNER_PREFERENCE, DWMWCP_DONOTROUND);
        return border || corners;
    } catch (...) {
        return false;
    }
}

bool wants_stripping(const QWidget* widget) {
    return widget && widget->isWindow() && widget->windowFlags().testFlag(Qt::FramelessWindowHint) &&
           widget->testAttribute(Qt::WA_TranslucentBackground);
}

bool strip_window(QWidget* widget) {
    if (!wants_stripping(widget)) return false;
    return strip_hwnd(static_cast<std::uint64_t>(widget->winId()));
}

bool FramelessChromeGuard::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the application passes here: the type comes first.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WinIdChange) return false;
    if (!watched->isWidgetType()) return false;
    try {
        strip_window(static_cast<QWidget*>(watched));
    } catch (...) {
        // The window keeps the system's edge.
    }
    return false;
}

FramelessChromeGuard* install(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    if (!app) return nullptr;
    QPointer<FramelessChromeGuard>& guard = the_guard();
    if (guard) return guard;
    guard = new FramelessChromeGuard(app);
    guard->setObjectName(QStringLiteral("_orvane_frameless_chrome"));
    app->installEventFilter(guard);
    return guard;
}

void uninstall(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    QPointer<FramelessChromeGuard>& guard = the_guard();
    if (!guard) return;
    if (app) app->removeEventFilter(guard);
    delete guard.data();
    guard = nullptr;
}

}  // namespace orvane::gui::theme::frameless_chrome
