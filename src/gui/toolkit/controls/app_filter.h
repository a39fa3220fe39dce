// The one instance of an application-wide event filter, kept on the
// application object under a property name, so a second install finds it.
#pragma once

class QApplication;
class QObject;

namespace orvane::gui::controls {

// The filter kept under `property`, or nullptr.
QObject* installed_filter(const QApplication* app, const char* property);
// Installs `filter` on the application and keeps it under `property`.
void keep_filter(QApplication* app, const char* property, QObject* filter);
// Takes the kept filter off the application and forgets it; answers it (the
// caller deletes it), nullptr when none was kept.
QObject* drop_filter(QApplication* app, const char* property);

}  // namespace orvane::gui::controls
