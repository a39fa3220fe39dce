#include "orvane_application.h"

#include "core/crash_report.h"
#include "orvane_version.h"

namespace orvane::app {

OrvaneApplication::OrvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Orvane"));
    setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    // The program lives in the tray; closing its last window does not quit it.
    setQuitOnLastWindowClosed(false);
}

bool OrvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Logged, reported and shown; the event loop goes on.
        crash::report_current_exception();
        return false;
    }
}

}  // namespace orvane::app
