#include "core/telemetry.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QUuid>

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::telemetry {

bool is_enabled(const ConfigManager& config) {
    try {
        return settings::usage_analytics_opt_in.get(config);
    } catch (...) {
        return false;
    }
}

std::string install_id(ConfigManager& config) {
    std::string id;
    try {
        id = trim(settings::usage_install_id.get(config));
    } catch (...) {
        id.clear();
    }
    if (!id.empty()) return id;
    id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    try {
        settings::usage_install_id.set(config, id);
    } catch (...) {
        // Not kept: this ping still goes with the new id.
    }
    return id;
}

std::string event_name(const std::string& event) { return QString::fromStdString(trim(event)).toLower().toStdString(); }

void track(const std::string& event, ConfigManager* config) {
    try {
        if (!config || !is_enabled(*config)) return;
        const std::string name = event_name(event);
        if (name.empty()) return;
        const std::string base = auth::backend_base_url(*config);
        if (base.empty()) return;
        const std::string body =
            dump(json{{"install_id", install_id(*config)}, {"events", json::array({name})}}, -1, false);
        // The thread holds its own copies: it may still run while the
        // program ends, and then touches nothing of the program's.
        QThread* thread = QThread::create([url = base + ROUTE, body] {
            try {
                http::Options o;
                o.connect_timeout_ms = TIMEOUT_MS;
                o.total_timeout_ms = TIMEOUT_MS;
                o.max_retries = 0;
                http::Request req;
                req.method = "POST";
                req.url = url;
                req.headers = {{"Content-Type", "application/json"}, {"User-Agent", USER_AGENT}};
                req.body = body;
                (void)http::HttpClient(o).send(req);
            } catch (...) {
                // A lost count is nothing to report.
            }
        });
        thread->setObjectName(QString::fromLatin1(THREAD_NAME));
        // Deleted by the application's thread once done, whoever counted.
        if (QCoreApplication* app = QCoreApplication::instance()) thread->moveToThread(app->thread());
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    } catch (...) {
        // Counting never fails its caller.
    }
}

}  // namespace orvane::telemetry
