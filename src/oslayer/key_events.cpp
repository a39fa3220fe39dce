#include "oslayer/key_events.h"

#include <mutex>

namespace orvane::os {

namespace {

// The fake's stand-in for the backend's key listener, when one is swapped in.
std::mutex g_listener_mu;
KeyListenerFactory g_listener_factory;

}  // namespace

std::unique_ptr<KeyListener> listen_keys(KeyEventCallback on_key, std::string* error) {
    KeyListenerFactory f;
    {
        std::lock_guard lock(g_listener_mu);
        f = g_listener_factory;
    }
    return f ? f(std::move(on_key), error) : native_listen_keys(std::move(on_key), error);
}

void set_key_listener_factory(KeyListenerFactory f) {
    std::lock_guard lock(g_listener_mu);
    g_listener_factory = std::move(f);
}

}  // namespace orvane::os
