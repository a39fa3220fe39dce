// What the shell tests share: the three-screen offscreen display, the
// events run for a while, and a pixel of a widget as drawn.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <ostream>
#include "fakes/event_wait.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace orvane::test::shells {

inline void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

inline void run_for(int ms) { orvane::test::run_events_for(ms); }

inline bool run_until(const std::function<bool()>& done, int ms = 3000) {
    return orvane::test::run_events_until(done, ms);
}

inline QScreen* screen_named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

// The colour the widget draws at a point (its own rendering).
inline QColor pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

inline bool near_colour(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace orvane::test::shells
