#include "core/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/numbers.h"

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

// The clocks are never destroyed: store writers owned by objects that
// outlive main() (statics of other files, destroyed in no set order) still
// read the time while they write their last changes at exit.
const SystemClock& system_clock_instance() {
    static const SystemClock* const c = new SystemClock;
    return *c;
}

std::atomic<const Clock*> g_clock{nullptr};
// Calls under way on the installed clock.  A test installs and removes
// clocks while store writers and the monitor read time on their own
// threads; removing one waits until no call is still inside it, so a clock
// never dies under a reader.  Both sides use sequentially consistent
// operations: either the remover sees the caller counted, or the caller
// sees the new clock.
std::atomic<int> g_clock_calls{0};
std::mutex g_clock_mu;
std::vector<const Clock*> g_clocks;

template <class Read>
double read_current(Read read) {
    g_clock_calls.fetch_add(1);
    const Clock* c = g_clock.load();
    const double value = read(c ? *c : static_cast<const Clock&>(system_clock_instance()));
    g_clock_calls.fetch_sub(1);
    return value;
}

// What clock() hands out: it never goes away, and each call goes to the
// clock installed at that moment.
class CurrentClock final : public Clock {
public:
    double now() const override {
        return read_current([](const Clock& c) { return c.now(); });
    }
    double monotonic() const override {
        return read_current([](const Clock& c) { return c.monotonic(); });
    }
    double real_wait(double seconds) const override {
        return read_current([seconds](const Clock& c) { return c.real_wait(seconds); });
    }
};

}  // namespace

const Clock& clock() {
    static const CurrentClock* const c = new CurrentClock;
    return *c;
}

// A clock installs on top of the one in use; nullptr goes back to the one
// installed before it (scoped clocks nest: a test's own rig inside a
// fixture's).
void set_clock(const Clock* c) {
    {
        std::lock_guard lock(g_clock_mu);
        if (c) g_clocks.push_back(c);
        else if (!g_clocks.empty()) g_clocks.pop_back();
        g_clock.store(g_clocks.empty() ? nullptr : g_clocks.back());
    }
    while (g_clock_calls.load() != 0) std::this_thread::yield();
}

double now() { return clock().now(); }
double monotonic_now() { return clock().monotonic(); }

QDateTime local_from_epoch(double t) {
    // Stamps come from files: one far beyond any date is held to the range
    // of milliseconds (a plain cast of it is undefined); NaN reads as 0.
    return QDateTime::fromMSecsSinceEpoch(to_whole<qint64>(t * 1000.0), Qt::LocalTime);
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
