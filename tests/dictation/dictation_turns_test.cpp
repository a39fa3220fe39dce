#include "dictation/dictation_turns.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/one_shot_worker.h"
#include "dictation/speech_worker.h"
#include "oslayer/fake/fake_audio_input.h"

namespace orvane::dictation {
namespace {

// A clean-up pass that runs until the test lets it go.
struct TurnsLatch {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    void release() {
        {
            std::lock_guard lock(mu);
            open = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mu);
        cv.wait(lock, [this] { return open; });
    }
};

class DictationTurnsTest : public ::testing::Test {
public:
    DictationTurnsTest() { audio_.hold_reads(); }
    ~DictationTurnsTest() override {
        audio_.release_reads();
        latch_.release();
        for (const auto& t : all_) t->wait();
    }
    // A speech worker held in its recording (its reads wait).
    std::shared_ptr<QThread> recording() {
        auto w = std::make_shared<SpeechWorker>(SpeechOptions{.emit_partials = false});
        w->start();
        all_.push_back(w);
        return w;
    }
    std::shared_ptr<QThread> polishing() {
        auto p = std::make_shared<ai::OneShotWorker>([this] {
            latch_.wait();
            return std::string("cleaned");
        });
        p->start();
        all_.push_back(p);
        return p;
    }

    os::fake::FakeAudioInput audio_;
    os::fake::ScopedAudioInput scoped_{&audio_};
    TurnsLatch latch_;
    DictationTurns state_;
    std::vector<std::shared_ptr<QThread>> all_;
};

TEST_F(DictationTurnsTest, APressWaitsWhileTheLastDictationIsStillInFlight) {
    EXPECT_FALSE(in_flight(state_));
    EXPECT_FALSE(still_finishing(nullptr));

    // Stopped, but still writing up: no second microphone.
    state_.worker = recording();
    ASSERT_TRUE(state_.worker->isRunning());
    static_cast<SpeechWorker*>(state_.worker.get())->stop_recording();
    EXPECT_TRUE(in_flight(state_));

    // The worker ended, the clean-up pass runs: still in flight.
    audio_.release_reads();
    ASSERT_TRUE(state_.worker->wait(10000));
    state_.polish = polishing();
    EXPECT_TRUE(in_flight(state_));
    state_.polish.reset();
    EXPECT_FALSE(in_flight(state_));
}

TEST_F(DictationTurnsTest, CancelLetsGoAtOnceAndDropsTheOldWorkersLateResults) {
    auto old = recording();
    state_.worker = old;
    state_.polish = polishing();
    std::vector<std::string> typed;
    int stale = 0;
    auto on_text = only_if_current<const std::string&>(
        state_, old.get(), [&](const std::string& t) { typed.push_back(t); }, [&] { ++stale; });
    on_text("while current");

    EXPECT_EQ(abandon(state_), old);
    EXPECT_TRUE(static_cast<SpeechWorker*>(old.get())->cancelled());
    EXPECT_FALSE(in_flight(state_));  // the key works again at once
    ASSERT_EQ(state_.abandoned.size(), 2u);  // both still run, so both are parked

    // A new dictation starts; the old worker's words arrive late.
    state_.worker = recording();
    on_text("late words");
    EXPECT_EQ(typed, std::vector<std::string>{"while current"});
    EXPECT_EQ(stale, 1);

    // A stale hook that throws is ignored.
    auto throwing = only_if_current<>(state_, old.get(), [] {}, [] { throw std::runtime_error("gone"); });
    EXPECT_NO_THROW(throwing());
}

TEST_F(DictationTurnsTest, ParkedThreadsStayUntilTheyEnd) {
    EXPECT_EQ(abandon(state_), nullptr);  // nothing in flight
    EXPECT_TRUE(state_.abandoned.empty());

    state_.worker = recording();
    state_.polish = polishing();
    abandon(state_);
    ASSERT_EQ(state_.abandoned.size(), 2u);

    // A second cancel: nothing current; both still run, so both stay.
    EXPECT_EQ(abandon(state_), nullptr);
    EXPECT_EQ(state_.abandoned.size(), 2u);

    // The worker's thread ends (its reads go on, it was cancelled); the
    // next cancel drops it and keeps the pass that still runs.
    audio_.release_reads();
    ASSERT_TRUE(state_.abandoned[0]->wait(10000));
    EXPECT_EQ(abandon(state_), nullptr);
    ASSERT_EQ(state_.abandoned.size(), 1u);
    latch_.release();
    ASSERT_TRUE(state_.abandoned[0]->wait(10000));
    abandon(state_);
    EXPECT_TRUE(state_.abandoned.empty());
}

}  // namespace
}  // namespace orvane::dictation
