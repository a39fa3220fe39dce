#include "core/run_marker.h"

#include "core/log.h"

namespace orvane {

void LoggingRunMarker::record_exit(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_) return;
        done_ = true;
        reason_ = reason;
    }
    log::infof("Exit: %s", reason);
}

std::string LoggingRunMarker::recorded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

namespace {
std::mutex g_mutex;
std::shared_ptr<RunMarker> g_marker;
}  // namespace

RunMarker& run_marker() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_marker) g_marker = std::make_shared<LoggingRunMarker>();
    return *g_marker;
}

void install_run_marker(std::shared_ptr<RunMarker> marker) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_marker = std::move(marker);
}

}  // namespace orvane
