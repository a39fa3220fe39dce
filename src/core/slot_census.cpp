#include "core/slot_census.h"

namespace orvane::wiring {

namespace {

struct Noted {
    Census census;
    long long ns = 0;
};

Noted& hand_overs() {
    static Noted n;
    return n;
}

}  // namespace

void Census::add(const Census& other) {
    empty_.insert(empty_.end(), other.empty_.begin(), other.empty_.end());
    lacking_.insert(lacking_.end(), other.lacking_.begin(), other.lacking_.end());
    slots_ += other.slots_;
    parts_ += other.parts_;
}

Census& noted() { return hand_overs().census; }

long long noted_nanoseconds() { return hand_overs().ns; }

void add_noted_nanoseconds(long long ns) { hand_overs().ns += ns; }

void forget_noted() { hand_overs() = Noted{}; }

}  // namespace orvane::wiring
