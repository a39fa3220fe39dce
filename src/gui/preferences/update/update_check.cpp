#include "gui/preferences/update/update_check.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/update_settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "orvane_version.h"

namespace orvane::gui::update {

namespace {

QString first_points(const QList<uint>& points, qsizetype n) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n);
}

bool secure_web_address(const std::string& text) {
    const QUrl url(QString::fromStdString(text).trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().toLower() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

QString shown_notes(const QString& notes) {
    const QString trimmed = notes.trimmed();
    const QList<uint> points = trimmed.toUcs4();
    if (points.size() <= NOTES_WHOLE_UP_TO) return trimmed;
    return first_points(points, NOTES_CUT_TO) + QStringLiteral("…");
}

QString update_message_html(const json& manifest, const QString& running) {
    QString version;
    if (manifest.is_object()) {
        auto it = manifest.find("version");
        if (it != manifest.end() && it->is_string()) version = QString::fromStdString(it->get<std::string>()).trimmed();
    }
    if (version.isEmpty()) version = QStringLiteral("?");
    QString html =
        QStringLiteral("Orvane v<b>%1</b> is available <span style=\"color:%2\">(you're on v%3)</span>.<br><br>")
            .arg(controls::plain_html(version), QString::fromLatin1(VERSION_GREY), controls::plain_html(running));
    QString notes;
    if (manifest.is_object()) {
        auto it = manifest.find("notes");
        if (it != manifest.end() && it->is_string())
            notes = shown_notes(QString::fromStdString(it->get<std::string>()));
    }
    if (!notes.isEmpty())
        html += QStringLiteral("<i>What's new:</i><br>") + controls::plain_html(notes) + QStringLiteral("<br><br>");
    html += QStringLiteral(
        "Click <b>Download</b> to open the installer in your browser, then re-run it to upgrade.&nbsp; Your data and "
        "settings carry over.");
    return html;
}

std::string download_address(const json& manifest, const ConfigManager* config) {
    if (manifest.is_object()) {
        auto it = manifest.find("url");
        if (it != manifest.end() && it->is_string() && secure_web_address(it->get<std::string>()))
            return QString::fromStdString(it->get<std::string>()).trimmed().toStdString();
    }
    // An installer address that is not https (or none) is never handed to
    // the desktop: the person gets the download page instead.
    try {
        if (config) return settings::update_download_page_url.get(*config);
    } catch (...) {
        log_caught("update: the download page");
    }
    return settings::update_download_page_url.default_value();
}

void show_update_available(controls::UiPorts& ui, QWidget* parent, const json& manifest, const QString& running,
                           const ConfigManager* config) {
    try {
        if (!ui.confirm(parent, QString::fromLatin1(UPDATE_TITLE), update_message_html(manifest, running),
                        QString::fromLatin1(DOWNLOAD), QString::fromLatin1(LATER)))
            return;
        std::string why;
        if (!ui.open_link(download_address(manifest, config), &why))
            log::infof("Update: the download did not open (%s)", why);
    } catch (...) {
        log_caught("the update message");
    }
}

std::string running_version() {
    const std::string v = ORVANE_VERSION;
    return v.empty() ? std::string("0.0.0-dev") : v;
}

UpdateCheck::UpdateCheck(controls::UiPorts& ui, UpdateCheckServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {}

void UpdateCheck::toast(const QString& kind, const QString& text) {
    try {
        if (s_.window) ui_.toast(s_.window, kind, text);
    } catch (...) {
        log_caught("update: a toast");
    }
}

void UpdateCheck::release_button() {
    if (button_) button_->setEnabled(true);
    button_ = nullptr;
}

void UpdateCheck::run(QAbstractButton* button) {
    try {
        if (!updater_) {
            updater_ = new Updater(s_.config, s_.running_version, this, s_.manifest_url);
            connect(updater_, &Updater::update_available, this, &UpdateCheck::on_update_available);
            connect(updater_, &Updater::no_update, this, &UpdateCheck::on_no_update);
            connect(updater_, &Updater::check_failed, this, &UpdateCheck::on_check_failed);
        }
        toast(QStringLiteral("info"), QString::fromUtf8(CHECKING));
        if (button && !updater_->checking()) {
            button_ = button;
            button->setEnabled(false);
        }
        updater_->check_async(true);
    } catch (...) {
        log_caught("the manual update check");
        release_button();
    }
}

void UpdateCheck::on_update_available(const json& manifest) {
    release_button();
    show_update_available(ui_, s_.window, manifest, QString::fromStdString(s_.running_version), s_.config);
}

void UpdateCheck::on_no_update() {
    release_button();
    toast(QStringLiteral("success"), QString::fromLatin1(LATEST).arg(QString::fromStdString(s_.running_version)));
}

void UpdateCheck::on_check_failed(const QString& reason) {
    release_button();
    toast(QStringLiteral("warning"), QString::fromLatin1(CHECK_FAILED).arg(reason));
}

}  // namespace orvane::gui::update
