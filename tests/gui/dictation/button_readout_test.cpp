// The dictation button over a worker the test drives, and the dictation
// key readout over the real tap-or-hold gesture, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

#include "data/dictation_history.h"
#include "dictation/speech_worker.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/dictation/dictation_button.h"
#include "gui/anywhere/dictation/gesture_readout.h"
#include "gui/anywhere/shortcuts/tap_hold.h"

namespace orvane::gui::dictation {
namespace {

using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechServices;
using orvane::dictation::SpeechWorker;

void settle_workers() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Runs until the test ends it; the test emits its signals.
class HeldWorker final : public SpeechWorker {
public:
    explicit HeldWorker(SpeechOptions o) : SpeechWorker(std::move(o)) {}
    ~HeldWorker() override { end(); }
    void end() {
        release_ = true;
        wait(5000);
    }
    std::atomic<int> stops{0};

protected:
    void run() override {
        while (!release_.load()) QThread::msleep(2);
    }

private:
    std::atomic<bool> release_{false};
};

class ButtonTest : public ::testing::Test {
public:
    ~ButtonTest() override {
        for (const auto& w : workers_)
            if (w) w->end();
        settle_workers();
    }
    std::unique_ptr<DictationButton> make(QWidget* field) {
        MicServices mic{[this](SpeechOptions o) {
                            options_.push_back(o);
                            auto* w = new HeldWorker(std::move(o));
                            workers_.push_back(w);
                            return thread_handle<SpeechWorker>(w);
                        },
                        SpeechServices{.history = &history_}};
        return std::make_unique<DictationButton>(ui_, field, nullptr, std::move(mic));
    }
    // Ends the current worker's thread and lets its end reach the button.
    void end_worker() {
        workers_.back()->end();
        for (int i = 0; i < 50 && workers_.back(); ++i) settle_workers();
    }

    test::TempDir dir_;
    DictationHistory history_{dir_.file("dictation_history.json")};
    std::vector<SpeechOptions> options_;
    std::vector<QPointer<HeldWorker>> workers_;
    test::FakeUiPorts ui_;
};

TEST_F(ButtonTest, TheTranscriptFollowsWhatTheFieldHeld) {
    struct Case {
        QString before;
        QString after;
    } cases[] = {
        {"Buy milk   ", "Buy milk call the dentist"},
        {"", "call the dentist"},
        {"  \n ", "call the dentist"},
    };
    for (const Case& c : cases) {
        QPlainTextEdit field;
        field.setPlainText(c.before);
        auto button = make(&field);
        button->click();
        ASSERT_EQ(workers_.size(), options_.size());
        EXPECT_FALSE(options_.back().emit_partials);
        EXPECT_EQ(button->look(), DictationButton::Look::Recording);
        field.setPlainText(c.before + "typed meanwhile");  // replaced by the baseline
        emit workers_.back()->text_ready("call the dentist");
        EXPECT_EQ(field.toPlainText(), c.after) << c.before.toStdString();
        EXPECT_EQ(button->look(), DictationButton::Look::Idle);
        end_worker();
    }
    EXPECT_EQ(history_.count(), 1u);  // the same words within seconds are kept once
    QLineEdit line("Note:");
    auto button = make(&line);
    button->click();
    emit workers_.back()->text_ready("ring Sam");
    EXPECT_EQ(line.text(), "Note: ring Sam");
    end_worker();
}

TEST_F(ButtonTest, ErrorsShowOnlyTheirSentence) {
    EXPECT_EQ(dictation_error_text("NO_SPEECH: Too quiet. Move closer."), "Too quiet. Move closer.");
    EXPECT_EQ(dictation_error_text("  no_speech:Couldn't make that out.  "), "Couldn't make that out.");
    EXPECT_EQ(dictation_error_text("   "), "Dictation didn't catch that.  Try again.");
    EXPECT_EQ(dictation_error_text("NO_SPEECH:"), "Dictation didn't catch that.  Try again.");
    EXPECT_EQ(dictation_error_text("The microphone stopped: try again."), "The microphone stopped: try again.");

    QLineEdit field("keep me");
    auto button = make(&field);
    button->click();
    emit workers_.back()->error_occurred(QString::fromUtf8(orvane::dictation::TOO_QUIET_NOTICE));
    ASSERT_EQ(ui_.toasts.size(), 1u);
    EXPECT_EQ(ui_.toasts[0].first, "info");
    EXPECT_EQ(QString::fromStdString(ui_.toasts[0].second).left(10), "Too quiet.");
    EXPECT_EQ(field.text(), "keep me");
    EXPECT_EQ(button->look(), DictationButton::Look::Idle);
    end_worker();
}

TEST_F(ButtonTest, LooksFollowTheWorkerAndAClickWhileWritingUpStartsNothing) {
    QLineEdit field;
    auto button = make(&field);
    EXPECT_EQ(button->toolTip(), "Dictate. Click to talk; click again to stop.");
    EXPECT_EQ(button->accessibleName(), "Dictate");
    button->click();
    EXPECT_EQ(button->toolTip(), "Listening… click to stop");
    button->click();
    EXPECT_EQ(button->look(), DictationButton::Look::Transcribing);
    EXPECT_EQ(button->toolTip(), "Transcribing…");
    EXPECT_TRUE(workers_.back()->stop_requested());
    button->click();  // still writing up
    EXPECT_EQ(workers_.size(), 1u);
    EXPECT_EQ(button->look(), DictationButton::Look::Transcribing);
    end_worker();  // ended without a text: back to idle
    EXPECT_EQ(button->look(), DictationButton::Look::Idle);
    EXPECT_FALSE(button->busy());

    // A recording that ends by itself keeps its look until the words come.
    button->click();
    emit workers_.back()->transcribing_started();
    EXPECT_EQ(button->look(), DictationButton::Look::Recording);
    emit workers_.back()->text_ready("done");
    EXPECT_EQ(button->look(), DictationButton::Look::Idle);
    EXPECT_EQ(field.text(), "done");
    end_worker();
    maybe_show_dictation_beta_notice(nullptr, nullptr);  // does nothing
}

TEST_F(ButtonTest, AResultForAFieldThatHasGoneIsDroppedAndAFailedStartGoesBackToIdle) {
    auto* field = new QLineEdit;
    auto button = make(field);
    button->click();
    delete field;
    emit workers_.back()->text_ready("lost words");
    EXPECT_EQ(button->look(), DictationButton::Look::Idle);
    end_worker();

    QLineEdit other;
    DictationButton failing(
        ui_, &other, nullptr,
        {[](SpeechOptions) -> std::shared_ptr<SpeechWorker> { throw std::runtime_error("x"); }, {}});
    failing.click();
    EXPECT_EQ(failing.look(), DictationButton::Look::Idle);
    EXPECT_FALSE(failing.busy());
    // A microphone with nowhere to get its workers from is refused when it
    // is built, not at the first click.
    EXPECT_THROW(DictationButton(ui_, &other, nullptr, MicServices{}), std::invalid_argument);
}

// ------------------------------------------------------------------ readout

TEST(ReadoutDescribe, EveryDecisionHasItsSentence) {
    struct Case {
        const char* decision;
        std::optional<double> held;
        QString sentence;
    } cases[] = {
        {"start", std::nullopt,
         "Pressed. Dictation started straight away, so no word is lost. Let go before 0.40 s for a tap, later for a "
         "hold."},
        {"pressed", std::nullopt,
         "Pressed while dictation was already on. Letting go will stop it and type, however long you hold."},
        {"tap", 0.25, "Tap, held 0.25 s. Dictation stays on. Tap again to stop."},
        {"hold", 1.5, "Hold, held 1.50 s. Letting go stopped it, and the words go in."},
        {"stop", 0.123, "Held 0.12 s. It was already on, so this press turned it off."},
        {"cancel", std::nullopt,
         "Another key joined in, so that was somebody else's shortcut. The dictation it started was thrown away: "
         "nothing typed, nothing kept."},
        {"ignored", std::nullopt, "Another key joined in. Dictation was already on, so it was left alone."},
        {"ignored", 2.0, "Let go after 2.00 s, but dictation had already ended, so there was nothing to stop."},
        {"wobble", 1.0, "wobble"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.decision, c.held, 0.4), c.sentence) << c.decision;
    EXPECT_EQ(decision_word("cancel"), "SOMEBODY ELSE'S SHORTCUT");
    EXPECT_EQ(decision_word("ignored"), "NOTHING TO DO");
    EXPECT_EQ(decision_word("wobble"), "WOBBLE");
}

class ReadoutTest : public ::testing::Test {
public:
    ReadoutTest()
        : gesture_({[this] { return on_; }, [this] { ++starts_, on_ = true; }, [this] { on_ = false; },
                    [this] { on_ = false; }},
                   shortcuts::HOLD_THRESHOLD_S, false) {}
    bool on_ = false;
    int starts_ = 0;
    shortcuts::TapOrHold gesture_;
};

TEST_F(ReadoutTest, WatchOnlyStartsNothingAndClosingPutsDictationBack) {
    auto* readout = new DictationGestureReadout(gesture_, QStringLiteral("Ctrl+Shift+Space"));
    EXPECT_TRUE(gesture_.paused());
    EXPECT_EQ(readout->state_line()->text(), "Dictation is off (pretend, watch only).");
    for (int i = 0; i < 50; ++i) {
        gesture_.pressed();
        gesture_.released(0.1);
        const bool expect_on = i % 2 == 0;  // odd presses tap it on, even ones stop it
        EXPECT_EQ(readout->state_line()->text(),
                  expect_on ? "Dictation is on (pretend, watch only)." : "Dictation is off (pretend, watch only).")
            << i;
        EXPECT_LE(readout->history().size(), READOUT_HISTORY);
    }
    EXPECT_EQ(starts_, 0);
    EXPECT_EQ(readout->history().size(), READOUT_HISTORY);
    for (const QString& line : readout->history()) {
        EXPECT_FALSE(line.startsWith("Pressed"));
        EXPECT_EQ(readout->history_lines()->text().count('\n'), READOUT_HISTORY - 1);
    }
    readout->close();
    EXPECT_FALSE(gesture_.paused());
    delete readout;
    gesture_.pressed();  // no listener left to tell a deleted window
    EXPECT_EQ(starts_, 1);
}

TEST_F(ReadoutTest, AReleaseAfterAQuarterSecondIsATap) {
    DictationGestureReadout readout(gesture_, QStringLiteral("Ctrl+Shift+Space"));
    gesture_.pressed();
    EXPECT_TRUE(readout.live_line()->text().startsWith("Holding 0."));
    EXPECT_TRUE(readout.last_line()->text().startsWith("Pressed. Dictation started straight away"));
    EXPECT_TRUE(readout.history().isEmpty());
    gesture_.released(0.25);
    EXPECT_EQ(readout.live_line()->text(), "TAP");
    EXPECT_EQ(readout.last_line()->text(), "Tap, held 0.25 s. Dictation stays on. Tap again to stop.");

    // Unticked, the real dictation runs while watching.
    readout.watch_only()->setChecked(false);
    EXPECT_FALSE(gesture_.paused());
    EXPECT_EQ(readout.state_line()->text(), "Dictation is off.");
    gesture_.pressed();
    EXPECT_EQ(starts_, 1);
    readout.watch_only()->setChecked(true);
    readout.close();
    EXPECT_FALSE(gesture_.paused());
}

TEST_F(ReadoutTest, TheDeveloperOpenerNeedsAGestureAndKeepsOneWindow) {
    EXPECT_EQ(open_dictation_gesture_readout(nullptr, nullptr), nullptr);
    QPointer<DictationGestureReadout> first = open_dictation_gesture_readout(&gesture_, nullptr);
    ASSERT_TRUE(first);
    QPointer<DictationGestureReadout> second = open_dictation_gesture_readout(&gesture_, nullptr);
    settle_workers();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(gesture_.paused());
    second->close();
    settle_workers();
    EXPECT_FALSE(second);
    EXPECT_FALSE(gesture_.paused());
}

}  // namespace
}  // namespace orvane::gui::dictation
