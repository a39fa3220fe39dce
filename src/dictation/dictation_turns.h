// One dictation at a time, and each result its own.  Stopping a dictation
// marks it finished at once, yet its worker goes on writing up the words
// (and a clean-up pass may follow); a press meanwhile must not open a
// second microphone whose pill the first one's late words would close.
// So a press waits while the last dictation is still in flight, and a
// worker's signals are dropped once it is no longer the current one.  A
// cancelled dictation is let go of at once (the key works again) and its
// thread is parked until it ends, since a running thread object must never
// be destroyed.
//
// Everything here runs on the GUI thread, which alone touches the state.
// It reads and logs no word anyone said.
#pragma once

#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace orvane::dictation {

inline constexpr char STILL_FINISHING[] = "I am still writing up your last dictation. Press again in a moment.";

// The fields of the dictation state these rules read and write.  Workers
// are threads: the speech worker, and the clean-up pass.
struct DictationTurns {
    std::shared_ptr<QThread> worker;                  // the current speech worker, or none
    std::shared_ptr<QThread> polish;                  // the pending clean-up pass, or none
    std::vector<std::shared_ptr<QThread>> abandoned;  // let go of, still running
};

// True while the worker's thread runs (none: false).
bool still_finishing(const QThread* worker);
// True while the last dictation is recording, being written up or being
// cleaned up.
bool in_flight(const DictationTurns& state);
// Cancels the current worker and lets go of it and of the clean-up pass
// (whose result is then dropped); whatever still runs is parked, and
// parked threads that have ended are dropped.  The worker let go of, or
// none.
std::shared_ptr<QThread> abandon(DictationTurns& state);

// A handler that calls `fn` only while `worker` is the state's current
// worker; otherwise it calls `on_stale` (when given, its failures ignored)
// and does nothing.  The handler refers to the state, which outlives it
// (the controller keeps both).
template <class... Args>
std::function<void(Args...)> only_if_current(const DictationTurns& state, const QThread* worker,
                                             std::type_identity_t<std::function<void(Args...)>> fn,
                                             std::function<void()> on_stale = {}) {
    return [&state, worker, fn = std::move(fn), on_stale = std::move(on_stale)](Args... args) {
        if (state.worker.get() == worker && worker) {
            fn(args...);
            return;
        }
        if (on_stale) {
            try {
                on_stale();
            } catch (...) {
            }
        }
    };
}

}  // namespace orvane::dictation
