// The clock shared with the phone: this machine's time plus the offset to
// the backend's clock.  A timer's own instants (its start, pause and end)
// are read on it, so both devices derive one countdown from the same start;
// every other stamp of the program stays on clock() (core/clock.h).
//
// The offset is 0 until the sync area measures one and sets it (or installs
// a clock of its own).  Safe from any thread; never throws.
#pragma once

#include <atomic>

namespace orvane {

class SyncClock {
public:
    virtual ~SyncClock() = default;
    // This machine's epoch seconds (through clock()) plus offset().
    virtual double now() const;
    // Seconds to add to one of this machine's epochs to get the shared
    // clock's reading; 0 until measured.
    virtual double offset() const = 0;
};

// A shared clock with an offset anyone may set: the program's own until
// the sync area measures one, and the one tests drive.
class OffsetSyncClock final : public SyncClock {
public:
    explicit OffsetSyncClock(double offset = 0.0) : offset_(offset) {}
    double offset() const override { return offset_.load(std::memory_order_relaxed); }
    void set_offset(double seconds);

private:
    std::atomic<double> offset_;
};

// The shared clock in use: the program's OffsetSyncClock unless another
// was installed.
const SyncClock& sync_clock();
// The program's own shared clock (its offset is what sync sets).
OffsetSyncClock& default_sync_clock();
void set_sync_clock(const SyncClock* c);

// Installs a shared clock for the life of the object (tests).
class ScopedSyncClock {
public:
    explicit ScopedSyncClock(const SyncClock& c) { set_sync_clock(&c); }
    ~ScopedSyncClock() { set_sync_clock(nullptr); }
    ScopedSyncClock(const ScopedSyncClock&) = delete;
    ScopedSyncClock& operator=(const ScopedSyncClock&) = delete;
};

}  // namespace orvane
