// The dialog shown when a failure escapes an event handler on the GUI
// thread: what happened in one line, the whole traceback behind "Show
// details", and a button that copies it for a bug report.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "gui/toolkit/controls/modals.h"

namespace orvane::gui {

inline constexpr const char* kCrashDialogTitle = "Orvane - something went wrong";
inline constexpr const char* kCrashDialogText =
    "Orvane hit an unexpected error and may not behave correctly from here.  The details are below; "
    "copy them to a bug report so we can fix this in a future release.";
inline constexpr const char* kCopyDetailsLabel = "Copy details";
inline constexpr int kShortDetailLimit = 300;  // code points

// The last line of the trimmed traceback, cut to its first 300 code points.
QString crash_short_detail(const QString& traceback);

// Builds the (not yet shown) dialog for a traceback.
std::unique_ptr<controls::MessageDialog> make_crash_dialog(const QString& traceback, QWidget* parent = nullptr);

// Shows the dialog modally.  Does nothing without a GUI application object
// or off the GUI thread; any failure while building or showing it is ignored.
void show_crash_dialog(const std::string& traceback);

// Makes uncaught failures on the GUI thread show the dialog.
void install_crash_dialog();

}  // namespace orvane::gui
