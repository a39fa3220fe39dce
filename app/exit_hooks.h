// The exit reasons the application records by itself: the session manager's
// commit-data request (log off, restart or shut down) names the session's
// end, and the about-to-quit fallback names a quit whose source recorded
// nothing.  The first reason recorded wins, so the fallback never replaces
// the reason of a way out that recorded its own (the tray's Quit, the
// session's end).
#pragma once

class QGuiApplication;
class QObject;

namespace orvane {
class RunMarker;
}

namespace orvane::app {

// Connects both for as long as `context` lives.
void hook_exit_reasons(QGuiApplication& application, RunMarker& marker, QObject* context);

}  // namespace orvane::app
