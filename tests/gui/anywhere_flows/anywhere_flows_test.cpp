// The anywhere tools' entry flows offscreen, on a manual clock, a scripted
// engine and recorders in place of the main window and the chat window:
// the Rera's key and chips, the screenshot question into the conversation,
// quick add and quick capture, the clipboard and transform popups, and the
// two start-up tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>

#include "ai/conversation_store.h"
#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shown_once_settings.h"
#include "data/brain_dump_store.h"
#include "data/clipboard_history.h"
#include "dictation/speech_worker.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/anywhere/anywhere_flows/telling.h"
#include "gui/anywhere/anywhere_lists/clipboard_popup.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/anywhere_flows/features_tip.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/anywhere/quick_capture/quick_add.h"
#include "gui/anywhere/quick_capture/quick_capture.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "monitor/privacy.h"
#include "gui/anywhere/text_tools/text_tools.h"

namespace orvane::gui::anywhere_flows {
namespace {

using Strings = std::vector<std::string>;

bool wait_for(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

class FlowsTest : public ::testing::Test {
protected:
    ~FlowsTest() override {
        flows_.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        for (auto& w : speech_)
            if (w) w->end();
        settle();
    }

    void note(const std::string& what) { ran_.push_back(what); }
    std::function<void()> noting(const std::string& what) {
        return [this, what] { note(what); };
    }

    FlowServices services() {
        FlowServices s;
        s.config = &config_;
        s.brain_dump = &brain_;
        s.clipboard_history = &clips_;
        s.conversation = with_conversation_ ? &conversation_ : nullptr;
        WindowSide& w = s.window;
        w.set_dnd_minutes = [this](int m) {
            note("dnd " + std::to_string(m));
            if (dnd_throws_) throw std::runtime_error("no pause here");
        };
        w.open_wins = [this](bool focus) { note(focus ? "wins, input focused" : "wins"); };
        w.roadmap_to_today = [this](const QString& title, const QString& id) {
            note("roadmap " + title.toStdString() + " " + id.toStdString());
        };
        w.add_from_anywhere = [this](const QString& text) {
            note("add " + text.toStdString());
            if (add_throws_) throw std::runtime_error("boom");
            return add_answer_;
        };
        w.show_shortcuts_cheatsheet = noting("cheat sheet");
        w.refresh_brain_dump = noting("refresh brain dump");
        w.smart_route_capture = [this](const QString& text, const QString& id) {
            note("route " + text.toStdString() + " " + id.toStdString());
        };
        w.show_dashboard = noting("dashboard");
        w.say = [this](const QString& m, const surfaces::SayOptions& o) {
            note("say " + m.toStdString() + " (" + o.kind.toStdString() + ", " + o.position.toStdString() + ")");
        };
        w.toast = [this](const QString& m, const QString& kind, const QString& position) {
            toasts_.push_back({m, kind, position});
        };
        w.onboarded = [this] { return onboarded_; };
        w.day_page_open = [this] { return day_page_open_; };
        w.in_front = [] { return true; };
        ChatSide& c = s.chat;
        c.summon_centered = noting("chat centred");
        c.show_and_raise = noting("chat shown");
        c.hide_widget = noting("chat put away");
        c.toggle_docked = noting("chat docked toggle");
        c.send_text = [this](const QString& t) { note("chat send " + t.toStdString()); };
        c.on_dismiss_helm_requested = [this](std::function<void()> fn) {
            ++dismiss_wirings_;
            chat_dismiss_ = std::move(fn);
        };
        c.add_companion_bubble = [this](const QString& t) { note("bubble " + t.toStdString()); };
        s.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> {
            return engine_on_ ? engine_ : nullptr;
        };
        s.say_floating = [this](const QString& m, int) { note("floating " + m.toStdString()); };
        s.cloud_off_note = [this] { return local_note_; };
        s.clipboard_text = [this] { return clipboard_; };
        s.mic.make_worker = [this](orvane::dictation::SpeechOptions o) {
            auto* w = new test::ScriptedSpeechWorker(std::move(o));
            speech_.push_back(w);
            return gui::dictation::thread_handle<orvane::dictation::SpeechWorker>(w);
        };
        s.make_helm = [this, mic = s.mic] {
            ++helms_made_;
            return new helm::HelmOverlay(ui_, &config_, mic);
        };
        s.make_quick_capture = [this, mic = s.mic] {
            note("quick capture made");
            return new quick::QuickCapturePopup(&brain_, &config_, nullptr, mic);
        };
        s.make_region_capture = [this] {
            note("region capture");
            return new screenshot::RegionCapture();
        };
        s.open_dictation_history = [this](DictationHistory*) -> QWidget* {
            note("dictation history");
            auto* w = new QWidget();
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            return w;
        };
        return s;
    }
    AnywhereFlows& flows() {
        if (!flows_) flows_ = std::make_unique<AnywhereFlows>(ui_, services());
        return *flows_;
    }
    bool helm_up() const { return flows_ && flows_->helm() && flows_->helm()->isVisible(); }
    QPixmap picture() const {
        QPixmap p(64, 48);
        p.fill(Qt::darkCyan);
        return p;
    }
    std::vector<std::pair<std::string, std::string>> conversation() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const json& m : conversation_.all()) out.emplace_back(m.value("role", ""), m.value("content", ""));
        return out;
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    BrainDumpStore brain_{dir_.file("brain_dump.json")};
    ClipboardHistory clips_;
    ai::ConversationStore conversation_{dir_.file("conversation.json")};
    std::shared_ptr<test::ScriptedCaptureEngine> engine_ = std::make_shared<test::ScriptedCaptureEngine>();
    // The flows' waits, on a count the test moves.
    test::FakeUiPorts ui_;
    Strings ran_;
    struct Toasted {
        QString text, kind, position;
    };
    std::vector<Toasted> toasts_;
    std::vector<QPointer<test::ScriptedSpeechWorker>> speech_;
    std::function<void()> chat_dismiss_;
    int dismiss_wirings_ = 0;
    int helms_made_ = 0;
    bool engine_on_ = true;
    bool with_conversation_ = true;
    bool dnd_throws_ = false;
    bool add_throws_ = false;
    bool onboarded_ = true;
    bool day_page_open_ = false;
    std::pair<bool, QString> add_answer_{true, QStringLiteral("Added to today")};
    QString local_note_;
    QString clipboard_;
    std::unique_ptr<AnywhereFlows> flows_;
};

// --- The Rera --------------------------------------------------------------------

TEST_F(FlowsTest, TheReraKeyTogglesItAndTheFirstSummonsWiresItOnce) {
    flows().show_helm();
    ASSERT_TRUE(helm_up());
    EXPECT_TRUE(flows().helm()->chat_mode());
    // The chat floats centred over it 60 ms later.
    ui_.advance(kHelmChatDelayMs - 1);
    EXPECT_EQ(ran_, Strings{});
    ui_.advance(1);
    EXPECT_EQ(ran_, Strings{"chat centred"});

    // The same key closes it, and closing puts the chat away.
    ran_.clear();
    flows().show_helm();
    EXPECT_FALSE(helm_up());
    EXPECT_EQ(ran_, Strings{"chat put away"});

    // The second summons reuses the one Rera and its handlers.
    ran_.clear();
    flows().show_helm();
    ASSERT_TRUE(helm_up());
    EXPECT_EQ(helms_made_, 1);
    EXPECT_EQ(dismiss_wirings_, 1);
    emit flows().helm()->action(QStringLiteral("wins"));
    emit flows().helm()->roadmap_task_to_today(QStringLiteral("Draft intro"), QStringLiteral("g1"));
    EXPECT_EQ(ran_, (Strings{"chat put away", "wins, input focused", "roadmap Draft intro g1"}));

    // Esc in the centred chat asks the Rera away.
    flows().show_helm();
    ASSERT_TRUE(helm_up());
    ASSERT_TRUE(chat_dismiss_);
    chat_dismiss_();
    EXPECT_FALSE(helm_up());
}

TEST_F(FlowsTest, EachChipClosesTheReraAndDoesItsOneThing) {
    struct Row {
        const char* key;
        Strings ran;
        bool closes = true;
    };
    const std::vector<Row> rows = {
        {"pause30", {"dnd 30", "chat put away"}},
        {"pause60", {"dnd 60", "chat put away"}},
        {"braindump", {"chat put away", "quick capture made"}},
        {"screenshot", {"chat put away", "region capture"}},  // at once: the Rera is already gone
        {"transform", {"chat put away"}},
        {"clipboard", {"chat put away"}},
        {"dictations", {"chat put away", "dictation history"}},
        {"wins", {"chat put away", "wins, input focused"}},
        {"keys", {"chat put away", "cheat sheet"}},
        {"dashboard", {"chat put away", "dashboard"}},
        {"no-such-chip", {}, false},
    };
    // The brain dump chip opens voice capture whatever its switch says.
    settings::quick_capture_enabled.set(config_, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        flows().show_helm();
        ui_.advance(kHelmChatDelayMs);
        ASSERT_TRUE(helm_up());
        ran_.clear();
        emit flows().helm()->action(QString::fromLatin1(row.key));
        EXPECT_EQ(ran_, row.ran);
        EXPECT_EQ(helm_up(), !row.closes);
        EXPECT_TRUE(ui_.timer_delays().empty());
        if (!row.closes) flows().close_helm_if_visible();
    }
    EXPECT_TRUE(flows().text_transform_popup() && flows().text_transform_popup()->isVisible());
    ASSERT_TRUE(flows().clipboard_popup() && flows().clipboard_popup()->isVisible());
    // Nothing was ever copied: the popup over the empty list.
    EXPECT_TRUE(clips_.items().empty());
}

TEST_F(FlowsTest, APauseChipThatFailsStillClosesTheRera) {
    dnd_throws_ = true;
    flows().show_helm();
    emit flows().helm()->action(QStringLiteral("pause30"));
    EXPECT_FALSE(helm_up());
}

TEST_F(FlowsTest, TheReraInputSendsTrimmedTextToTheChatAndNothingWhenBlank) {
    flows().show_helm();
    ran_.clear();
    flows()._on_helm_submit(QStringLiteral("  what's next?  "));
    EXPECT_FALSE(helm_up());
    EXPECT_EQ(ran_, (Strings{"chat put away", "chat shown", "chat send what's next?"}));
    ran_.clear();
    flows()._on_helm_submit(QStringLiteral("   "));
    EXPECT_EQ(ran_, Strings{});
}

// --- Screenshot assist -----------------------------------------------------------

TEST_F(FlowsTest, TheScreenshotKeyOverTheReraWaitsUntilTheReraIsOffTheScreen) {
    flows().show_helm();
    ui_.advance(kHelmChatDelayMs);
    ran_.clear();
    flows().start_screenshot_assist();
    EXPECT_FALSE(helm_up());
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{kScreenshotAfterHelmMs});
    ui_.advance(kScreenshotAfterHelmMs - 1);
    EXPECT_EQ(ran_, Strings{"chat put away"});
    ui_.advance(1);
    EXPECT_EQ(ran_, (Strings{"chat put away", "region capture"}));
    // Without the Rera it begins at once.
    ran_.clear();
    flows().start_screenshot_assist();
    EXPECT_EQ(ran_, Strings{"region capture"});
}

TEST_F(FlowsTest, AScreenshotQuestionGoesToTheConversationWithItsAnswer) {
    const std::string unread = kScreenshotUnread;
    const std::string local = "Fully local mode is on, so this stays on your machine.";
    struct Row {
        const char* name;
        QString question;
        bool fully_local;
        std::optional<std::string> answer;  // nothing: an empty answer
        std::string recorded, answered;
        bool calls_engine;
    };
    const std::vector<Row> rows = {
        {"an empty question", "", false, std::string("A bar chart of sales."),
         "Screenshot: Help me with this screenshot", "A bar chart of sales.", true},
        {"a question", "What does this error mean?", false, std::string("The file is missing."),
         "Screenshot: What does this error mean?", "The file is missing.", true},
        {"no answer", "Why?", false, std::nullopt, "Screenshot: Why?", unread, true},
        {"fully local", "", true, std::nullopt, "Screenshot: Help me with this screenshot", local, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        conversation_.clear();
        engine_ = std::make_shared<test::ScriptedCaptureEngine>();
        if (row.answer) engine_->answer("screenshot", *row.answer);
        local_note_ = row.fully_local ? QString::fromStdString(local) : QString();
        flows().start_screenshot_assist();
        ASSERT_TRUE(flows().region_capture());
        emit flows().region_capture()->captured(picture());
        flows().region_capture()->close();
        ASSERT_TRUE(flows().screenshot_popup());
        flows().screenshot_popup()->question_field()->setText(row.question);
        ran_.clear();
        QTest::mouseClick(flows().screenshot_popup()->ask_button(), Qt::LeftButton);
        EXPECT_EQ(ran_, Strings{"chat shown"});
        ASSERT_TRUE(wait_for([&] { return conversation_.size() == 2; }));
        EXPECT_EQ(conversation(), (std::vector<std::pair<std::string, std::string>>{{"user", row.recorded},
                                                                                   {"assistant", row.answered}}));
        const auto calls = engine_->calls();
        if (!row.calls_engine) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, "screenshot");
        EXPECT_FALSE(calls[0].texts[0].empty());                          // the picture
        EXPECT_EQ(calls[0].texts[1], row.question.toStdString());  // the question as typed, even empty
    }
}

TEST_F(FlowsTest, WithoutAConversationStoreTheAnswerIsACompanionBubble) {
    with_conversation_ = false;
    engine_->answer("screenshot", "Looks like a login form.");
    flows().start_screenshot_assist();
    emit flows().region_capture()->captured(picture());
    emit flows().screenshot_popup()->asked(QStringLiteral("what is it"));
    ASSERT_TRUE(wait_for([&] { return !ran_.empty() && ran_.back().rfind("bubble", 0) == 0; }));
    EXPECT_EQ(ran_.back(), "bubble Looks like a login form.");
}

TEST_F(FlowsTest, CancellingTheCaptureOrTheQuestionSaysNothing) {
    flows().start_screenshot_assist();
    QTest::keyClick(flows().region_capture(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(flows().region_capture());
    EXPECT_FALSE(flows().screenshot_popup());
    flows().start_screenshot_assist();
    emit flows().region_capture()->captured(picture());
    QTest::mouseClick(flows().screenshot_popup()->cancel_button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(conversation_.size(), 0u);
    EXPECT_TRUE(engine_->calls().empty());
    EXPECT_EQ(ran_, (Strings{"region capture", "region capture"}));
}

// --- Quick add and quick capture ----------------------------------------------------

TEST_F(FlowsTest, QuickAddRefocusesWhileOpenAndOpensAFreshPopupOnceClosed) {
    flows().show_quick_add();
    QPointer<quick::QuickAddPopup> first = flows().quick_add_popup();
    ASSERT_TRUE(first && first->isVisible());
    first->input()->setText(QStringLiteral("half typed"));
    first->input()->deselect();
    flows().show_quick_add();
    EXPECT_EQ(flows().quick_add_popup(), first.data());
    EXPECT_EQ(first->input()->selectedText(), QStringLiteral("half typed"));

    first->input()->setText(QStringLiteral("  call the plumber "));
    QTest::keyClick(first->input(), Qt::Key_Return);
    EXPECT_EQ(ran_, Strings{"add call the plumber"});
    EXPECT_EQ(first->hint()->text(), QStringLiteral("Added to today"));
    EXPECT_FALSE(first->input()->isEnabled());
    ASSERT_TRUE(wait_for([&] { return first.isNull(); }));
    EXPECT_FALSE(flows().quick_add_popup());

    flows().show_quick_add();
    ASSERT_TRUE(flows().quick_add_popup());
    EXPECT_TRUE(flows().quick_add_popup()->input()->isEnabled());
    EXPECT_TRUE(flows().quick_add_popup()->input()->text().isEmpty());
}

TEST_F(FlowsTest, QuickAddSaysCouldntAddThatForAnEmptyAnswerOrAFailure) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "empty answer");
        add_throws_ = throws;
        add_answer_ = {false, QString()};
        flows().show_quick_add();
        QPointer<quick::QuickAddPopup> popup = flows().quick_add_popup();
        ASSERT_TRUE(popup);
        popup->input()->setText(QStringLiteral("water plants"));
        QTest::keyClick(popup->input(), Qt::Key_Return);
        EXPECT_EQ(popup->hint()->text(), QString::fromLatin1(kCouldntAdd));
        popup->close();
        settle();
    }
}

TEST_F(FlowsTest, ASavedCaptureIsAnnouncedRepaintedAndRoutedOnlyWhenSmartRouteIsOn) {
    for (const bool route : {true, false}) {
        SCOPED_TRACE(route ? "smart route on" : "smart route off");
        settings::quick_capture_smart_route.set(config_, route);
        ran_.clear();
        flows().show_quick_capture();
        QPointer<quick::QuickCapturePopup> popup = flows().quick_capture_popup();
        ASSERT_TRUE(popup && popup->isVisible());
        // Pressed again while open: the same popup comes forward.
        flows().show_quick_capture();
        EXPECT_EQ(flows().quick_capture_popup(), popup.data());
        emit popup->saved(QStringLiteral("call mum at 5"), QStringLiteral("bd-1"));
        Strings want = {"quick capture made", "say Saved to Brain Dump (success, top)", "refresh brain dump"};
        if (route) want.push_back("route call mum at 5 bd-1");
        EXPECT_EQ(ran_, want);
        popup->close();
        settle();
        EXPECT_FALSE(flows().quick_capture_popup());
    }
}

// --- Clipboard, transform, history, companion -----------------------------------------

TEST_F(FlowsTest, TheTransformPopupStartsFromTheClipboardAndAnswersThroughItsWorker) {
    clipboard_ = QStringLiteral("teh quick brwn fox");
    engine_->answer("transform", "The quick brown fox.");
    flows().show_text_transform();
    QPointer<text_tools::TextTransformPopup> popup = flows().text_transform_popup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->input()->toPlainText(), clipboard_);
    emit popup->transform_requested(clipboard_, QStringLiteral("fix spelling"));
    ASSERT_TRUE(wait_for([&] { return popup->result_box()->toPlainText() == QStringLiteral("The quick brown fox."); }));
    ASSERT_EQ(engine_->calls().size(), 1u);
    EXPECT_EQ(engine_->calls()[0].texts, (Strings{"teh quick brwn fox", "fix spelling"}));

    // Fully local: no call, the line in place of the result.
    local_note_ = QStringLiteral("Fully local mode is on.");
    emit popup->transform_requested(clipboard_, QStringLiteral("shorter"));
    EXPECT_EQ(popup->result_box()->toPlainText(), local_note_);
    EXPECT_EQ(engine_->calls().size(), 1u);
}

TEST_F(FlowsTest, ATransformInvokedAgainClosesTheOlderPopupAndItsLateResultIsDropped) {
    engine_->hold();
    flows().show_text_transform();
    QPointer<text_tools::TextTransformPopup> first = flows().text_transform_popup();
    emit first->transform_requested(QStringLiteral("abc"), QStringLiteral("upper"));
    QPointer<QObject> worker = flows().transform_worker();
    ASSERT_TRUE(worker);
    ASSERT_TRUE(wait_for([&] { return engine_->calls().size() == 1; }));

    flows().show_text_transform();
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(flows().text_transform_popup());
    // The worker outlives the popup it was for, and its answer reaches nothing.
    EXPECT_TRUE(worker);
    engine_->answer("transform", "ABC");
    engine_->release();
    ASSERT_TRUE(wait_for([&] { return worker.isNull(); }));
    settle();
    EXPECT_TRUE(flows().text_transform_popup()->result_box()->toPlainText().isEmpty());
}

TEST_F(FlowsTest, TheClipboardAndHistoryPopupsReplaceTheirOlderOnes) {
    clips_.add("first copy");
    flows().show_clipboard();
    QPointer<anywhere::ClipboardPopup> first = flows().clipboard_popup();
    flows().show_clipboard();
    settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(flows().clipboard_popup()->isVisible());

    flows().show_dictation_history();
    QPointer<QWidget> older = flows().dictation_history_popup();
    flows().show_dictation_history();
    settle();
    EXPECT_TRUE(older.isNull());
    EXPECT_TRUE(flows().dictation_history_popup()->isVisible());
}

TEST_F(FlowsTest, TheCompanionKeyTogglesTheDockedChatAndLogsAMissingWindow) {
    flows().toggle_companion();
    EXPECT_EQ(ran_, Strings{"chat docked toggle"});
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& m) { lines.push_back(m); });
    flows().services().chat.toggle_docked = nullptr;
    flows().toggle_companion();
    log::remove_sink(sink);
    EXPECT_EQ(lines, Strings{"toggle companion failed: no companion window"});
}

// --- The one-time tips ------------------------------------------------------------------

TEST_F(FlowsTest, ThePowersTipShowsNineSecondsInOnceEver) {
    settings::seen_features_directory.set(config_, true);
    flows().schedule_tips();
    ui_.advance(kPowersTipMs - 1);
    EXPECT_TRUE(toasts_.empty());
    ui_.advance(1);
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].text, QString::fromLatin1(kPowersTip));
    EXPECT_EQ(toasts_[0].kind, QStringLiteral("info"));
    EXPECT_TRUE(settings::seen_powers_tip.get(config_));
    // The next start says nothing.
    flows_.reset();
    flows().schedule_tips();
    EXPECT_TRUE(ui_.timer_delays().empty());
}

TEST_F(FlowsTest, TheFeaturesTipWaitsWhileTheDayPageIsOpenAndThenShowsAtTheTop) {
    settings::seen_powers_tip.set(config_, true);
    day_page_open_ = true;
    flows().schedule_tips();
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{features_directory::TIP_FIRST_LOOK_MS});
    ui_.advance(features_directory::TIP_FIRST_LOOK_MS);
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{features_directory::TIP_RETRY_MS});
    ui_.advance(features_directory::TIP_RETRY_MS);
    EXPECT_EQ(flows().features_tip_looks(), 2);
    EXPECT_TRUE(toasts_.empty());
    day_page_open_ = false;
    ui_.advance(features_directory::TIP_RETRY_MS);
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].text, QString::fromLatin1(features_directory::ONCE_TIP));
    EXPECT_EQ(toasts_[0].position, QStringLiteral("top"));
    EXPECT_TRUE(settings::seen_features_directory.get(config_));
    EXPECT_TRUE(ui_.timer_delays().empty());
}

TEST_F(FlowsTest, TheFeaturesTipGivesUpAfterItsLooksAndAsksAgainAtTheNextStart) {
    settings::seen_powers_tip.set(config_, true);
    day_page_open_ = true;
    flows().schedule_tips();
    ui_.advance(features_directory::TIP_FIRST_LOOK_MS);
    for (int i = 0; i < features_directory::TIP_MAX_LOOKS; ++i) ui_.advance(features_directory::TIP_RETRY_MS);
    EXPECT_EQ(flows().features_tip_looks(), features_directory::TIP_MAX_LOOKS);
    EXPECT_TRUE(ui_.timer_delays().empty());
    EXPECT_TRUE(toasts_.empty());
    EXPECT_FALSE(settings::seen_features_directory.get(config_));
    flows_.reset();
    flows().schedule_tips();
    EXPECT_EQ(ui_.timer_delays(), std::vector<int>{features_directory::TIP_FIRST_LOOK_MS});
}

// --- The shared operations ---------------------------------------------------------------

TEST(Telling, TheFullyLocalLineIsReadAfreshAndEmptyWithoutAConfiguration) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    EXPECT_TRUE(_cloud_off_note(nullptr).isEmpty());
    settings::privacy_mode.set(config, std::string("fully_local"));
    EXPECT_EQ(_cloud_off_note(&config), QString::fromUtf8(privacy::FULLY_LOCAL_NOTICE));
    settings::privacy_mode.set(config, std::string("balanced"));
    EXPECT_TRUE(_cloud_off_note(&config).isEmpty());
}

TEST(Telling, TheFloatingCardShowsTheMessageForTheGivenTime) {
    _say_floating(QStringLiteral("Pasted"), 1200);
    surfaces::DictationStopped* card = surfaces::current();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->message_label()->text(), QStringLiteral("Pasted"));
    ASSERT_TRUE(card->close_timer());
    EXPECT_EQ(card->close_timer()->interval(), 1200);
    card->close();
    settle();
}

}  // namespace
}  // namespace orvane::gui::anywhere_flows
