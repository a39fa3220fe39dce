#include "oslayer/fake/fake_activation.h"

#include "oslayer/window_activation.h"

namespace orvane::os::fake {

RecordedActivations::RecordedActivations() {
    set_window_activator([this](std::uint64_t window) {
        std::lock_guard lock(mu_);
        windows_.push_back(window);
        return true;
    });
}

RecordedActivations::~RecordedActivations() { set_window_activator({}); }

std::vector<std::uint64_t> RecordedActivations::windows() const {
    std::lock_guard lock(mu_);
    return windows_;
}

}  // namespace orvane::os::fake
