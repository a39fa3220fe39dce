// What the screenshot programs share: running the events for a while, and
// writing PNGs of windows, widgets or screen areas into the screenshot
// folder (ORVANE_SCREENSHOT_DIR, else ./screenshots), counting failures.
// A window is grabbed once its animations have ended and its picture holds
// still; a picture identical to one this program already wrote is not
// written again.
#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fakes/event_wait.h"
#include "fakes/x11_session.h"

namespace orvane::test::shots {

// Runs the application's events (posted ones too) for `ms` milliseconds.
inline void settle(int ms) { run_events_for(ms); }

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

// The pictures written so far, by content, with their names.
inline std::map<qint64, std::vector<std::pair<QImage, QString>>>& written() {
    static std::map<qint64, std::vector<std::pair<QImage, QString>>> seen;
    return seen;
}

inline void save_pixmap(const QPixmap& pic, const QString& name) {
    const QString file = QStringLiteral("%1/%2.png").arg(out_dir(), name);
    if (!pic.isNull()) {
        const QImage image = pic.toImage();
        auto& same_size = written()[(qint64(image.width()) << 32) | image.height()];
        for (const auto& [earlier, earlier_name] : same_size) {
            if (earlier == image) {
                std::printf("%s is the same picture as %s: not written again\n", qPrintable(name),
                            qPrintable(earlier_name));
                QFile::remove(file);  // a copy from an earlier run
                return;
            }
        }
        same_size.emplace_back(image, name);
    }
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

// Whether an animation owned by the widget or its children still runs.
inline bool animating(const QWidget* w) {
    for (const QAbstractAnimation* a : w->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running) return true;
    return false;
}

// Runs the events until the widget's animations have ended and two
// pictures of it taken 120 ms apart are the same (at most `max_ms`), so an
// entrance or a fade is never caught half-way.
inline void settle_still(QWidget* w, int max_ms = 2500) {
    QElapsedTimer t;
    t.start();
    QImage before;
    while (w && t.elapsed() < max_ms) {
        settle(120);
        if (!w || animating(w)) continue;
        const QImage now = w->grab().toImage();
        if (!before.isNull() && now == before) return;
        before = now;
    }
}

// A top-level window with its frame, as the screen shows it.
inline void save_window(QWidget* w, const QString& name) {
    settle_still(w);
    save_area(w->frameGeometry(), name);
}

// A widget rendered on its own (no screen needed).
inline void save_widget(QWidget* w, const QString& name) {
    settle_still(w);
    save_pixmap(w->grab(), name);
}

}  // namespace orvane::test::shots
