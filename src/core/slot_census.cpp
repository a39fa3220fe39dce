#include "core/slot_census.h"

#include <mutex>
#include <set>

namespace orvane::wiring {

namespace {

struct Noted {
    std::mutex mu;
    Census census;
    std::set<std::string> names;  // every name the census holds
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

void Census::add_new(const Census& other, std::set<std::string>& seen) {
    for (const std::string& name : other.empty_)
        if (seen.insert(name).second) empty_.push_back(name);
    for (const std::string& name : other.lacking_)
        if (seen.insert(name).second) lacking_.push_back(name);
    slots_ += other.slots_;
    parts_ += other.parts_;
}

Census noted() {
    Noted& n = hand_overs();
    const std::lock_guard<std::mutex> lock(n.mu);
    return n.census;
}

long long noted_nanoseconds() {
    Noted& n = hand_overs();
    const std::lock_guard<std::mutex> lock(n.mu);
    return n.ns;
}

void add_noted(const Census& read, long long ns) {
    Noted& n = hand_overs();
    const std::lock_guard<std::mutex> lock(n.mu);
    n.census.add_new(read, n.names);
    n.ns += ns;
}

void forget_noted() {
    Noted& n = hand_overs();
    const std::lock_guard<std::mutex> lock(n.mu);
    n.census = Census{};
    n.names.clear();
    n.ns = 0;
}

}  // namespace orvane::wiring
