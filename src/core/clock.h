// The one clock every module reads time through, so tests can move time.
#pragma once

#include <QDateTime>
#include <atomic>
#include <mutex>

namespace orvane {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time as epoch seconds.
    virtual double now() const = 0;
    // A monotonic reading in seconds, for measuring spans and sleeps.
    virtual double monotonic() const = 0;
    // How long a thread that waits `seconds` on this clock sleeps in real
    // time before it reads the clock again: the span itself, unless the
    // clock moves by other means than time passing.
    virtual double real_wait(double seconds) const { return seconds; }
};

// The clock in use: the system clock unless a test installed another.
const Clock& clock();
void set_clock(const Clock* c);

// Shorthands over clock().
double now();
double monotonic_now();
QDateTime local_now();                 // now() as a local date and time
QDateTime local_from_epoch(double t);  // an epoch stamp as local date and time

// A clock that moves only when told.  Both readings move together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start_epoch = 1'765'000'000.0) : t_(start_epoch) {}
    double now() const override;
    double monotonic() const override;
    // A test moves this clock at any moment: waiters look again every few
    // milliseconds.
    double real_wait(double seconds) const override;
    void set(double epoch);
    void advance(double seconds);
    // Set the wall clock to a local date and time.
    void set_local(const QDateTime& local);

private:
    mutable std::mutex mu_;
    double t_;
    double mono_ = 1000.0;
};

// Installs a clock for the life of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(const Clock& c) { set_clock(&c); }
    ~ScopedClock() { set_clock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace orvane
