// Opening a folder in the platform's file manager (the shell on Windows,
// the desktop's handler elsewhere).  Views reach it through the UI ports'
// `open_folder`, which tests answer.
#pragma once

#include <QString>

namespace orvane::gui::surfaces {

// Opens the folder; false when it is not a folder or nothing opened it.
bool open_folder(const QString& folder);

}  // namespace orvane::gui::surfaces
