// Scripted process lives for tests: start times, ends after a time or
// never, ids no process holds, and a starter that records what it started
// and can refuse.  A wait never sleeps: it answers from the script at once.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "oslayer/process_life.h"

namespace orvane::os::fake {

class FakeProcessLife final : public ProcessLife {
public:
    struct Life {
        std::optional<double> started;      // nullopt: the start cannot be read
        std::optional<double> exits_after;  // seconds of waiting until it ends; nullopt: never
        bool wait_fails = false;
    };
    struct Start {
        std::vector<std::string> argv;
        std::string workdir;
    };
    void add(std::int64_t pid, Life life);
    void remove(std::int64_t pid);
    // The next `n` starts fail (-1: every start).
    void fail_starts(int n);
    std::vector<Start> starts() const;
    // The waits asked so far, as (pid, timeout).
    std::vector<std::pair<std::int64_t, double>> waits() const;

    std::optional<double> start_time(std::int64_t pid) override;
    ProcessWait wait_exit(std::int64_t pid, double timeout_s) override;
    bool start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                        std::string* error) override;

private:
    mutable std::mutex mu_;
    std::map<std::int64_t, Life> lives_;
    int failing_ = 0;
    std::vector<Start> starts_;
    std::vector<std::pair<std::int64_t, double>> waits_;
};

// Installs a fake for the scope and gives the one before back.
class ScopedFakeProcessLife {
public:
    ScopedFakeProcessLife() : previous_(set_process_life(&fake)) {}
    ~ScopedFakeProcessLife() { set_process_life(previous_); }
    ScopedFakeProcessLife(const ScopedFakeProcessLife&) = delete;
    ScopedFakeProcessLife& operator=(const ScopedFakeProcessLife&) = delete;
    FakeProcessLife fake;

private:
    ProcessLife* previous_;
};

}  // namespace orvane::os::fake
