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

void HopTicket::cut() {
    cut_.store(true);
    std::function<void()> wake;
    {
        std::lock_guard lock(wake_mu_);
        wake = wake_;
    }
    if (wake) wake();
}

void HopTicket::on_cut(std::function<void()> wake) {
    {
        std::lock_guard lock(wake_mu_);
        wake_ = wake;
    }
    if (cut_.load() && wake) wake();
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
        ticket->on_cut([done] {
            std::lock_guard lock(done->mu);
            done->cv.notify_all();
        });
        std::unique_lock lock(done->mu);
        const auto wait = std::chrono::duration<double>(wait_seconds > 0 ? wait_seconds : 0);
        done->cv.wait_for(lock, wait, [&] { return done->finished || ticket->is_cut(); });
        if (done->finished) return;
        throw GuiWaitTimeout(!ticket->abandon());
    };
}

RunOnGui HopBoard::wrap(const std::shared_ptr<HopBoard>& board, RunOnGui inner) {
    return [board, inner = std::move(inner)](const std::function<void()>& call, double wait_seconds,
                                             const std::shared_ptr<HopTicket>& ticket) {
        board->add(ticket);
        if (ticket->is_cut()) throw GuiWaitTimeout(!ticket->abandon());
        if (inner) inner(call, wait_seconds, ticket);
        else call();
    };
}

void HopBoard::add(const std::shared_ptr<HopTicket>& ticket) {
    bool closed = false;
    {
        std::lock_guard lock(mu_);
        closed = closed_;
        if (!closed) {
            std::erase_if(open_, [](const std::weak_ptr<HopTicket>& t) { return t.expired(); });
            open_.push_back(ticket);
        }
    }
    if (closed) ticket->cut();
}

void HopBoard::close() {
    std::vector<std::shared_ptr<HopTicket>> open;
    {
        std::lock_guard lock(mu_);
        closed_ = true;
        for (const auto& t : open_)
            if (auto live = t.lock()) open.push_back(std::move(live));
        open_.clear();
    }
    // Each ticket abandons itself in its waiter, which answers at once.
    for (const auto& t : open) t->cut();
}

std::size_t HopBoard::open_count() {
    std::lock_guard lock(mu_);
    std::erase_if(open_, [](const std::weak_ptr<HopTicket>& t) { return t.expired(); });
    return open_.size();
}

}  // namespace orvane::agent
