#include "gui/preferences/account/auth_worker.h"

#include <set>

namespace orvane::gui::account {

namespace {

std::set<AuthWorker*>& live_workers() {
    static std::set<AuthWorker*> set;
    return set;
}

}  // namespace

AuthWorker::AuthWorker(Call call) : call_(std::move(call)) { setObjectName(QStringLiteral("auth-worker")); }

AuthWorker* AuthWorker::start_call(Call call) { return start_call(std::move(call), nullptr, {}); }

AuthWorker* AuthWorker::start_call(Call call, QObject* context,
                                   std::function<void(const auth::AuthResult&)> on_done) {
    static const int registered = qRegisterMetaType<orvane::auth::AuthResult>();
    (void)registered;
    auto* worker = new AuthWorker(std::move(call));
    if (context && on_done) connect(worker, &AuthWorker::done, context, std::move(on_done));
    live_workers().insert(worker);
    // `finished` is delivered on the GUI thread, after `done`.
    connect(worker, &QThread::finished, worker, [worker] {
        live_workers().erase(worker);
        worker->deleteLater();
    });
    worker->start();
    return worker;
}

int AuthWorker::live() { return static_cast<int>(live_workers().size()); }

void AuthWorker::run() {
    auth::AuthResult result;
    try {
        result = call_ ? call_() : auth::AuthResult{};
    } catch (const std::exception& e) {
        result = auth::AuthResult{};
        result.error_code = "unexpected";
        result.error_message = e.what();
    } catch (...) {
        result = auth::AuthResult{};
        result.error_code = "unexpected";
        result.error_message = "Unexpected error.";
    }
    emit done(result);
}

}  // namespace orvane::gui::account
