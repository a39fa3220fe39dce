// Which monitor a floating window goes on: the screen of whatever it is
// anchored to, else the screen under the mouse, else the primary screen;
// placed within that screen's available area (the task bar left out).
#pragma once

#include <QPoint>
#include <QRect>
#include <optional>
#include <utility>

class QScreen;
class QWidget;

namespace orvane::gui::surfaces {

// The anchor: a widget, a point, a pair of numbers (truncated to whole
// pixels) or nothing.
QScreen* screen_for(const QWidget* near);
QScreen* screen_for(const QPoint& near);
QScreen* screen_for(const std::pair<double, double>& near);
QScreen* screen_for();

// The available area of that screen.  Throws std::runtime_error when there
// is no screen at all.
QRect screen_geometry(const QWidget* near);
QRect screen_geometry(const QPoint& near);
QRect screen_geometry(const std::pair<double, double>& near);
QRect screen_geometry();

// The number of connected screens (0 when they cannot be listed).
int monitor_count();

}  // namespace orvane::gui::surfaces
