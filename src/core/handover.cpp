#include "core/handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <mutex>
#include <utility>

#include "core/caught.h"

namespace orvane {
namespace {

// Never destroyed: a hand-over may still run while statics go away at exit.
std::mutex& handover_lock() {
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// What the receiving thread runs: the lock first, so everything the sender
// did before letting go of it is seen, then the work.
struct Received {
    std::function<void()> fn;
    void operator()() {
        { const std::lock_guard<std::mutex> seen(handover_lock()); }
        if (fn) fn();
    }
};

}  // namespace

bool queue_on(QObject* context, std::function<void()> fn) {
    if (!context) return false;
    Received work{std::move(fn)};
    const std::lock_guard<std::mutex> held(handover_lock());
    return QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void start_on(QThreadPool& pool, std::function<void()> fn) {
    Received work{std::move(fn)};
    const std::lock_guard<std::mutex> held(handover_lock());
    pool.start(std::move(work));
}

bool on_gui(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto guarded = [fn = std::move(fn)] {
        try {
            if (fn) fn();
        } catch (...) {
            log_caught("a call handed to the GUI thread");
        }
    };
    if (QThread::currentThread() == app->thread()) {
        guarded();
        return true;
    }
    return queue_on(app, std::move(guarded));
}

}  // namespace orvane
