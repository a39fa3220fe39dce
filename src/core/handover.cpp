#include "core/handover.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <mutex>
#include <utility>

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

}  // namespace orvane
