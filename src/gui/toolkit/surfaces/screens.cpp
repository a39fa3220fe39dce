#include "gui/toolkit/surfaces/screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <stdexcept>

#include "core/caught.h"

namespace orvane::gui::surfaces {

namespace {

QScreen* under_mouse_or_primary() {
    QScreen* s = nullptr;
    try {
        s = QGuiApplication::screenAt(QCursor::pos());
    } catch (...) {
        log_caught("screens: under_mouse_or_primary");
        s = nullptr;
    }
    return s ? s : QGuiApplication::primaryScreen();
}

QRect available(QScreen* s) {
    if (!s) throw std::runtime_error("no screen");
    return s->availableGeometry();
}

}  // namespace

QScreen* screen_for(const QWidget* near) {
    QScreen* s = nullptr;
    try {
        if (near) {
            // A widget's own screen once it is on one; before it is shown,
            // the screen at the centre of its frame.  A window moved to
            // another monitor can still name its old screen until the window
            // system has told it: the centre of its frame decides then.
            const QPoint centre = near->isWindow() ? near->frameGeometry().center()
                                                   : near->mapToGlobal(near->rect().center());
            const QWidget* window = near->window();
            if (window && window->windowHandle()) s = near->screen();
            if (s && !s->geometry().contains(centre)) {
                if (QScreen* at = QGuiApplication::screenAt(centre)) s = at;
            }
            if (!s) s = QGuiApplication::screenAt(centre);
        }
    } catch (...) {
        log_caught("screens: screen_for");
        s = nullptr;
    }
    return s ? s : under_mouse_or_primary();
}

QScreen* screen_for(const QPoint& near) {
    QScreen* s = QGuiApplication::screenAt(near);
    return s ? s : under_mouse_or_primary();
}

QScreen* screen_for(const std::pair<double, double>& near) {
    return screen_for(QPoint(static_cast<int>(near.first), static_cast<int>(near.second)));
}

QScreen* screen_for() { return under_mouse_or_primary(); }

QRect screen_geometry(const QWidget* near) { return available(screen_for(near)); }
QRect screen_geometry(const QPoint& near) { return available(screen_for(near)); }
QRect screen_geometry(const std::pair<double, double>& near) { return available(screen_for(near)); }
QRect screen_geometry() { return available(screen_for()); }

int monitor_count() {
    try {
        return static_cast<int>(QGuiApplication::screens().size());
    } catch (...) {
        log_caught("screens: monitor_count");
        return 0;
    }
}

}  // namespace orvane::gui::surfaces
