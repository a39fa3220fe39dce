#include "gui/toolkit/surfaces/open_folder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orvane::gui::surfaces {

namespace {

FolderOpener& opener() {
    static FolderOpener o;
    return o;
}

}  // namespace

bool open_folder(const QString& folder) {
    if (opener()) return opener()(folder);
    // Only a local folder is handed on: the handler never gets a file it
    // might run.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

ScopedFolderOpener::ScopedFolderOpener(FolderOpener o) : previous_(std::move(opener())) { opener() = std::move(o); }

ScopedFolderOpener::~ScopedFolderOpener() { opener() = std::move(previous_); }

}  // namespace orvane::gui::surfaces
