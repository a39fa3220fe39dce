#include "core/clock.h"

#include <algorithm>
#include <chrono>

namespace orvane {

namespace {

class SystemClock final : public Clock {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    double monotonic() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

const SystemClock g_system;
std::atomic<const Clock*> g_clock{nullptr};

}  // namespace

const Clock& clock() {
    const Clock* c = g_clock.load();
    return c ? *c : g_system;
}

void set_clock(const Clock* c) { g_clock.store(c); }

double now() { return clock().now(); }
double monotonic_now() { return clock().monotonic(); }

QDateTime local_from_epoch(double t) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t * 1000.0), Qt::LocalTime);
}

QDateTime local_now() { return local_from_epoch(now()); }

double ManualClock::now() const {
    std::lock_guard lock(mu_);
    return t_;
}

double ManualClock::monotonic() const {
    std::lock_guard lock(mu_);
    return mono_;
}

double ManualClock::real_wait(double seconds) const { return std::min(seconds, 0.005); }

void ManualClock::set(double epoch) {
    std::lock_guard lock(mu_);
    if (epoch > t_) mono_ += epoch - t_;
    t_ = epoch;
}

void ManualClock::advance(double seconds) {
    std::lock_guard lock(mu_);
    t_ += seconds;
    mono_ += seconds;
}

void ManualClock::set_local(const QDateTime& local) {
    set(static_cast<double>(local.toMSecsSinceEpoch()) / 1000.0);
}

}  // namespace orvane
