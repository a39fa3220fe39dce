// A window order for tests: records the windows it was asked about and
// answers what the test says.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "oslayer/window_order.h"

namespace orvane::os::fake {

class FakeWindowOrder final : public WindowOrder {
public:
    bool drop_always_on_top(std::uint64_t window) override {
        std::lock_guard lock(mu_);
        dropped_.push_back(window);
        return answer_;
    }
    void set_answer(bool answer) {
        std::lock_guard lock(mu_);
        answer_ = answer;
    }
    std::vector<std::uint64_t> dropped() const {
        std::lock_guard lock(mu_);
        return dropped_;
    }

private:
    mutable std::mutex mu_;
    bool answer_ = true;
    std::vector<std::uint64_t> dropped_;
};

// Installs a fake window order while it lives.
class ScopedWindowOrder {
public:
    explicit ScopedWindowOrder(WindowOrder* order) { set_window_order(order); }
    ~ScopedWindowOrder() { set_window_order(nullptr); }
    ScopedWindowOrder(const ScopedWindowOrder&) = delete;
    ScopedWindowOrder& operator=(const ScopedWindowOrder&) = delete;
};

}  // namespace orvane::os::fake
