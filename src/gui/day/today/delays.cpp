#include "gui/day/today/delays.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvane::gui::today {

namespace {
Delays* g_installed = nullptr;
}

void Delays::after(int ms, std::function<void()> fn) {
    if (!fn || !QCoreApplication::instance()) return;
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
}

Delays& delays() {
    static Delays real;
    return g_installed ? *g_installed : real;
}

void install_delays(Delays* d) { g_installed = d; }

}  // namespace orvane::gui::today
