// What the screenshot programs share: running the events for a while, and
// writing PNGs of windows, widgets or screen areas into the screenshot
// folder (ORVANE_SCREENSHOT_DIR, else ./screenshots), counting failures.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakes/x11_session.h"

namespace orvane::test::shots {

// Runs the application's events (posted ones too) for `ms` milliseconds.
inline void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
}

inline QString& out_dir() {
    static QString dir;
    return dir;
}

inline int& failures() {
    static int count = 0;
    return count;
}

// Picks the folder from the environment and creates it.
inline void open_folder() {
    const char* env = std::getenv("ORVANE_SCREENSHOT_DIR");
    out_dir() = env && *env ? QString::fromUtf8(env) : QStringLiteral("screenshots");
    QDir().mkpath(out_dir());
}

inline void save_pixmap(const QPixmap& pic, const QString& name) {
    const QString file = QStringLiteral("%1/%2.png").arg(out_dir(), name);
    if (pic.isNull() || !pic.save(file)) {
        std::printf("could not save %s\n", qPrintable(file));
        ++failures();
    }
}

// What the screen shows in a rectangle (windows behind a translucent one
// included).
inline void save_area(const QRect& global, const QString& name) {
    QScreen* screen = QGuiApplication::screenAt(global.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    save_pixmap(screen ? screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()) : QPixmap(),
                name);
}

// Starts a private X display with a window manager, points Qt at it and
// opens the screenshot folder.  False, after saying why, when there is no
// display to be had: the program then ends with 77 (skipped).
inline bool start_display(XSession& session, const std::string& screen, const char* what) {
    const std::string why = session.start({.window_manager = true, .screen = screen});
    if (!why.empty()) {
        std::printf("%s screenshots skipped: %s\n", what, why.c_str());
        return false;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    open_folder();
    return true;
}

// The end of a screenshot program: where the pictures went, and its exit code.
inline int finish(const char* what) {
    std::printf("%s screenshots in %s: %d failure(s)\n", what, qPrintable(out_dir()), failures());
    return failures() == 0 ? 0 : 1;
}

// A top-level window with its frame, as the screen shows it.
inline void save_window(QWidget* w, const QString& name) { save_area(w->frameGeometry(), name); }

// A widget rendered on its own (no screen needed).
inline void save_widget(QWidget* w, const QString& name) { save_pixmap(w->grab(), name); }

}  // namespace orvane::test::shots
