#include "gui/toolkit/surfaces/open_folder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orvane::gui::surfaces {

bool open_folder(const QString& folder) {
    // Only a local folder is handed on: the handler never gets a file it
    // might run.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

}  // namespace orvane::gui::surfaces
