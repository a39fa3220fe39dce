#include "gui/preferences/settings/outside_links.h"

#include <QFileInfo>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::settings_page {

QUrl external_qurl(const QString& text) {
    const QString trimmed = text.trimmed();
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty()) url = QUrl::fromUserInput(trimmed);
    return url;
}

bool open_external_url(controls::UiPorts& ui, const QString& text) {
    try {
        const QUrl url = external_qurl(text);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && scheme == QLatin1String("https")) {
            // Encoded, so that the one link opener's strict reading sees the
            // same address the tolerant reading made.
            return ui.open_link(url.toString(QUrl::FullyEncoded).toStdString());
        }
        if (url.isValid() && scheme == QLatin1String("mailto") && !url.path().isEmpty()) {
            // Encoded too: the mail opener's tolerant reading gives back this address.
            const bool opened = ui.open_mail_link(url.toString(QUrl::FullyEncoded).toStdString());
            if (!opened) log::warning("The mail program did not take a mail link");
            return opened;
        }
        // A file, a program's own scheme or a bare path must never reach the
        // desktop's handler from here: it could run what it points at.
        log::warningf("Not opening an outside address (%s)",
                      scheme.isEmpty() ? std::string("no scheme") : scheme.toStdString());
    } catch (...) {
        log_caught("an outside address");
    }
    return false;
}

QString logs_folder(const QString& log_dir, const QString& config_path) {
    if (!log_dir.trimmed().isEmpty()) return log_dir;
    if (config_path.isEmpty()) return {};
    return QFileInfo(config_path).absolutePath();
}

void open_logs_folder(controls::UiPorts& ui, QWidget* parent, const ConfigManager* config) {
    QString log_dir;
    try {
        log_dir = QString::fromStdString(log::get_log_dir());
    } catch (...) {
        log_caught("the log folder");
    }
    QString config_path;
    try {
        config_path = QString::fromStdString(config ? config->path() : ConfigManager::default_path());
    } catch (...) {
        log_caught("the configuration's folder");
    }
    const QString folder = logs_folder(log_dir, config_path);
    bool opened = false;
    try {
        opened = !folder.isEmpty() && ui.open_folder(folder);
    } catch (...) {
        log_caught("opening the log folder");
    }
    if (opened) return;
    try {
        ui.alert(parent, QString::fromLatin1(kLogsTitle),
                 QString::fromLatin1(kLogsStoredAt) + QStringLiteral("<br>") + controls::plain_html(folder));
    } catch (...) {
        log_caught("the Logs box");
    }
}

}  // namespace orvane::gui::settings_page
