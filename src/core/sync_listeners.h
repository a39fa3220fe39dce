// The write hook through which the sync layer learns that a store saved.
//
// A store that sync writes into derives from SyncListenerMixin and calls
// notify_sync_listeners() at the end of every save (after releasing its own
// lock).  Listeners are held weakly: each belongs to an owner object held by
// a std::shared_ptr, and it lives only as long as that owner.  Sync builds
// new adapters every cycle; the old ones fall away with their adapters.
//
// The list may be used from any thread that saves the store; every listener
// runs on the thread that saves.  No record content passes through the hook.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/caught.h"

namespace orvane {

class SyncListenerMixin {
public:
    // Registers `fn`, called while `owner` still exists.  An expired or empty
    // owner, or an empty callable, is ignored.
    void add_sync_listener(std::weak_ptr<const void> owner, std::function<void()> fn) {
        if (owner.expired() || !fn) return;
        std::lock_guard lock(sync_listeners_mu_);
        sync_listeners_.push_back({std::move(owner), std::move(fn)});
    }

    // Registers a method of the owner (the owner is the object itself).
    template <class T>
    void add_sync_listener(const std::shared_ptr<T>& owner, void (T::*method)()) {
        if (!owner || !method) return;
        T* self = owner.get();
        add_sync_listener(std::weak_ptr<const void>(owner), [self, method] { (self->*method)(); });
    }

    // Calls every listener whose owner still exists, once, in registration
    // order; a listener that throws does not stop the others.  Listeners
    // whose owner is gone are dropped.
    void notify_sync_listeners() {
        std::vector<std::pair<std::shared_ptr<const void>, std::function<void()>>> live;
        {
            std::lock_guard lock(sync_listeners_mu_);
            if (sync_listeners_.empty()) return;
            std::vector<Listener> kept;
            kept.reserve(sync_listeners_.size());
            for (Listener& l : sync_listeners_) {
                // Holding the owner keeps it alive for the call.
                if (std::shared_ptr<const void> owner = l.owner.lock()) {
                    live.emplace_back(std::move(owner), l.fn);
                    kept.push_back(std::move(l));
                }
            }
            sync_listeners_ = std::move(kept);
        }
        for (auto& [owner, fn] : live) {
            try {
                fn();
            } catch (...) {
                log_caught("sync listener");
                // A failing listener never fails the save or the others.
            }
        }
    }

    std::size_t sync_listener_count() const {
        std::lock_guard lock(sync_listeners_mu_);
        return sync_listeners_.size();
    }

protected:
    SyncListenerMixin() = default;
    ~SyncListenerMixin() = default;

private:
    struct Listener {
        std::weak_ptr<const void> owner;
        std::function<void()> fn;
    };
    mutable std::mutex sync_listeners_mu_;
    std::vector<Listener> sync_listeners_;
};

}  // namespace orvane
