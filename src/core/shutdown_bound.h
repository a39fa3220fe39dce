// Bounds on the waits at the way out.
//
// A quit has one time limit in all (the quit clock): every wait on the way
// out (the sync workers, the background threads, the day form's workers)
// takes at most the time left on it, so a polite stop ends within seconds
// however many things are stuck at once.
//
// Joining a thread that is stuck (a tick waiting on a hung system call, say)
// would keep a quitting program alive with no window; past the bound of a
// ShutdownBound the process leaves without it: every store is flushed
// first (the final save the program set), the log is already written line
// by line, the run is noted as ended, and the exit skips every destructor
// (no running thread is torn down under itself, and nothing a thread still
// holds is destroyed).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

// The quit's whole time limit; the first call starts it, later calls
// change nothing.
void start_quit_clock(std::chrono::milliseconds limit);
// `cap`, or less when the quit clock runs and less time is left on it
// (never below zero).
std::chrono::milliseconds quit_time_left(std::chrono::milliseconds cap);
// Forgets the clock (tests only: one process quits many times).
void reset_quit_clock_for_tests();

// Quits the program from any state: ends every event loop, a modal
// question's or a setup window's own loop too, so no question on screen
// can keep the program from quitting.  The windows are not asked to close
// first: closing one may itself ask a question (and so wait for the
// person) or count as an answer (the setup wizard's close finishes the
// setup); what a window keeps at quit it keeps on about-to-quit.  GUI
// thread.
void quit_the_program();

// What every early way out runs before it leaves: the flush of every
// store.  Set by the program once its stores exist, cleared (empty) before
// they go.  Any thread.
void set_final_save(std::function<void()> save);
// Runs the final save, waiting at most `bound` for it (a store stuck on a
// lock must not keep the process from leaving); answers whether it ended.
bool run_final_save(std::chrono::milliseconds bound);

class ShutdownBound {
public:
    using Leave = std::function<void(const std::string& what, int code)>;

    // Watches from now until this is destroyed.
    ShutdownBound(std::string what, std::chrono::milliseconds bound, int code, Leave leave = leave_process);
    ~ShutdownBound();
    ShutdownBound(const ShutdownBound&) = delete;
    ShutdownBound& operator=(const ShutdownBound&) = delete;

    // Logs the overrun, runs the final save, notes the shutdown as complete
    // and ends the process with `code` at once.
    static void leave_process(const std::string& what, int code);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace orvane
