// A bound on a wait at the way out.  Joining a thread that is stuck (a tick
// waiting on a hung system call, say) would keep a quitting program alive
// with no window; past the bound the process leaves without it: the log is
// already written line by line, the run is noted as ended, and the exit
// skips every destructor (no running thread is torn down under itself).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane {

class ShutdownBound {
public:
    using Leave = std::function<void(const std::string& what, int code)>;

    // Watches from now until this is destroyed.
    ShutdownBound(std::string what, std::chrono::milliseconds bound, int code, Leave leave = leave_process);
    ~ShutdownBound();
    ShutdownBound(const ShutdownBound&) = delete;
    ShutdownBound& operator=(const ShutdownBound&) = delete;

    // Logs the overrun, notes the shutdown as complete and ends the process
    // with `code` at once.
    static void leave_process(const std::string& what, int code);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace orvane
