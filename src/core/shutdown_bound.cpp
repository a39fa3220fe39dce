#include "core/shutdown_bound.h"

#include <cstdlib>

#include "core/caught.h"
#include "core/log.h"
#include "core/run_marker.h"

namespace orvane {

ShutdownBound::ShutdownBound(std::string what, std::chrono::milliseconds bound, int code, Leave leave) {
    watcher_ = std::thread([this, what = std::move(what), bound, code, leave = std::move(leave)] {
        std::unique_lock lock(mu_);
        if (cv_.wait_for(lock, bound, [this] { return done_; })) return;
        lock.unlock();
        if (leave) leave(what, code);
    });
}

ShutdownBound::~ShutdownBound() {
    {
        std::lock_guard lock(mu_);
        done_ = true;
    }
    cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void ShutdownBound::leave_process(const std::string& what, int code) {
    log::warningf("Shutdown: %s did not end in time - leaving without waiting for it", what);
    try {
        run_marker().note_shutdown_complete();
    } catch (...) {
        log_caught("shutdown note: on a bounded exit");  // leaving matters more than the note
    }
    std::_Exit(code);
}

}  // namespace orvane
