// Dictation anywhere from the key to the words: a speech worker the test
// drives, the fake key injector as the window in front, the scripted engine
// as the clean-up, the fake UI ports' timers for the focus delay and their
// said messages, and the real dictionary, history and insertion.
#include "gui/anywhere/dictation/dictation_anywhere.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "fakes/log_watch.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/typing_pill.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_injection.h"
#include "oslayer/text_typing.h"

namespace orvane::gui::dictation {
namespace {

using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;

// A worker whose thread runs until the test ends it; its signals are
// emitted by the test.
class FakeWorker final : public SpeechWorker {
public:
    explicit FakeWorker(SpeechOptions options) : SpeechWorker(std::move(options)) {}
    ~FakeWorker() override { end(); }
    void end() {
        release_ = true;
        wait(5000);
    }

protected:
    void run() override {
        while (!release_.load()) QThread::msleep(2);
    }

private:
    std::atomic<bool> release_{false};
};

constexpr char kSix[] = "please send the draft to everyone";   // 6 words
constexpr char kFive[] = "please send the draft now";          // 5 words
constexpr char kAddress[] = "12 Orchid Lane, Zanzibar";

class ControllerTest : public ::testing::Test {
public:
    ControllerTest() {
        settings::dictation_style.set(config_, "cleanup");
        dictionary_.add("my address", kAddress);
        DictationServices s;
        s.config = &config_;
        s.speech = {.dictionary = &dictionary_, .history = &history_, .token = [] { return std::string("t"); }};
        s.run_on_main = [this](std::function<void()> fn) {
            std::lock_guard lock(mu_);
            posted_.push_back(std::move(fn));
        };
        s.make_worker = [this](SpeechOptions o) {
            options_.push_back(o);
            auto* w = new FakeWorker(std::move(o));
            workers_.push_back(w);
            return thread_handle<SpeechWorker>(w);
        };
        s.active_context = [this] { return context_; };
        s.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> { return engine_; };
        s.track = [this](const std::string& e) { tracked_.push_back(e); };
        s.open_history = [this] { ++history_opened_; };
        s.open_dictionary = [this] { ++dictionary_opened_; };
        s.insert = orvane::dictation::insert_text;
        controller_ = std::make_unique<DictationAnywhere>(ui_, std::move(s));
        QGuiApplication::clipboard()->setText(QStringLiteral("the person's own clipboard"));
    }
    ~ControllerTest() override {
        engine_->release();
        for (auto& w : workers_)
            if (w) w->end();
        controller_.reset();
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs what the workers posted to the GUI thread (and Qt's events).
    void pump() {
        for (int i = 0; i < 4; ++i) {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard lock(mu_);
                batch.swap(posted_);
            }
            for (auto& fn : batch) fn();
            QApplication::processEvents();
        }
    }
    bool pump_until(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) {
            pump();
            QThread::msleep(2);
        }
        return done();
    }
    // The focus delay passes.
    void settle_focus() {
        for (int ms : ui_.timer_delays()) EXPECT_EQ(ms, os::FOCUS_SETTLE_MS);
        ui_.run_timers();
        pump();
    }
    // The messages said, in order.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& [text, options] : ui_.said) out.push_back(text);
        return out;
    }
    FakeWorker* current() { return workers_.empty() ? nullptr : workers_.back().data(); }
    // A dictation from the key to the words reaching the worker's signal.
    void say(const QString& words, std::uint64_t then_in_front = 0) {
        controller_->start_dictation();
        ASSERT_TRUE(current());
        controller_->confirm_dictation();
        if (then_in_front) injector_.set_foreground(then_in_front);
        emit current()->text_ready(words);
        pump();
    }
    QString typed() const {
        QString out;
        for (const os::KeyStroke& k : injector_.all_events())
            if (k.kind == os::KeyStroke::Kind::Unit && !k.up) out += QChar(k.code);
        return out;
    }
    std::size_t polish_calls() const { return engine_->calls().size(); }
    bool log_has(const std::string& line) const {
        for (const auto& l : log_.lines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }

    test::LogWatch log_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    DictationHistory history_{dir_.file("dictation_history.json"), &config_};
    DictationDictionary dictionary_{dir_.file("dictation_dictionary.json")};
    os::fake::FakeKeyInjector injector_;
    os::fake::FakeAudioInput audio_;
    os::fake::ScopedAudioInput scoped_audio_{&audio_};
    test::FakeUiPorts ui_;
    std::shared_ptr<test::ScriptedCaptureEngine> engine_ = std::make_shared<test::ScriptedCaptureEngine>();
    std::optional<std::pair<std::string, std::string>> context_;
    std::mutex mu_;
    std::deque<std::function<void()>> posted_;
    std::vector<SpeechOptions> options_;
    std::vector<QPointer<FakeWorker>> workers_;
    std::vector<std::string> tracked_;
    int history_opened_ = 0, dictionary_opened_ = 0;
    std::unique_ptr<DictationAnywhere> controller_;
};

TEST_F(ControllerTest, ADictationGoesFromThePressToTheWordsTypedIntoTheWindowInFront) {
    injector_.set_foreground(0x4242);
    controller_->start_dictation();
    ASSERT_TRUE(current());
    EXPECT_TRUE(current()->isRunning()) << "the microphone opens on the press";
    EXPECT_TRUE(controller_->is_active());
    EXPECT_EQ(controller_->state().hwnd, 0x4242u);
    const SpeechOptions& o = options_.back();
    EXPECT_EQ(o.config, &config_);
    EXPECT_DOUBLE_EQ(o.silence_secs, 30.0);
    EXPECT_DOUBLE_EQ(o.no_speech_secs, 15.0);
    EXPECT_DOUBLE_EQ(o.max_secs, 180.0);
    EXPECT_FALSE(o.emit_partials);
    EXPECT_FALSE(o.local_first);
    // The recording is lent the dictionary's hint and the account.
    EXPECT_EQ(o.services.dictionary, &dictionary_);
    ASSERT_TRUE(o.services.token);
    EXPECT_EQ(o.services.token(), "t");
    QPointer<DictationIndicator> pill = controller_->state().ind;
    ASSERT_TRUE(pill && pill->isVisible());
    EXPECT_EQ(controller_->active_pill(), pill.data());

    emit current()->level_update(0.25);
    emit current()->level_update(0.6);
    emit current()->level_update(0.1);
    pump();
    EXPECT_DOUBLE_EQ(controller_->state().lvl_max, 0.6);
    EXPECT_DOUBLE_EQ(pill->waveform()->levels().back(), 0.1);
    EXPECT_TRUE(log_has("dictation: receiving mic levels (first=0.25)"));

    // The tick: the worker is told to stop and the pill writes up.
    pill->confirmed();
    EXPECT_TRUE(current()->stop_requested());
    EXPECT_FALSE(controller_->is_active());
    EXPECT_EQ(pill->status_label()->text(), QStringLiteral("Transcribing…"));
    EXPECT_EQ(controller_->active_pill(), nullptr);

    injector_.set_foreground(0x777);  // the person is elsewhere meanwhile
    emit current()->text_ready(QStringLiteral("  hello there  "));
    pump();
    EXPECT_TRUE(pill.isNull()) << "the pill closes as the words go in";
    EXPECT_EQ(tracked_, std::vector<std::string>{"dictation_used"});
    EXPECT_EQ(polish_calls(), 0u) << "two words need no clean-up";
    EXPECT_EQ(injector_.focus_requests(), std::vector<std::uint64_t>{0x4242});
    EXPECT_EQ(typed(), QString()) << "nothing is typed before the focus settles";
    settle_focus();
    EXPECT_EQ(typed(), QStringLiteral("hello there"));
    ASSERT_TRUE(controller_->state().typing_pill);
    EXPECT_EQ(controller_->state().typing_pill->state(), QStringLiteral("done"));
    EXPECT_EQ(controller_->state().typing_pill->kept(), QStringLiteral("kept"));
    ASSERT_EQ(history_.items().size(), 1u);
    EXPECT_EQ(history_.items()[0].text, "hello there");
    EXPECT_TRUE(log_has("dictation: inserted by typed (chars=11)"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the person's own clipboard"));
    EXPECT_EQ(log_.line_with("hello"), "") << "no word reaches the log";
}

TEST_F(ControllerTest, APrivateTargetIsExpandedTypedNotStoredAndNeverCleanedUp) {
    context_ = std::make_pair(std::string("firefox"), std::string("My Bank - statements"));
    say(QStringLiteral("send the parcel to my address before the weekend please"));
    EXPECT_TRUE(options_.back().local_first) << "kept on this computer where a local model is ready";
    settle_focus();
    EXPECT_EQ(polish_calls(), 0u);
    EXPECT_EQ(typed(), QStringLiteral("send the parcel to %1 before the weekend please").arg(QString::fromUtf8(kAddress)));
    EXPECT_EQ(history_.count(), 0u);
    EXPECT_EQ(controller_->state().typing_pill->kept(), QStringLiteral("private"));
    EXPECT_EQ(log_.line_with("Bank"), "") << "the title stays in memory";
}

TEST_F(ControllerTest, TheStyleDecidesWhetherTheCleanUpRuns) {
    const struct {
        const char* name;
        const char* style;
        const char* words;
        bool cleaned;
    } rows[] = {
        {"cleanup, five words", "cleanup", kFive, false},
        {"cleanup, six words", "cleanup", kSix, true},
        {"cleanup, a slot counts as one word", "cleanup", "mail it to my address today please", true},
        {"cleanup, five words with a slot", "cleanup", "mail it to my address today", false},
        {"cleanup, only dictionary words", "cleanup", "my address my address my address my address my address my address",
         false},
        {"professional, one word", "professional", "thanks", true},
        {"casual, one word", "casual", "thanks", true},
        {"off", "off", kSix, false},
        {"off in capitals", "  OFF ", kSix, false},
        {"empty", "", kSix, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings::dictation_style.set(config_, row.style);
        engine_->answer("polish", "Cleaned up.");
        const std::size_t before = polish_calls();
        say(QString::fromUtf8(row.words));
        if (row.cleaned) {
            EXPECT_TRUE(pump_until([&] { return !controller_->state().polish && polish_calls() > before; }));
        }
        EXPECT_EQ(polish_calls() - before, row.cleaned ? 1u : 0u);
        settle_focus();
        current()->end();
        engine_ = std::make_shared<test::ScriptedCaptureEngine>();
    }
}

TEST_F(ControllerTest, TheCleanUpSeesSlotsAndTheValuesComeBack) {
    settings::dictation_style.set(config_, "professional");
    engine_->answer("polish", "Please mail it to ORVNSLOT1 today.");
    say(QStringLiteral("mail it to my address today"));
    ASSERT_TRUE(pump_until([&] { return !controller_->state().polish; }));
    ASSERT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(engine_->calls()[0].texts.at(0).find("Zanzibar"), std::string::npos) << "values never reach the model";
    settle_focus();
    EXPECT_EQ(typed(), QStringLiteral("Please mail it to %1 today.").arg(QString::fromUtf8(kAddress)));
    EXPECT_EQ(history_.items()[0].text, std::string("Please mail it to ") + kAddress + " today.");
}

TEST_F(ControllerTest, OffRawOnThePillHoldsForOneDictationOnly) {
    controller_->start_dictation();
    controller_->state().ind->style_chosen(QStringLiteral("off"));
    controller_->confirm_dictation();
    emit current()->text_ready(QString::fromUtf8(kSix));
    pump();
    EXPECT_FALSE(controller_->state().polish);
    settle_focus();
    current()->end();
    say(QString::fromUtf8(kSix));
    EXPECT_TRUE(pump_until([&] { return !controller_->state().polish && polish_calls() == 1; }))
        << "the next one follows the setting again";
    // "Default" on the pill is the setting too.
    settle_focus();
    current()->end();
    controller_->start_dictation();
    controller_->state().ind->style_chosen(QString());
    EXPECT_TRUE(controller_->state().style_override.isEmpty());
}

TEST_F(ControllerTest, CancelDuringPolishingDropsTheLateResult) {
    engine_->hold();
    engine_->answer("polish", "Cleaned.");
    say(QString::fromUtf8(kSix));
    QPointer<DictationIndicator> pill = controller_->state().ind;
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->status_label()->text(), QStringLiteral("Polishing…"));
    pill->cancelled();
    EXPECT_TRUE(pump_until([&] { return pill.isNull(); })) << "the pill closes at once";
    EXPECT_TRUE(log_has("dictation: cancelled; nothing typed"));
    current()->end();
    // The next press starts a new dictation at once.
    controller_->start_dictation();
    EXPECT_TRUE(controller_->is_active());
    EXPECT_EQ(workers_.size(), 2u);
    engine_->release();
    EXPECT_TRUE(pump_until([&] { return log_has("dictation: dropped a clean-up result that was cancelled"); }));
    EXPECT_TRUE(ui_.timer_delays().empty());
    EXPECT_EQ(typed(), QString());
    EXPECT_EQ(history_.count(), 0u);
    EXPECT_TRUE(controller_->is_active()) << "the new dictation is untouched";
}

TEST_F(ControllerTest, APressWhileWritingUpIsRefusedAndOpensNoMicrophone) {
    controller_->start_dictation();
    controller_->confirm_dictation();
    ASSERT_TRUE(current()->isRunning());
    controller_->start_dictation();
    EXPECT_EQ(workers_.size(), 1u);
    EXPECT_FALSE(controller_->is_active());
    EXPECT_EQ(messages(),
              std::vector<QString>{QStringLiteral("I am still writing up your last dictation. Press again in a moment.")});
    // The same during the clean-up, with the speech worker ended.
    engine_->hold();
    emit current()->text_ready(QString::fromUtf8(kSix));
    pump();
    current()->end();
    controller_->toggle_dictation();
    EXPECT_EQ(workers_.size(), 1u);
    EXPECT_EQ(messages().size(), 2u);
    engine_->release();
}

TEST_F(ControllerTest, ACancelledWorkersLateTextIsDroppedWhileTheNewPillListens) {
    controller_->start_dictation();
    QPointer<FakeWorker> first = current();
    controller_->cancel_dictation();
    EXPECT_TRUE(first->cancelled());
    controller_->start_dictation();
    ASSERT_EQ(workers_.size(), 2u);
    QPointer<DictationIndicator> pill = controller_->state().ind;
    emit first->text_ready(QStringLiteral("late words"));
    emit first->error_occurred(QStringLiteral("late error"));
    emit first->transcribing_started();
    pump();
    EXPECT_TRUE(log_has("dictation: dropped a result from an earlier recording"));
    EXPECT_TRUE(controller_->is_active());
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->listening());
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(ui_.timer_delays().empty());
}

TEST_F(ControllerTest, AClosedTargetGivesTheNoFieldCardAndLeavesTheClipboard) {
    injector_.set_focus_works(false);
    say(QStringLiteral("the window went away"), 0x999);
    QPointer<DictationResult> card = controller_->state().result;
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->kept_label()->text(), QStringLiteral("Nothing was lost. It is in your dictation history."));
    EXPECT_TRUE(ui_.timer_delays().empty());
    EXPECT_EQ(typed(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the person's own clipboard"));
    card->history_button()->click();
    EXPECT_EQ(history_opened_, 1);
}

TEST_F(ControllerTest, TheKeepStateFollowsTheHistory) {
    say(QStringLiteral("same words twice"));
    settle_focus();
    current()->end();
    say(QStringLiteral("same words twice"));
    settle_focus();
    EXPECT_EQ(history_.count(), 1u);
    EXPECT_EQ(controller_->state().typing_pill->kept(), QStringLiteral("kept")) << "a declined repeat is still kept";
    current()->end();

    settings::dictation_history_enabled.set(config_, false);
    injector_.set_focus_works(false);
    say(QStringLiteral("history is off"), 0x999);
    ASSERT_TRUE(controller_->state().result);
    EXPECT_EQ(controller_->state().result->kept_label()->text(),
              QStringLiteral("Dictation history is off, so it was not saved. Press Copy to keep it."));
    EXPECT_EQ(controller_->remember_dictation(QStringLiteral("x")), QStringLiteral("off"));
    DictationServices without_history;
    without_history.config = &config_;
    DictationAnywhere bare(ui_, std::move(without_history));
    EXPECT_EQ(bare.remember_dictation(QStringLiteral("x")), QString()) << "no history: empty";
}

TEST_F(ControllerTest, AHoldOfFourTenthsStopsAndOneJustShorterKeepsListening) {
    shortcuts::TapOrHold key({.is_active = [this] { return controller_->is_active(); },
                              .start = [this] { controller_->start_dictation(); },
                              .stop = [this] { controller_->confirm_dictation(); },
                              .cancel = [this] { controller_->cancel_dictation(); }},
                             shortcuts::HOLD_THRESHOLD_S, false);
    key.pressed();
    key.released(0.39);
    EXPECT_TRUE(controller_->is_active());
    EXPECT_FALSE(current()->stop_requested());
    controller_->cancel_dictation();
    current()->end();
    key.pressed();
    key.released(0.40);
    EXPECT_FALSE(controller_->is_active());
    EXPECT_TRUE(current()->stop_requested());
    current()->end();
    // Another key joining the chord cancels.
    key.pressed();
    key.aborted();
    EXPECT_FALSE(controller_->is_active());
    EXPECT_TRUE(current()->cancelled());
}

TEST_F(ControllerTest, EmptyResultsAndErrorsSayTheirSentence) {
    const struct {
        double level;
        const char* signal;  // "text" or "error"
        const char* payload;
        const char* shown;
    } rows[] = {
        {0.02, "text", "   ", "No audio came through. Check your microphone in Settings, Voice input."},
        {0.5, "text", "", "Didn't catch that. Try speaking a little closer to the mic."},
        {0.5, "error", "NO_SPEECH: Didn't catch any speech. Try again.", "Didn't catch any speech. Try again."},
        {0.5, "error", " NO_SPEECH: ", "Dictation didn't produce any text. Try again."},
        {0.0, "error", "Couldn't open the microphone.", "Couldn't open the microphone."},
    };
    for (const auto& row : rows) {
        ui_.said.clear();
        controller_->start_dictation();
        QPointer<DictationIndicator> pill = controller_->state().ind;
        if (row.level > 0) emit current()->level_update(row.level);
        if (std::string(row.signal) == "text") emit current()->text_ready(QString::fromUtf8(row.payload));
        else emit current()->error_occurred(QString::fromUtf8(row.payload));
        pump();
        EXPECT_EQ(messages(), std::vector<QString>{QString::fromUtf8(row.shown)}) << row.payload;
        EXPECT_FALSE(controller_->is_active());
        EXPECT_TRUE(pill.isNull());
        current()->end();
    }
    EXPECT_TRUE(tracked_.empty()) << "no text, no usage event";
}

TEST_F(ControllerTest, ThePillMenuItemsCancelFirst) {
    controller_->start_dictation();
    controller_->state().ind->dictionary_requested();
    EXPECT_FALSE(controller_->is_active());
    EXPECT_TRUE(current()->cancelled());
    EXPECT_EQ(dictionary_opened_, 1);
    current()->end();
    controller_->start_dictation();
    controller_->state().ind->history_requested();
    EXPECT_FALSE(controller_->is_active());
    EXPECT_EQ(history_opened_, 1);
}

TEST_F(ControllerTest, ThePlainToggleStartsWithTheOneTimeTipAndThenConfirms) {
    controller_->toggle_dictation();
    ASSERT_TRUE(controller_->is_active());
    QPointer<DictationIndicator> pill = controller_->state().ind;
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->hands_free_bubble()) << "the first dictation ever shows the tip";
    EXPECT_TRUE(config_.setting("seen_hands_free_tip", false).get<bool>());
    controller_->toggle_dictation();
    EXPECT_FALSE(controller_->is_active());
    EXPECT_TRUE(current()->stop_requested());
    EXPECT_EQ(pill->status_label()->text(), QStringLiteral("Transcribing…"));
    EXPECT_EQ(pill->hands_free_bubble(), nullptr);
    controller_->cancel_dictation();
    current()->end();
    controller_->toggle_dictation();
    ASSERT_TRUE(controller_->state().ind);
    EXPECT_EQ(controller_->state().ind->hands_free_bubble(), nullptr) << "no later one shows it";
}

TEST_F(ControllerTest, AWorkerThatCannotBeMadeLeavesNothingOnScreen) {
    DictationServices s;
    s.config = &config_;
    s.make_worker = [](SpeechOptions) -> std::shared_ptr<SpeechWorker> { throw std::runtime_error("no audio"); };
    s.active_context = [] { return std::optional<std::pair<std::string, std::string>>(); };
    DictationAnywhere c(ui_, std::move(s));
    c.start_dictation();
    EXPECT_FALSE(c.is_active());
    EXPECT_EQ(c.state().ind, nullptr);
    EXPECT_TRUE(log_has("dictation-anywhere start failed: no audio"));
}

}  // namespace
}  // namespace orvane::gui::dictation
