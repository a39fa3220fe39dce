#include "gui/theme/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane::gui::theme {

QString app_root() {
    if (QCoreApplication::instance()) {
        QDir dir(QCoreApplication::applicationDirPath());
        for (int up = 0; up < 2; ++up) {
            if (QFileInfo(dir.filePath(QStringLiteral("assets"))).isDir()) return dir.absolutePath();
            if (!dir.cdUp()) break;
        }
    }
    return QStringLiteral(ORVANE_SOURCE_ROOT);
}

QString assets_dir() { return app_root() + QStringLiteral("/assets"); }

}  // namespace orvane::gui::theme
