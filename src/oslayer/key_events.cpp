#include "oslayer/key_events.h"

#include <mutex>

namespace orvane::os {

namespace {

std::mutex& mu() {
    static std::mutex m;
    return m;
}
KeyListenerFactory& factory() {
    static KeyListenerFactory f;
    return f;
}

}  // namespace

std::unique_ptr<KeyListener> listen_keys(KeyEventCallback on_key, std::string* error) {
    KeyListenerFactory f;
    {
        std::lock_guard lock(mu());
        f = factory();
    }
    return f ? f(std::move(on_key), error) : native_listen_keys(std::move(on_key), error);
}

void set_key_listener_factory(KeyListenerFactory f) {
    std::lock_guard lock(mu());
    factory() = std::move(f);
}

}  // namespace orvane::os
