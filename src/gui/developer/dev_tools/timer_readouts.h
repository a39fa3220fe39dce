// The texts of the developer readouts of timers, the sync cadence, the held
// wait and the phone-ring test, built from copies of what their owners
// hold, so each is a plain function of its reading.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/preferences/sync/wait_channel.h"
#include "sync/clock.h"
#include "sync/timer_push.h"

namespace orvane {
class CoworkStore;
class TimerStore;
}  // namespace orvane

namespace orvane::gui::dev_tools {

// An instant as local "%Y-%m-%d %H:%M:%S" (`with_date`) or "%H:%M:%S";
// "-" for zero or less.
QString instant_text(double epoch, bool with_date);
// "in <m>m <ss>s": the seconds to the nearest whole one, never negative.
QString in_text(double seconds);

// The clock lines the state and wait readouts end with (each line's
// leading blank line included).
QStringList clock_lines(const orvane::sync::server_clock::State& state);

// The running timer, the co-work mirror, the last six ended timers, the
// store's counts and the clock; `now` on the shared clock.
QString timer_state_text(TimerStore& store, CoworkStore* cowork, double now,
                         const orvane::sync::server_clock::State& clock = orvane::sync::server_clock::state());

// What the cadence readout is made of.
struct CadenceReading {
    double now = 0.0;
    int interval_ms = 0;
    bool budget_left = true;
    bool timer_running = false;
    double hot_until = 0.0;
    int hot_interval_ms = 0;
    bool ready = false;
    double next_allowed_at = 0.0;
    bool in_flight = false;
    std::string followup;
    int spent = 0;
    std::vector<std::pair<std::string, double>> cycles;  // (reason, at), oldest first
};
QString cadence_text(const CadenceReading& r);

// What the wait-channel readout is made of.
struct WaitReading {
    double now = 0.0;
    bool wanted = false;
    bool ready = false;
    std::vector<std::string> kinds;
    std::optional<gui::sync::WaitChannelState> channel;  // none: never started
    std::optional<orvane::sync::PushStats> ring;         // none: no sender yet
    std::optional<double> booked_at;                     // the booked ring's fire time
};
QString wait_text(const WaitReading& r,
                  const orvane::sync::server_clock::State& clock = orvane::sync::server_clock::state());

// One ring test's answer: the backend's record, or how it failed.
struct PushAnswer {
    json body;
    bool unavailable = false;  // no push routes there (404, 402, 403, 503, no network)
    bool failed = false;       // any other failure
    std::string error;
};
struct PushReport {
    QString message;
    bool error = false;
};
PushReport push_report(const QString& key, const QString& backend, const PushAnswer& answer);

}  // namespace orvane::gui::dev_tools
