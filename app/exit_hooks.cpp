#include "exit_hooks.h"

#include <QGuiApplication>
#include <QSessionManager>

#include "core/run_marker.h"

namespace orvane::app {

void hook_exit_reasons(QGuiApplication& application, RunMarker& marker, QObject* context) {
    QObject::connect(&application, &QCoreApplication::aboutToQuit, context,
                     [&marker] { marker.record_exit(exit_reason::SOURCE_NOT_RECORDED); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, context,
                     [&marker](QSessionManager&) { marker.record_exit(exit_reason::OS_SESSION_END); });
}

}  // namespace orvane::app
