#include "agent/gui_hop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane::agent {

bool HopTicket::begin() {
    int expected = kWaiting;
    return state_.compare_exchange_strong(expected, kRunning);
}

bool HopTicket::abandon() {
    int expected = kWaiting;
    return state_.compare_exchange_strong(expected, kAbandoned);
}

RunOnGui hop_through(std::function<void(std::function<void()>)> post) {
    return [post = std::move(post)](const std::function<void()>& call, double wait_seconds,
                                    const std::shared_ptr<HopTicket>& ticket) {
        struct Done {
            std::mutex mu;
            std::condition_variable cv;
            bool finished = false;
        };
        auto done = std::make_shared<Done>();
        // The wrapper owns everything it touches: it may run after the
        // waiter has gone.
        post([call, ticket, done] {
            if (!ticket->begin()) return;
            call();
            std::lock_guard lock(done->mu);
            done->finished = true;
            done->cv.notify_all();
        });
        std::unique_lock lock(done->mu);
        const auto wait = std::chrono::duration<double>(wait_seconds > 0 ? wait_seconds : 0);
        if (done->cv.wait_for(lock, wait, [&] { return done->finished; })) return;
        throw GuiWaitTimeout(!ticket->abandon());
    };
}

}  // namespace orvane::agent
