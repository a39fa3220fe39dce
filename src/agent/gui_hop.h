// How agent tools reach the GUI thread, where every store call is made.
//
// A tool hands its call to a `RunOnGui` with the wait it allows and a
// ticket.  The call runs on the GUI thread in turn with everything queued
// there, and the tool's thread waits for it.  When the wait runs out before
// the call began, the ticket is marked abandoned and the call is dropped,
// never run later: a capture or a change the agent was told failed must not
// land behind its back.  A call that already began when the wait ran out
// finishes (it may be holding a confirmation on screen); the waiter is told
// which of the two happened.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orvane::agent {

inline constexpr const char* GUI_WAIT_MESSAGE = "waiting for on-screen input in Orvane";

// The shared state of one hopped call.
class HopTicket {
public:
    // The GUI side, before it runs the call: false when the call was abandoned.
    bool begin();
    // The waiting side, when its wait ran out: true when the call had not
    // begun (it is now dropped), false when it is already running.
    bool abandon();
    bool abandoned() const { return state_.load() == kAbandoned; }

private:
    static constexpr int kWaiting = 0, kRunning = 1, kAbandoned = 2;
    std::atomic<int> state_{kWaiting};
};

// The wait ran out.  `started` says whether the call began (and so may
// still finish) or was dropped unrun.
class GuiWaitTimeout : public std::runtime_error {
public:
    explicit GuiWaitTimeout(bool started) : std::runtime_error(GUI_WAIT_MESSAGE), started_(started) {}
    bool started() const { return started_; }

private:
    bool started_;
};

// Runs `call` on the GUI thread and returns once it finished; throws
// GuiWaitTimeout when `wait_seconds` ran out first.  `call` never throws
// (a tool's call keeps its own failure for the tool to raise again).
using RunOnGui = std::function<void(const std::function<void()>& call, double wait_seconds,
                                    const std::shared_ptr<HopTicket>& ticket)>;

// A RunOnGui over a way to queue work on the GUI thread (the main window's
// run-on-main signal, or a test's own thread).
RunOnGui hop_through(std::function<void(std::function<void()>)> post);

}  // namespace orvane::agent
