// A thread of its own that asks the session bus, one call after the other,
// so nobody who hands it a call ever waits on a service that is slow or
// never answers.  Each user makes its own (a file manager that hangs must
// not hold up a desktop notice).  It is never destroyed: a call may still be
// on its way while the program ends.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orvane::os::linux_backend {

class SessionBusWorker {
public:
    // `bus`: the worker's connection, null when there is no session bus.
    // `fresh`: the connection is a new one (what was learnt of the services
    // on the last one may be stale).  Runs on the worker's thread.
    using Call = std::function<void(GDBusConnection* bus, bool fresh)>;

    // `thread_name` is what the thread is listed as (at most 15 characters).
    explicit SessionBusWorker(const char* thread_name) : name_(thread_name) {}
    SessionBusWorker(const SessionBusWorker&) = delete;
    SessionBusWorker& operator=(const SessionBusWorker&) = delete;

    // Queues the call and returns at once; the thread starts on first use.
    void push(Call call);

private:
    void run();
    GDBusConnection* connect(bool* fresh);

    const char* name_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Call> calls_;
    bool started_ = false;
    // Touched only on the worker's thread.
    GDBusConnection* bus_ = nullptr;
};

}  // namespace orvane::os::linux_backend
