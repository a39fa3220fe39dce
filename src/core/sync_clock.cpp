#include "core/sync_clock.h"

#include <cmath>

#include "core/clock.h"

namespace orvane {

namespace {
std::atomic<const SyncClock*> g_sync_clock{nullptr};
}  // namespace

double SyncClock::now() const {
    const double off = offset();
    return orvane::now() + (std::isfinite(off) ? off : 0.0);
}

void OffsetSyncClock::set_offset(double seconds) {
    offset_.store(std::isfinite(seconds) ? seconds : 0.0, std::memory_order_relaxed);
}

OffsetSyncClock& default_sync_clock() {
    static OffsetSyncClock clock;
    return clock;
}

const SyncClock& sync_clock() {
    const SyncClock* c = g_sync_clock.load(std::memory_order_acquire);
    return c ? *c : default_sync_clock();
}

void set_sync_clock(const SyncClock* c) { g_sync_clock.store(c, std::memory_order_release); }

}  // namespace orvane
