#include "ai/one_shot_worker.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace orvane::ai {

OneShotWorker::OneShotWorker(Call call, QObject* parent) : QThread(parent), call_(std::move(call)) {}

void OneShotWorker::run() {
    std::string out;
    try {
        if (call_) out = call_();
    } catch (...) {
        out.clear();
    }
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
