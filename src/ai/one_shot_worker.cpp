#include "ai/one_shot_worker.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

#include "core/worker_threads.h"

namespace orvane::ai {

OneShotWorker::OneShotWorker(Call call, QObject* parent) : QThread(parent), call_(std::move(call)) {}

OneShotWorker::~OneShotWorker() {
    const std::lock_guard lock(call_mu_);
    call_ = nullptr;
}

void OneShotWorker::run() {
    Call call;
    {
        const std::lock_guard lock(call_mu_);
        call.swap(call_);
    }
    std::string out;
    try {
        if (call) out = call();
    } catch (...) {
        out.clear();
    }
    // What the call holds goes here, on the thread that used it, and not
    // later with the worker on the GUI thread: the last owner of the engine
    // then destroys it after this thread's last use of it, through the
    // shared count, instead of through Qt's event queue alone.
    call = nullptr;
    emit done(QString::fromStdString(out));
}

LiveWorkers::~LiveWorkers() {
    for (QThread* w : live_) {
        w->disconnect(this);
        // One still stuck in its request after 3 s is left to the end of the
        // process: a running thread object is never destroyed.
        if (w->wait(3000)) delete w;
    }
}

void LiveWorkers::start(QThread* worker) {
    if (!worker) return;
    worker->setParent(nullptr);
    if (worker->objectName().isEmpty()) worker->setObjectName(QStringLiteral("ai-request"));
    if (!workers::held(worker)) workers::watch(worker);
    live_.insert(worker);
    connect(worker, &QThread::finished, this, [this, worker] {
        live_.erase(worker);
        worker->deleteLater();
    });
    worker->start();
}

LiveWorkers& live_workers() {
    // Parented to the application, so it goes (waiting for its workers)
    // before the application object does.
    static QPointer<LiveWorkers> set;
    if (!set) set = new LiveWorkers(QCoreApplication::instance());
    return *set;
}

}  // namespace orvane::ai
