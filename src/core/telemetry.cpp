#include "core/telemetry.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QUuid>
#include <optional>
#include <utility>

#include "core/auth_client.h"
#include "core/config_manager.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/worker_threads.h"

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

namespace {

// (url, body) of one event while the switch is on; nothing otherwise.
std::optional<std::pair<std::string, std::string>> usage_request(const std::string& event, ConfigManager& config) {
    if (!is_enabled(config)) return std::nullopt;
    const std::string name = event_name(event);
    if (name.empty()) return std::nullopt;
    const std::string base = auth::backend_base_url(config);
    if (base.empty()) return std::nullopt;
    return std::make_pair(base + ROUTE,
                          dump(json{{"install_id", install_id(config)}, {"events", json::array({name})}}, -1, false));
}

bool post(const std::string& url, const std::string& body) {
    http::Options o;
    o.connect_timeout_ms = TIMEOUT_MS;
    o.total_timeout_ms = TIMEOUT_MS;
    o.max_retries = 0;
    http::Request req;
    req.method = "POST";
    req.url = url;
    req.headers = {{"Content-Type", "application/json"}, {"User-Agent", USER_AGENT}};
    req.body = body;
    const auto answer = http::HttpClient(o).send(req);
    return answer.status >= 200 && answer.status < 300;
}

}  // namespace

void track(const std::string& event, ConfigManager* config) {
    try {
        if (!config) return;
        const auto request = usage_request(event, *config);
        if (!request) return;
        // The thread holds its own copies: it may still run while the
        // program ends, and then touches nothing of the program's.
        QThread* thread = QThread::create([url = request->first, body = request->second] {
            try {
                (void)post(url, body);
            } catch (...) {
                // A lost count is nothing to report.
            }
        });
        thread->setObjectName(QString::fromLatin1(THREAD_NAME));
        // Deleted by the application's thread once done, whoever counted.
        if (QCoreApplication* app = QCoreApplication::instance()) thread->moveToThread(app->thread());
        workers::hold(thread);
        thread->start();
    } catch (...) {
        // Counting never fails its caller.
    }
}

bool send_now(const std::string& event, ConfigManager& config) {
    try {
        const auto request = usage_request(event, config);
        return request && post(request->first, request->second);
    } catch (...) {
        return false;
    }
}

}  // namespace orvane::telemetry
