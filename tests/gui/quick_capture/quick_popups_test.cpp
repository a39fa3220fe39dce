#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/dictation_history.h"
#include "dictation/speech_worker.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/test_util.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/quick_capture/quick_add.h"
#include "gui/anywhere/quick_capture/quick_capture.h"

namespace orvane::gui::quick {
namespace {

using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;

bool wait_for(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// --- Quick add -----------------------------------------------------------

TEST(QuickAdd, ABlankLineDoesNothingAndTheLineIsHandedOnTrimmed) {
    QPointer<QuickAddPopup> popup = new QuickAddPopup();
    QSignalSpy submitted(popup.data(), &QuickAddPopup::submitted);
    popup->show_centered();
    QTest::keyClicks(popup->input(), QStringLiteral("   "));
    QTest::keyClick(popup->input(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->input()->isEnabled());
    popup->input()->setText(QStringLiteral("  call the plumber "));
    QTest::keyClick(popup->input(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][0].toString(), QStringLiteral("call the plumber"));
    delete popup;
}

TEST(QuickAdd, OpensCentredOnTheScreenUnderThePointerRaisedWithTheInputFocused) {
    QPointer<QuickAddPopup> popup = new QuickAddPopup();
    popup->show_centered();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const int rested_y = area.top() + (area.height() - popup->height()) / 2 - 80;
    // The entrance rises into place; a loaded machine draws it late.
    EXPECT_TRUE(wait_for([&] { return popup->y() == rested_y; }, 10000)) << popup->y() << " never reached " << rested_y;
    EXPECT_EQ(popup->x(), area.left() + (area.width() - popup->width()) / 2);
    EXPECT_EQ(popup->y(), rested_y);
    EXPECT_TRUE(popup->input()->hasFocus());
    delete popup;
}

TEST(QuickAdd, FlashConfirmShowsTheWordsInGreenOrAmberAndCloses) {
    for (const bool ok : {true, false}) {
        QPointer<QuickAddPopup> popup = new QuickAddPopup();
        popup->show_centered();
        // When it went, timed from the flash: a loaded machine runs the
        // close late, never early, so a fixed look at 400 ms would race it.
        QElapsedTimer since;
        qint64 gone_at = -1;
        QObject::connect(popup.data(), &QObject::destroyed, [&] { gone_at = since.elapsed(); });
        since.start();
        popup->flash_confirm(ok ? QStringLiteral("Added to today") : QStringLiteral("Couldn't add that"), ok);
        EXPECT_FALSE(popup->input()->isEnabled());
        EXPECT_EQ(popup->hint()->text(), ok ? QStringLiteral("Added to today") : QStringLiteral("Couldn't add that"));
        EXPECT_TRUE(popup->hint()->styleSheet().contains(ok ? QStringLiteral("#3DDC97") : QStringLiteral("#F2C230")));
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(wait_for([&] { return popup.isNull(); }, 10000)) << "closed (and gone)";
        EXPECT_GE(gone_at, kFlashMs - 10) << "open until the words could be read";
    }
}

// --- Quick capture ----------------------------------------------------------

// A recording the test drives: it runs until the popup stops it or the
// test ends it; stopped, it says the words it was given (if any).
class FakeRecording final : public SpeechWorker {
public:
    explicit FakeRecording(SpeechOptions o) : SpeechWorker(std::move(o)) {}
    ~FakeRecording() override { end(); }
    void end() {
        release_ = true;
        wait(5000);
    }
    QString heard_on_stop;

protected:
    void run() override {
        while (!release_.load() && !stop_requested()) QThread::msleep(2);
        if (stop_requested() && !release_.load() && !heard_on_stop.isNull()) emit text_ready(heard_on_stop);
    }

private:
    std::atomic<bool> release_{false};
};

class QuickCaptureTest : public ::testing::Test {
protected:
    ~QuickCaptureTest() override {
        if (popup_) delete popup_;
        for (FakeRecording* w : workers_)
            if (w) w->end();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    QuickCapturePopup* open(const char* mode = "auto", bool polish = true, bool with_engine = true,
                            bool with_store = true) {
        settings::quick_capture_mode.set(config_, mode);
        settings::quick_capture_polish.set(config_, polish);
        popup_ = new QuickCapturePopup(with_store ? &store_ : nullptr, &config_, with_engine ? engine_ : nullptr,
                                       mic());
        saved_ = std::make_unique<QSignalSpy>(popup_.data(), &QuickCapturePopup::saved);
        closed_ = std::make_unique<QSignalSpy>(popup_.data(), &QuickCapturePopup::closed);
        popup_->show_capture();
        return popup_;
    }
    // Recordings the test drives, lent the history.
    dictation::MicServices mic() {
        return {[this](SpeechOptions o) {
                    auto* w = new FakeRecording(std::move(o));
                    workers_.push_back(w);
                    return gui::dictation::thread_handle<SpeechWorker>(w);
                },
                {.history = &history_}};
    }
    FakeRecording* worker() const { return workers_.empty() ? nullptr : workers_.back(); }
    // The box takes keys once the popup arms it (a timer after it shows);
    // waiting a fixed time races that timer on a loaded machine, and a late
    // arm clears words the test already put in.
    void armed() {
        ASSERT_TRUE(wait_for([&] { return popup_ && popup_->text_box()->focusPolicy() == Qt::StrongFocus; }, 10000))
            << "the box was never armed";
    }
    std::vector<std::string> stored() const {
        std::vector<std::string> out;
        for (const auto& item : store_.records(std::string("open"))) out.push_back(item.value("content", ""));
        return out;
    }
    int polishes() const {
        int n = 0;
        for (const auto& c : engine_->calls()) n += c.op == "polish";
        return n;
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    BrainDumpStore store_{dir_.file("brain_dump.json")};
    DictationHistory history_{dir_.file("dictation_history.json")};
    std::shared_ptr<test::ScriptedCaptureEngine> engine_ = std::make_shared<test::ScriptedCaptureEngine>();
    QPointer<QuickCapturePopup> popup_;
    std::vector<QPointer<FakeRecording>> workers_;
    std::unique_ptr<QSignalSpy> saved_, closed_;
};

TEST_F(QuickCaptureTest, AutoModeFilesTheCleanedThoughtWhenTheSpeakerPauses) {
    engine_->answer("polish", "Buy oat milk tomorrow.");
    open("auto");
    EXPECT_TRUE(popup_->save_button()->isHidden());
    EXPECT_EQ(popup_->hint()->text(), QStringLiteral("Auto-saves when you stop speaking"));
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kListening));
    armed();
    emit worker()->level_update(0.42);
    EXPECT_EQ(popup_->level_bar()->value(), 42);
    emit worker()->partial_text(QStringLiteral("buy oat"));
    EXPECT_EQ(popup_->text_box()->toPlainText(), QStringLiteral("buy oat"));
    emit worker()->text_ready(QStringLiteral("buy oat milk tomorrow"));
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kCleaning));
    // When it closed, timed from the save (the close is a timer after it).
    QElapsedTimer since;
    qint64 closed_at = -1;
    QObject::connect(popup_.data(), &QuickCapturePopup::saved, [&] { since.start(); });
    QObject::connect(popup_.data(), &QuickCapturePopup::closed, [&] { closed_at = since.elapsed(); });
    ASSERT_TRUE(wait_for([&] { return saved_->count() == 1; }));
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kSavedTick));
    EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("Buy oat milk tomorrow."));
    EXPECT_FALSE((*saved_)[0][1].toString().isEmpty());
    EXPECT_EQ(stored(), std::vector<std::string>{"Buy oat milk tomorrow."});
    EXPECT_EQ(store_.records(std::string("open"))[0].value("category", ""), "note");
    EXPECT_TRUE(popup_ && popup_->isVisible());
    EXPECT_TRUE(wait_for([&] { return popup_.isNull(); }, 10000));
    EXPECT_GE(closed_at, kCloseAfterSaveMs - 10) << "the tick stays up a moment before it closes";
    EXPECT_EQ(closed_->count(), 1);
    EXPECT_EQ(saved_->count(), 1);
}

TEST_F(QuickCaptureTest, ReviewModeWaitsAndFilesTheEditedTextWithoutASecondCleanUp) {
    engine_->answer("polish", "Email Sam about the budget.");
    open("review");
    EXPECT_FALSE(popup_->save_button()->isHidden());
    EXPECT_EQ(popup_->hint()->text(), QStringLiteral("Enter to save \u00b7 Shift+Enter for a new line"));
    armed();
    emit worker()->text_ready(QStringLiteral("email sam about the budget"));
    ASSERT_TRUE(wait_for([&] { return popup_->is_final(); }));
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kReady));
    EXPECT_EQ(saved_->count(), 0);
    QTest::keyClicks(popup_->text_box(), QStringLiteral(" Friday"));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    ASSERT_EQ(saved_->count(), 1);
    EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("Email Sam about the budget. Friday"));
    EXPECT_EQ(polishes(), 1);
}

TEST_F(QuickCaptureTest, EnterWhileListeningStopsTheMicrophoneAndFilesWhatWasHeardCleaned) {
    engine_->answer("polish", "Renew the passport.");
    open("review");
    worker()->heard_on_stop = QStringLiteral("renew the passport");
    armed();
    EXPECT_TRUE(popup_->listening());
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kSaving));
    ASSERT_TRUE(wait_for([&] { return saved_->count() == 1; }));
    EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("Renew the passport."));
    EXPECT_EQ(engine_->calls().front().texts.front(), "renew the passport");
}

TEST_F(QuickCaptureTest, APartialReplacesTypingANoSpeechEndingClearsItAndTypedTextIsThenFiledCleanedOnce) {
    engine_->answer("polish", "Water the plants.");
    open("auto");
    armed();
    QTest::keyClicks(popup_->text_box(), QStringLiteral("typed first"));
    emit worker()->partial_text(QStringLiteral("water the"));
    EXPECT_EQ(popup_->text_box()->toPlainText(), QStringLiteral("water the"));
    emit worker()->error_occurred(QString::fromUtf8(orvane::dictation::NO_SPEECH_NOTICE));
    EXPECT_TRUE(popup_->text_box()->toPlainText().isEmpty());
    EXPECT_EQ(popup_->status()->text(), QStringLiteral("Didn't catch any speech. Try again.  \u00b7  or type it instead"));
    EXPECT_EQ(saved_->count(), 0);
    QTest::keyClicks(popup_->text_box(), QStringLiteral("water the plants"));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return saved_->count() == 1; }));
    EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("Water the plants."));
    EXPECT_EQ(polishes(), 1);
}

TEST_F(QuickCaptureTest, EnterDuringTheCleanUpFilesTheCleanedTextOnce) {
    engine_->answer("polish", "Pick up the parcel.");
    engine_->hold();
    open("review");
    armed();
    emit worker()->text_ready(QStringLiteral("pick up the parcel"));
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kCleaning));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kSaving));
    EXPECT_EQ(saved_->count(), 0) << "the raw words are not filed while the clean-up runs";
    engine_->release();
    ASSERT_TRUE(wait_for([&] { return saved_->count() == 1; }));
    EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("Pick up the parcel."));
    QTest::qWait(100);
    EXPECT_EQ(saved_->count(), 1);
    EXPECT_EQ(stored(), std::vector<std::string>{"Pick up the parcel."});
}

TEST_F(QuickCaptureTest, ShiftEnterAddsALineAndSavesNothing) {
    open("review");
    armed();
    emit worker()->error_occurred(QStringLiteral("NO_SPEECH:"));
    EXPECT_EQ(popup_->status()->text(), QStringLiteral("Didn't catch that  \u00b7  or type it instead"));
    QTest::keyClicks(popup_->text_box(), QStringLiteral("one"));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(popup_->text_box(), QStringLiteral("two"));
    EXPECT_EQ(popup_->text_box()->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(saved_->count(), 0);
    EXPECT_FALSE(popup_->is_final());
}

TEST_F(QuickCaptureTest, EnterOnAnEmptyBoxAfterListeningEndedClosesWithoutSaving) {
    open("review");
    armed();
    emit worker()->error_occurred(QString::fromUtf8(orvane::dictation::TOO_SHORT_NOTICE));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    EXPECT_TRUE(wait_for([&] { return popup_.isNull(); }, 10000));
    EXPECT_EQ(saved_->count(), 0);
    EXPECT_EQ(closed_->count(), 1);
    EXPECT_TRUE(stored().empty());
}

TEST_F(QuickCaptureTest, WithoutCleanUpTheWordsAreFiledAsHeard) {
    struct Case {
        const char* what;
        bool polish, engine;
    };
    for (const Case c : {Case{"polish off", false, true}, Case{"no engine", true, false}}) {
        open("auto", c.polish, c.engine);
        armed();
        emit worker()->text_ready(QStringLiteral("  call mum  "));
        ASSERT_TRUE(wait_for([&] { return saved_->count() == 1; })) << c.what;
        EXPECT_EQ((*saved_)[0][0].toString(), QStringLiteral("call mum")) << c.what;
        EXPECT_EQ(polishes(), 0) << c.what;
        delete popup_;
    }
}

TEST_F(QuickCaptureTest, KeysInTheFirstMomentNeverReachTheBox) {
    open("review");
    QTest::keyClicks(popup_, QStringLiteral("a"));
    QTest::keyClicks(popup_->text_box(), QStringLiteral("ctrl-alt-a leftovers"));
    EXPECT_FALSE(popup_->text_box()->hasFocus());
    armed();
    EXPECT_TRUE(popup_->text_box()->toPlainText().isEmpty());
    EXPECT_EQ(popup_->text_box()->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(popup_->text_box()->hasFocus());
}

TEST_F(QuickCaptureTest, ClosedIsSaidOnceAndALateRecordingFilesNothing) {
    open("auto");
    armed();
    FakeRecording* w = worker();
    w->heard_on_stop = QStringLiteral("too late");
    QTest::keyClick(popup_->text_box(), Qt::Key_Escape);
    EXPECT_TRUE(w->stop_requested()) << "the recording is ended, not left running";
    EXPECT_EQ(closed_->count(), 1);
    QTest::qWait(200);
    EXPECT_TRUE(wait_for([&] { return popup_.isNull(); }, 10000));
    EXPECT_EQ(closed_->count(), 1);
    EXPECT_TRUE(stored().empty());

    open("review");
    popup_->cancel_button()->click();
    EXPECT_EQ(closed_->count(), 1);
}

TEST_F(QuickCaptureTest, AStoreThatFailsKeepsThePopupOpenWithTheWords) {
    open("review", false, false, /*with_store=*/false);
    armed();
    emit worker()->text_ready(QStringLiteral("keep these words"));
    QTest::keyClick(popup_->text_box(), Qt::Key_Return);
    EXPECT_EQ(saved_->count(), 0);
    EXPECT_EQ(popup_->status()->text(), QString::fromUtf8(kStoreFailed));
    EXPECT_EQ(popup_->text_box()->toPlainText(), QStringLiteral("keep these words"));
    QTest::qWait(600);
    ASSERT_TRUE(popup_);
    EXPECT_TRUE(popup_->isVisible());
    EXPECT_EQ(closed_->count(), 0);
}

// The recording comes only from the factory the popup is handed: a popup
// handed none is refused when it is built, not when it starts listening.
TEST_F(QuickCaptureTest, APopupHandedNoWorkerFactoryIsRefused) {
    EXPECT_THROW(QuickCapturePopup(&store_, &config_, nullptr, dictation::MicServices{}), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::gui::quick
