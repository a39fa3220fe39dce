// The GUI hop when agent access stops: the board cuts every open ticket, so
// a waiter answers at once instead of after its whole wait, a call not yet
// begun is dropped and never runs, and a call made afterwards is not queued.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "agent/gui_hop.h"

namespace orvane::agent {
namespace {

using Clock = std::chrono::steady_clock;

// A GUI thread that runs queued work only when told.
struct HeldGui {
    std::mutex mu;
    std::vector<std::function<void()>> queued;
    RunOnGui hop = hop_through([this](std::function<void()> fn) {
        std::lock_guard lock(mu);
        queued.push_back(std::move(fn));
    });
    std::size_t count() {
        std::lock_guard lock(mu);
        return queued.size();
    }
    void run_all() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mu);
            now.swap(queued);
        }
        for (auto& fn : now) fn();
    }
    void wait_queued(std::size_t n) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (count() < n && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// Runs one call through the hop on its own thread; how it ended.
struct Waiter {
    bool returned = false;
    bool timed_out = false;
    bool started = false;
    Clock::duration took{};
    std::thread thread;

    Waiter(const RunOnGui& hop, std::function<void()> call, double wait_seconds) {
        thread = std::thread([this, hop, call = std::move(call), wait_seconds] {
            const auto t0 = Clock::now();
            try {
                hop(call, wait_seconds, std::make_shared<HopTicket>());
                returned = true;
            } catch (const GuiWaitTimeout& t) {
                timed_out = true;
                started = t.started();
            }
            took = Clock::now() - t0;
        });
    }
    void join() { thread.join(); }
};

TEST(GuiHop, ClosingTheBoardAnswersEveryWaiterAtOnceAndDropsWhatHadNotBegun) {
    HeldGui gui;
    auto board = std::make_shared<HopBoard>();
    const RunOnGui hop = HopBoard::wrap(board, gui.hop);
    int ran = 0;
    Waiter a(hop, [&] { ++ran; }, 30);
    Waiter b(hop, [&] { ++ran; }, 30);
    gui.wait_queued(2);
    ASSERT_EQ(gui.count(), 2u);
    EXPECT_EQ(board->open_count(), 2u);

    board->close();
    a.join();
    b.join();
    for (Waiter* w : {&a, &b}) {
        EXPECT_TRUE(w->timed_out);
        EXPECT_FALSE(w->started);
        EXPECT_LT(w->took, std::chrono::seconds(1));
    }
    gui.run_all();
    EXPECT_EQ(ran, 0);

    // A call after the close fails at once and is never queued.
    Waiter late(hop, [&] { ++ran; }, 30);
    late.join();
    EXPECT_TRUE(late.timed_out);
    EXPECT_LT(late.took, std::chrono::seconds(1));
    EXPECT_EQ(gui.count(), 0u);
}

TEST(GuiHop, ACallAlreadyRunningFinishesButItsWaiterIsReleased) {
    // The GUI thread is inside the call (a question held on screen) when
    // agent access is switched off from within it.
    auto board = std::make_shared<HopBoard>();
    std::mutex mu;
    std::vector<std::function<void()>> queued;
    const RunOnGui hop = HopBoard::wrap(board, hop_through([&](std::function<void()> fn) {
        std::lock_guard lock(mu);
        queued.push_back(std::move(fn));
    }));
    bool finished = false;
    Waiter w(hop, [&] {
        board->close();
        finished = true;
    }, 30);
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::lock_guard lock(mu);
        if (!queued.empty() || Clock::now() > until) break;
    }
    std::function<void()> fn;
    {
        std::lock_guard lock(mu);
        ASSERT_EQ(queued.size(), 1u);
        fn = queued.front();
    }
    fn();
    w.join();
    EXPECT_TRUE(finished);
    // Either the waiter saw the finished call or was released as begun;
    // never told that a call which ran was dropped.
    EXPECT_TRUE(w.returned || (w.timed_out && w.started));
    EXPECT_LT(w.took, std::chrono::seconds(5));
}

TEST(GuiHop, AWaitRunsOutWithoutTheBoard) {
    HeldGui gui;
    Waiter w(gui.hop, [] {}, 0.05);
    w.join();
    EXPECT_TRUE(w.timed_out);
    EXPECT_FALSE(w.started);
    gui.run_all();  // the dropped call is a no-op
}

}  // namespace
}  // namespace orvane::agent
