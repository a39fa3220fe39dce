#include "oslayer/window_activation.h"

#include <mutex>
#include <utility>

namespace orvane::os {
namespace {

std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::function<bool(std::uint64_t)>& activator() {
    static std::function<bool(std::uint64_t)> f;
    return f;
}

}  // namespace

bool activate_window(std::uint64_t window) {
    if (window == 0) return false;
    std::function<bool(std::uint64_t)> f;
    {
        std::lock_guard lock(mu());
        f = activator();
    }
    return f ? f(window) : native_activate_window(window);
}

void set_window_activator(std::function<bool(std::uint64_t)> a) {
    std::lock_guard lock(mu());
    activator() = std::move(a);
}

}  // namespace orvane::os
