#include "core/shutdown_bound.h"

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/caught.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/worker_threads.h"

namespace orvane {

namespace {

using steady = std::chrono::steady_clock;

struct QuitClock {
    std::mutex mu;
    std::optional<steady::time_point> deadline;
    std::function<void()> final_save;
};

// Never destroyed: a bound may fire while statics go away.
QuitClock& quit_clock() {
    static auto* c = new QuitClock;
    return *c;
}

}  // namespace

void start_quit_clock(std::chrono::milliseconds limit) {
    QuitClock& c = quit_clock();
    const std::lock_guard lock(c.mu);
    if (!c.deadline) c.deadline = steady::now() + limit;
}

std::chrono::milliseconds quit_time_left(std::chrono::milliseconds cap) {
    QuitClock& c = quit_clock();
    const std::lock_guard lock(c.mu);
    if (!c.deadline) return std::max(cap, std::chrono::milliseconds(0));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*c.deadline - steady::now());
    return std::max(std::min(cap, left), std::chrono::milliseconds(0));
}

void reset_quit_clock_for_tests() {
    QuitClock& c = quit_clock();
    const std::lock_guard lock(c.mu);
    c.deadline.reset();
}

void quit_the_program() { QCoreApplication::exit(0); }

void set_final_save(std::function<void()> save) {
    QuitClock& c = quit_clock();
    const std::lock_guard lock(c.mu);
    c.final_save = std::move(save);
}

bool run_final_save(std::chrono::milliseconds bound) {
    std::function<void()> save;
    {
        QuitClock& c = quit_clock();
        const std::lock_guard lock(c.mu);
        save = c.final_save;
    }
    if (!save) return true;
    // On a thread of its own, so a save stuck on a store's lock cannot hold
    // the way out; it is left to the process's end past the bound.
    struct Done {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    try {
        workers::start("final-save", [save, done] {
            try {
                save();
            } catch (...) {
                log_caught("final save");
            }
            {
                const std::lock_guard lock(done->mu);
                done->done = true;
            }
            done->cv.notify_all();
        });
    } catch (...) {
        log_caught("final save: its thread");
        return false;
    }
    std::unique_lock lock(done->mu);
    if (done->cv.wait_for(lock, bound, [&done] { return done->done; })) return true;
    log::warning("Shutdown: the final save did not end in time - leaving without it");
    return false;
}

ShutdownBound::ShutdownBound(std::string what, std::chrono::milliseconds bound, int code, Leave leave) {
    watcher_ = std::thread([this, what = std::move(what), bound, code, leave = std::move(leave)] {
        std::unique_lock lock(mu_);
        if (cv_.wait_for(lock, bound, [this] { return done_; })) return;
        lock.unlock();
        if (leave) leave(what, code);
    });
}

ShutdownBound::~ShutdownBound() {
    {
        std::lock_guard lock(mu_);
        done_ = true;
    }
    cv_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void ShutdownBound::leave_process(const std::string& what, int code) {
    log::warningf("Shutdown: %s did not end in time - leaving without waiting for it", what);
    (void)run_final_save(std::chrono::seconds(2));
    try {
        run_marker().note_shutdown_complete();
    } catch (...) {
        log_caught("shutdown note: on a bounded exit");  // leaving matters more than the note
    }
    std::_Exit(code);
}

}  // namespace orvane
