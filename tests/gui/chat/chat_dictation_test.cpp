// Speaking and the screenshot review in the floating companion, offscreen on
// the scripted engine and a scripted speech worker: the words going into
// the input (after what it held), a late transcript after Send, the soft
// miss in the placeholder, a failure as an unstored row, a stop that waits
// at most 2 s, the microphone's click, and the review's decision riding in
// its own turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "data/dictation_history.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"
#include "fakes/scripted_engine.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/theme/motion.h"
#include "gui/theme/sounds/sounds.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

using test::ScriptedSpeechWorker;
using Choice = screenshot::ReviewChoice;

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

struct MicTest : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    ai::ConversationStore conversation{dir.file("data/conversation.json")};
    DictationHistory history{dir.file("dictation_history.json")};
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();
    std::vector<QPointer<ScriptedSpeechWorker>> workers;
    bool obey_stop = true;
    int plays = 0;

    MicTest() {
        theme::motion::set_reduce_motion(true);
        theme::sounds::set_player_factory([this](const std::string&, double) {
            struct Counting : theme::sounds::Player {
                int* n;
                explicit Counting(int* c) : n(c) {}
                void play() override { ++*n; }
                void stop() override {}
            };
            return std::make_unique<Counting>(&plays);
        });
    }
    ~MicTest() override {
        for (const auto& w : workers)
            if (w) w->end();
        settle();
        theme::sounds::set_player_factory({});
        theme::motion::set_reduce_motion(false);
    }
    std::unique_ptr<ChatWidget> window() {
        auto w = std::make_unique<ChatWidget>(chat_ui, config, &conversation);
        w->dictation()->set_speech({.history = &history});
        w->dictation()->set_worker_factory([this](const ::orvane::dictation::SpeechOptions& o) {
            auto* worker = new ScriptedSpeechWorker(o, obey_stop);
            workers.emplace_back(worker);
            return gui::dictation::thread_handle<::orvane::dictation::SpeechWorker>(worker);
        });
        w->set_ai(engine);
        return w;
    }
    ScriptedSpeechWorker* last() const { return workers.empty() ? nullptr : workers.back().data(); }
    std::vector<std::string> kept() const {
        std::vector<std::string> out;
        for (const auto& e : history.items()) out.push_back(e.text);
        return out;
    }
};

TEST_F(MicTest, WordsGoAfterWhatTheInputHeld) {
    auto w = window();
    QPushButton* mic = w->mic_button();
    EXPECT_EQ(mic->toolTip(), QString::fromUtf8(kMicTip));
    EXPECT_EQ(mic->accessibleName(), "Voice input");
    struct Case {
        const char* held;
        const char* expected;
    };
    for (const Case& c : {Case{"Notes  ", "Notes hello there"}, Case{"   ", "hello there"}, Case{"", "hello there"}}) {
        SCOPED_TRACE(c.held);
        w->input()->setPlainText(QString::fromUtf8(c.held));
        mic->click();
        ASSERT_TRUE(last());
        EXPECT_TRUE(mic->isChecked());
        EXPECT_EQ(mic->toolTip(), QString::fromUtf8(kMicListeningTip));
        EXPECT_EQ(w->input()->placeholderText(), QString::fromUtf8(kListeningPlaceholder));
        last()->partial(QStringLiteral("hello"));
        last()->partial(QString());  // an empty partial changes nothing
        EXPECT_EQ(w->input()->toPlainText(), QString::fromUtf8(c.expected).chopped(6));
        last()->final_text(QStringLiteral("hello there"));
        EXPECT_EQ(w->input()->toPlainText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(w->input()->textCursor().position(), w->input()->toPlainText().size());
        // Reset: idle again, resting texts back.
        EXPECT_FALSE(mic->isChecked());
        EXPECT_EQ(mic->toolTip(), QString::fromUtf8(kMicTip));
        EXPECT_EQ(w->input()->placeholderText(), QString::fromUtf8(kPlaceholder));
        last()->end();
        QTRY_VERIFY(!w->dictation()->recording());
    }
    EXPECT_EQ(kept(), std::vector<std::string>{"hello there"});  // the same words within seconds: once
    EXPECT_EQ(plays, 3);  // a click at each press; the button's own reset is silent
}

TEST_F(MicTest, ALateTranscriptAfterSendStaysOutOfTheInput) {
    auto w = window();
    engine->hold();
    w->mic_button()->click();
    ScriptedSpeechWorker* rec = last();
    rec->partial(QStringLiteral("book the"));
    w->send_from_input();
    ASSERT_TRUE(engine->wait_for_calls(1));
    EXPECT_TRUE(w->input()->toPlainText().isEmpty());
    rec->partial(QStringLiteral("book the room"));
    rec->final_text(QStringLiteral("book the room for Friday"));
    EXPECT_TRUE(w->input()->toPlainText().isEmpty());
    EXPECT_EQ(kept(), std::vector<std::string>{"book the room for Friday"});
    engine->release();
    QTRY_VERIFY(!w->busy());
    // A new recording is never stale.
    rec->end();
    QTRY_VERIFY(!w->dictation()->recording());
    w->mic_button()->click();
    ASSERT_NE(last(), rec);
    last()->final_text(QStringLiteral("next one"));
    EXPECT_EQ(w->input()->toPlainText(), "next one");
}

TEST_F(MicTest, ASoftMissShowsInThePlaceholderForAWhile) {
    auto w = window();
    w->mic_button()->click();
    last()->fail(QStringLiteral("NO_SPEECH: Didn't catch that."));
    EXPECT_EQ(w->input()->placeholderText(), "Didn't catch that.");
    EXPECT_FALSE(w->mic_button()->isChecked());
    // The thread's end does not cut the sentence short.
    last()->end();
    QApplication::processEvents();
    EXPECT_EQ(w->input()->placeholderText(), "Didn't catch that.");
    EXPECT_EQ(w->dictation()->placeholder_hold()->interval(), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(w->input()->placeholderText(), QString::fromUtf8(kPlaceholder), 5000);
    EXPECT_TRUE(w->transcript().isEmpty());  // nothing drawn
    // Only the marker: the fallback sentence.
    w->mic_button()->click();
    last()->fail(QStringLiteral("NO_SPEECH:   "));
    EXPECT_EQ(w->input()->placeholderText(), QString::fromUtf8(kNoSpeechFallback));
}

TEST_F(MicTest, AnotherFailureIsAnUnstoredRowWithTheWindowShown) {
    auto w = window();
    ASSERT_FALSE(w->isVisible());
    w->mic_button()->click();
    last()->fail(QStringLiteral("Couldn't open the microphone."));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->transcript(), QStringList{QStringLiteral("assistant: Couldn't open the microphone.")});
    EXPECT_TRUE(conversation.all().empty());
    EXPECT_FALSE(w->mic_button()->isChecked());
}

TEST_F(MicTest, StoppingAWorkerThatHoldsOnWaitsAtMostTwoSeconds) {
    obey_stop = false;
    auto w = window();
    w->input()->setPlainText(QStringLiteral("Draft"));
    w->mic_button()->click();
    ScriptedSpeechWorker* rec = last();
    QElapsedTimer t;
    t.start();
    w->mic_button()->click();  // unchecked: stop
    EXPECT_LT(t.elapsed(), 2800);
    EXPECT_FALSE(w->mic_button()->isChecked());
    EXPECT_EQ(w->mic_button()->toolTip(), QString::fromUtf8(kMicTip));
    EXPECT_EQ(w->input()->placeholderText(), QString::fromUtf8(kPlaceholder));
    // Stopping is not discarding: the words still come, after the text the
    // input held when the recording began.
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->isRunning());
    rec->final_text(QStringLiteral("and more"));
    EXPECT_EQ(w->input()->toPlainText(), "Draft and more");
    // The window goes while the worker still runs: nothing crashes, the
    // thread is released, not destroyed.
    w.reset();
    rec->partial(QStringLiteral("late"));
    rec->end();
    settle();
}

TEST(MicClick, TheToneSampleBySample) {
    for (bool starting : {true, false}) {
        SCOPED_TRACE(starting);
        const std::vector<float> s = mic_click_samples(starting);
        const double f = starting ? 880.0 : 520.0;
        ASSERT_EQ(s.size(), starting ? 3748u : 5071u);
        EXPECT_EQ(s[0], 0.0f);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            const double ramp = i < 220 ? static_cast<double>(i) / 220.0 : 1.0;
            const double want = 0.22 * std::exp(-22.0 * t) * ramp * std::sin(2.0 * M_PI * f * t);
            ASSERT_NEAR(s[i], want, 1e-6) << "sample " << i;
        }
    }
}

TEST_F(MicTest, TheClickIsWrittenOnceAndPlayedThroughTheSoundOutput) {
    play_mic_click(true);
    play_mic_click(true);
    play_mic_click(false);
    EXPECT_EQ(plays, 3);
    QFile wav(QString::fromStdString(theme::sounds::sound_folder() + "/mic_start.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    ASSERT_EQ(bytes.size(), 44 + 2 * 3748);
    const auto u32 = [&](int at) {
        return static_cast<quint32>(static_cast<quint8>(bytes[at])) |
               static_cast<quint32>(static_cast<quint8>(bytes[at + 1])) << 8 |
               static_cast<quint32>(static_cast<quint8>(bytes[at + 2])) << 16 |
               static_cast<quint32>(static_cast<quint8>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 44100u);
}

// ------------------------------------------------------------ the review

struct ReviewTest : MicTest {
    std::vector<QString> shown;
    Choice answer = Choice::APPROVE;

    ReviewTest() {
        config.set({"settings", "ask_before_cloud_screenshots"}, true);
        config.set({"settings", "cloud_screenshot_analysis_enabled"}, true);
        engine->set_screen(std::string("SCREENB64"));
    }
    std::optional<ai::ReviewedScreenshot> turn(ChatWidget& w, const QString& text) {
        const std::size_t before = engine->calls().size();
        w.send_text(text);
        EXPECT_TRUE(engine->wait_for_calls(before + 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 5000));
        return engine->calls().back().reviewed;
    }
    // The review answered by pressing the button of `answer`; each review
    // shown is noted by its title.
    std::unique_ptr<ChatWidget> reviewing_window() {
        chat_ui.dialog_with = [this](QDialog& dialog) {
            auto* d = qobject_cast<gui::screenshot::ScreenshotReviewDialog*>(&dialog);
            if (!d) return int(QDialog::Rejected);
            shown.push_back(d->windowTitle());
            QPushButton* press = answer == Choice::APPROVE ? d->send_button()
                                 : answer == Choice::SKIP  ? d->skip_button()
                                                           : d->disable_button();
            press->click();
            return d->result();
        };
        return window();
    }
};

TEST_F(ReviewTest, EachChoiceGoesWithItsOwnTurn) {
    auto w = reviewing_window();
    auto r = turn(*w, QStringLiteral("what's on my screen?"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->image, std::optional<std::string>("SCREENB64"));
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Send screenshot to AI?")});

    answer = Choice::SKIP;
    r = turn(*w, QStringLiteral("and now?"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->image);
    EXPECT_EQ(engine->screen_captures(), 2);

    // Don't ask again: this message's image goes, later ones ask nothing
    // (and, with reviews off, the engine captures for itself).
    answer = Choice::DISABLE;
    r = turn(*w, QStringLiteral("look again"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->image, std::optional<std::string>("SCREENB64"));
    EXPECT_FALSE(config.get({"settings", "ask_before_cloud_screenshots"}).get<bool>());
    EXPECT_FALSE(turn(*w, QStringLiteral("once more")));
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(engine->screen_captures(), 3);
}

TEST_F(ReviewTest, NoReviewAndNoCaptureWhereNoneIsDue) {
    struct Case {
        const char* name;
        std::function<void(ChatWidget&)> set;
    };
    const std::vector<Case> cases = {
        {"fully local", [this](ChatWidget&) { config.set({"settings", "privacy_mode"}, "fully_local"); }},
        {"private window in front",
         [this](ChatWidget& w) {
             config.set({"settings", "sensitive_title_keywords"}, json::array({"statement"}));
             w.update_context(json{{"app", "firefox"}, {"window_title", "Bank statement - March"}});
         }},
        {"vision chat off", [this](ChatWidget&) { config.set({"settings", "vision_chat"}, false); }},
        {"no picture to be had", [this](ChatWidget&) { engine->set_screen(std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.set({"settings", "privacy_mode"}, "balanced");
        config.set({"settings", "vision_chat"}, true);
        config.set({"settings", "sensitive_title_keywords"}, json::array());
        engine->set_screen(std::string("SCREENB64"));
        auto w = reviewing_window();
        const int captures = engine->screen_captures();
        c.set(*w);
        EXPECT_FALSE(turn(*w, QStringLiteral("what's on my screen?")));
        EXPECT_TRUE(shown.empty());
        const bool asked_for_picture = std::string(c.name) == "no picture to be had";
        EXPECT_EQ(engine->screen_captures(), captures + (asked_for_picture ? 1 : 0));
    }
}

}  // namespace
}  // namespace orvane::gui::chat
