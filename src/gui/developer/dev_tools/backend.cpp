#include "gui/developer/dev_tools/backend.h"

#include "core/auth_client.h"
#include "core/settings.h"

#ifndef ORVANE_STAGING_BACKEND_URL
#define ORVANE_STAGING_BACKEND_URL "https://staging.zuveve-backend.orvane.app"
#endif

namespace orvane::gui::dev_tools {

QString dev_backend_prod() { return QString::fromStdString(settings::hosted_backend_url.default_value()); }

QString dev_backend_staging() { return QStringLiteral(ORVANE_STAGING_BACKEND_URL); }

QString backend_in_force(const QString& stored_override) {
    const QString own = stored_override.trimmed();
    if (own.isEmpty() || !auth::backend_override_ok(own.toStdString())) return dev_backend_prod();
    return own;
}

QString backend_status_html(const QString& in_force) {
    QString word;
    QString colour;
    if (in_force == dev_backend_staging()) {
        word = QStringLiteral("STAGING");
        colour = QStringLiteral("#F2C230");
    } else if (in_force == dev_backend_prod()) {
        word = QStringLiteral("PRODUCTION");
        colour = QStringLiteral("#3ddc97");
    } else {
        word = in_force.toHtmlEscaped();
        colour = QStringLiteral("#5ee7e7");
    }
    return QStringLiteral("Currently calling: <b style=\"color: %1;\">%2</b>").arg(colour, word);
}

}  // namespace orvane::gui::dev_tools
