#include "oslayer/x11/session_bus_worker.h"

#include <pthread.h>

#include <thread>
#include <utility>

#include "oslayer/os.h"

namespace orvane::os::linux_backend {

void SessionBusWorker::push(Call call) {
    {
        std::lock_guard lock(mu_);
        calls_.push_back(std::move(call));
        if (!started_) {
            started_ = true;
            std::thread([this] { run(); }).detach();
        }
    }
    cv_.notify_one();
}

GDBusConnection* SessionBusWorker::connect(bool* fresh) {
    *fresh = false;
    if (bus_ && !g_dbus_connection_is_closed(bus_)) return bus_;
    if (bus_) {
        g_object_unref(bus_);
        bus_ = nullptr;
    }
    if (!session_bus_present()) return nullptr;
    GError* err = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (err) g_error_free(err);
    *fresh = bus_ != nullptr;
    return bus_;
}

void SessionBusWorker::run() {
    pthread_setname_np(pthread_self(), name_);
    for (;;) {
        Call call;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] { return !calls_.empty(); });
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        bool fresh = false;
        GDBusConnection* bus = connect(&fresh);
        try {
            call(bus, fresh);
        } catch (...) {
            // A call answers its own caller; what it throws is its own business.
        }
    }
}

}  // namespace orvane::os::linux_backend
