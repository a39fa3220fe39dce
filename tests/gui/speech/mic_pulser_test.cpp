#include "gui/anywhere/speech/mic_pulser.h"
#include "fakes/event_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <memory>

#include "dictation/speech_worker.h"
#include "oslayer/fake/fake_audio_input.h"

namespace orvane::gui::speech {
namespace {

class MicPulserTest : public ::testing::Test {
public:
    MicPulserTest() {
        audio_.hold_reads();  // the worker stays in its recording
        button_.setIcon(rest_icon_);
    }
    ~MicPulserTest() override {
        audio_.release_reads();
        for (auto* w : {&worker_, &second_worker_})
            if (*w) {
                (*w)->cancel();
                (*w)->wait();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    dictation::SpeechWorker* make_worker(std::unique_ptr<dictation::SpeechWorker>& slot) {
        slot = std::make_unique<dictation::SpeechWorker>(dictation::SpeechOptions{.emit_partials = false});
        return slot.get();
    }
    QObject* driver() { return button_.property(kActivePulserProperty).value<QObject*>(); }
    static void pulser_events_until(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) orvane::test::run_events_once();
    }

    os::fake::FakeAudioInput audio_;
    os::fake::ScopedAudioInput scoped_{&audio_};
    QPushButton button_;
    QIcon rest_icon_ = icon_mic(QStringLiteral("#8A94A6"));
    std::unique_ptr<dictation::SpeechWorker> worker_, second_worker_;
};

TEST_F(MicPulserTest, GlowsAtOnceAndFollowsTheLevel) {
    QPointer<MicPulser> p = new MicPulser(&button_, make_worker(worker_), rest_icon_);
    ASSERT_TRUE(p->glow());
    EXPECT_EQ(button_.graphicsEffect(), p->glow());
    EXPECT_EQ(driver(), p.data());
    EXPECT_NE(button_.icon().cacheKey(), rest_icon_.cacheKey());
    // The first frame is already painted: breath 0.92 x 0.4.
    EXPECT_NEAR(p->glow()->blurRadius(), 16 + 0.368 * 55, 0.01);
    EXPECT_EQ(p->glow()->color().alpha(), 188);

    emit worker_->level_update(1.0);
    EXPECT_NEAR(p->level(), 0.3, 1e-9);
    emit worker_->level_update(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(p->level(), 0.3, 1e-9);
    emit worker_->level_update(7.0);  // clamped to 1.0
    EXPECT_NEAR(p->level(), 0.51, 1e-9);
    p->frame();
    EXPECT_NEAR(p->glow()->blurRadius(), 16 + 0.51 * 55, 0.01);
    EXPECT_EQ(p->glow()->color().alpha(), static_cast<int>(150 + 0.51 * 105));

    // A full breath is 25 frames.
    const double phase = p->phase();
    for (int i = 0; i < 25; ++i) p->frame();
    EXPECT_NEAR(p->phase(), phase, 1e-9);
}

TEST_F(MicPulserTest, ASecondPulserStopsTheFirst) {
    QPointer<MicPulser> first = new MicPulser(&button_, make_worker(worker_), rest_icon_);
    QPointer<MicPulser> second = new MicPulser(&button_, make_worker(second_worker_), rest_icon_);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->stopped());
    EXPECT_FALSE(second->stopped());
    EXPECT_EQ(button_.graphicsEffect(), second->glow());
    EXPECT_EQ(driver(), second.data());
    // The first one no longer listens to its worker.
    emit worker_->level_update(1.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level(), 0.0);
    second->stop();
    second->stop();  // again: nothing more
    EXPECT_EQ(button_.graphicsEffect(), nullptr);
    EXPECT_EQ(button_.icon().cacheKey(), rest_icon_.cacheKey());
    EXPECT_EQ(driver(), nullptr);
}

TEST_F(MicPulserTest, AReplacedEffectStopsItOnTheNextFrame) {
    QPointer<MicPulser> p = new MicPulser(&button_, make_worker(worker_), rest_icon_, QStringLiteral("border: none;"));
    auto* other = new QGraphicsOpacityEffect();
    button_.setGraphicsEffect(other);
    EXPECT_FALSE(p->stopped());
    p->frame();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->stopped());
    EXPECT_EQ(button_.graphicsEffect(), other);  // someone else's effect stays
    EXPECT_EQ(button_.icon().cacheKey(), rest_icon_.cacheKey());
    EXPECT_EQ(button_.styleSheet(), QStringLiteral("border: none;"));
    EXPECT_EQ(driver(), nullptr);
}

TEST_F(MicPulserTest, AWorkerThatFailsAtOnceStillLeavesTheButtonRestored) {
    audio_.set_missing(true);
    auto* w = make_worker(worker_);
    QPointer<MicPulser> p = new MicPulser(&button_, w, rest_icon_);
    EXPECT_EQ(button_.graphicsEffect(), p->glow());  // the glow showed before the worker could fail
    w->start();
    pulser_events_until([&] { return !p || p->stopped(); });
    EXPECT_EQ(button_.graphicsEffect(), nullptr);
    EXPECT_EQ(button_.icon().cacheKey(), rest_icon_.cacheKey());
    EXPECT_EQ(driver(), nullptr);
    // A stopped pulser goes away by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);
}

}  // namespace
}  // namespace orvane::gui::speech
