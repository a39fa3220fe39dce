// Opening a folder in the platform's file manager (the shell on Windows,
// the desktop's handler elsewhere).  Tests put a recorder in place of the
// file manager.
#pragma once

#include <QString>
#include <functional>

namespace orvane::gui::surfaces {

using FolderOpener = std::function<bool(const QString& folder)>;

// Opens the folder; false when it is not a folder or nothing opened it.
bool open_folder(const QString& folder);

// Puts `opener` in place of the file manager for its lifetime.
class ScopedFolderOpener {
public:
    explicit ScopedFolderOpener(FolderOpener opener);
    ~ScopedFolderOpener();
    ScopedFolderOpener(const ScopedFolderOpener&) = delete;
    ScopedFolderOpener& operator=(const ScopedFolderOpener&) = delete;

private:
    FolderOpener previous_;
};

}  // namespace orvane::gui::surfaces
