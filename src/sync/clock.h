// What time the backend thinks it is, estimated from the `now` that every
// pull and held-wait answer carries.  Only timers read it: both devices
// derive one countdown from the same start, so a computer whose clock runs
// a second fast must not show the end a second early.
//
// One process-wide estimate (one server): the median of the newest five
// believed samples, 0 until the first.  Every change also sets the offset of
// the program's shared clock (core/sync_clock.h), which the timer store and
// the timer pill read.  Safe from any thread; nothing here ever throws or
// logs.
#pragma once

#include <cstddef>
#include <optional>

#include "core/json.h"

namespace orvane::sync::server_clock {

inline constexpr double MAX_RTT_S = 2.0;
inline constexpr std::size_t SAMPLE_WINDOW = 5;
inline constexpr double MAX_OFFSET_S = 86400.0;

// The figures the developer section shows.
struct State {
    long long measured = 0;  // samples believed
    long long ignored = 0;   // samples discarded
    double last_at = 0.0;    // local time the last believed answer arrived
    double last_rtt = 0.0;   // its round trip
    double last_sample = 0.0;
    double offset = 0.0;
    std::size_t samples = 0;  // held now
    bool measured_yet = false;
};

// One answer's server time: `server_now` as it came (a number; null or a
// missing field is no sample; anything else that is not a number is a bad
// one), `sent_at` the local time just before sending, `received_at` the
// local time the answer arrived (now when not given).  Whether the sample
// was believed.
bool observe(const json& server_now, double sent_at, std::optional<double> received_at = std::nullopt);
// The same for a server time already read as a number.
bool observe(double server_now, double sent_at, std::optional<double> received_at = std::nullopt);

// Seconds the server is ahead of this computer (negative when behind).
double offset();
// This computer's local time plus offset(): the server's epoch seconds.
double now();
// Whether any sample is held.
bool measured();
State state();
// Forgets every sample and figure; the offset goes back to 0.
void reset();

}  // namespace orvane::sync::server_clock
