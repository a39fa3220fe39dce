#include "gui/day/today/delays.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvane::gui::today {

void Delays::after(int ms, std::function<void()> fn) {
    if (!fn || !QCoreApplication::instance()) return;
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
}

}  // namespace orvane::gui::today
