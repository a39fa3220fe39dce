#include "sync/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/sync_clock.h"

namespace orvane::sync::server_clock {

namespace {

struct Shared {
    std::recursive_mutex mu;
    std::deque<double> samples;
    State figures;
};

Shared& shared() {
    static Shared s;
    return s;
}

double median_of(std::deque<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Under the lock: the estimate from the samples, handed to the shared clock.
void recompute(Shared& s) {
    s.figures.offset = median_of(s.samples);
    s.figures.samples = s.samples.size();
    s.figures.measured_yet = !s.samples.empty();
    default_sync_clock().set_offset(s.figures.offset);
}

void count_ignored() {
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    ++s.figures.ignored;
}

// A number as the answer carried it: missing (0), a number, or not one.
enum class Read { Missing, Number, Bad };

Read read_number(const json& v, double& out) {
    out = 0.0;
    if (v.is_null()) return Read::Missing;
    if (v.is_number()) {
        out = v.get<double>();
        return std::isfinite(out) ? Read::Number : Read::Bad;
    }
    if (v.is_string()) {
        // A number written as text is still the server's time.
        const std::string text = v.get<std::string>();
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        if (!text.empty() && end && *end == '\0' && std::isfinite(out)) return Read::Number;
    }
    return Read::Bad;
}

}  // namespace

bool observe(const json& server_now, double sent_at, std::optional<double> received_at) {
    double server = 0.0;
    switch (read_number(server_now, server)) {
    case Read::Bad:
        count_ignored();
        return false;
    case Read::Missing:
        return false;  // an older service that sends no time: no sample, not a bad one
    case Read::Number:
        break;
    }
    return observe(server, sent_at, received_at);
}

bool observe(double server_now, double sent_at, std::optional<double> received_at) {
    const double received = received_at ? *received_at : orvane::now();
    if (!std::isfinite(server_now) || !std::isfinite(sent_at) || !std::isfinite(received)) {
        count_ignored();
        return false;
    }
    if (server_now <= 0 || sent_at <= 0) return false;
    const double rtt = received - sent_at;
    if (rtt < 0 || rtt > MAX_RTT_S) {
        count_ignored();
        return false;
    }
    // Both legs taken as equally long, which holds only for a short round trip.
    const double sample = server_now - (sent_at + received) / 2.0;
    if (std::fabs(sample) > MAX_OFFSET_S) {
        count_ignored();
        return false;
    }
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    s.samples.push_back(sample);
    while (s.samples.size() > SAMPLE_WINDOW) s.samples.pop_front();
    ++s.figures.measured;
    s.figures.last_at = received;
    s.figures.last_rtt = rtt;
    s.figures.last_sample = sample;
    recompute(s);
    return true;
}

double offset() {
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    return s.figures.offset;
}

double now() { return orvane::now() + offset(); }

bool measured() {
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    return !s.samples.empty();
}

State state() {
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    return s.figures;
}

void reset() {
    Shared& s = shared();
    std::lock_guard lock(s.mu);
    s.samples.clear();
    s.figures = State{};
    recompute(s);
}

}  // namespace orvane::sync::server_clock
