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
//
// Switching agent access off never waits on a parked call: the server's
// `HopBoard` cuts every ticket still open, so each waiter answers at once as
// if its wait had run out (a call not yet begun is dropped), and only then
// is the listener closed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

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

    // Agent access is stopping: whoever waits on this ticket stops waiting
    // now.  The waiter's wake-up runs at once.
    void cut();
    bool is_cut() const { return cut_.load(); }
    // What wakes the waiter when the ticket is cut (in place of an earlier
    // one); runs at once when it was cut already.
    void on_cut(std::function<void()> wake);

private:
    static constexpr int kWaiting = 0, kRunning = 1, kAbandoned = 2;
    std::atomic<int> state_{kWaiting};
    std::atomic<bool> cut_{false};
    std::mutex wake_mu_;
    std::function<void()> wake_;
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

// The tickets of one server's hops.  Every call the wrapped hop carries is
// listed while its ticket lives; `close` cuts them all, and a call made
// after it fails at once without being queued.
class HopBoard {
public:
    static RunOnGui wrap(const std::shared_ptr<HopBoard>& board, RunOnGui inner);
    void close();
    // Tickets still alive (for tests and the log).
    std::size_t open_count();

private:
    void add(const std::shared_ptr<HopTicket>& ticket);

    std::mutex mu_;
    bool closed_ = false;
    std::vector<std::weak_ptr<HopTicket>> open_;
};

}  // namespace orvane::agent
