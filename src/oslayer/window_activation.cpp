#include "oslayer/window_activation.h"

#include <mutex>
#include <utility>

namespace orvane::os {
namespace {

// The fake's stand-in for the backend's activation, when one is swapped in.
std::mutex g_activator_mu;
std::function<bool(std::uint64_t)> g_activator;

}  // namespace

bool activate_window(std::uint64_t window) {
    if (window == 0) return false;
    std::function<bool(std::uint64_t)> f;
    {
        std::lock_guard lock(g_activator_mu);
        f = g_activator;
    }
    return f ? f(window) : native_activate_window(window);
}

void set_window_activator(std::function<bool(std::uint64_t)> a) {
    std::lock_guard lock(g_activator_mu);
    g_activator = std::move(a);
}

}  // namespace orvane::os
