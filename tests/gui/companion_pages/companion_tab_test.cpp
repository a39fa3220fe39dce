// The Companion tab offscreen, on the scripted engine and the main window's
// real dispatcher over a temporary configuration: what it shows of the
// shared conversation, a turn and its changes applied at once, the lines
// that name a change, and the bubbles' actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/rule_words.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/theme/motion.h"
#include "gui/theme/sounds/sounds.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::companion_pages {
namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The fake UI ports, keeping each question's text and answering it.
class AskedPorts : public orvane::test::FakeUiPorts {
public:
    AskedPorts(std::vector<QString>& asked, const bool& yes) : asked_(asked), yes_(yes) {}
    bool confirm(QWidget*, const QString&, const QString& body, const QString&, const QString&, bool, bool) override {
        asked_.push_back(body);
        return yes_;
    }

private:
    std::vector<QString>& asked_;
    const bool& yes_;
};

struct TabTest : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ai::ConversationStore conversation{dir.file("data/conversation.json")};
    ai::AIActionLog log{dir.file("ai_actions.json")};
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();
    std::vector<QString> asked;
    bool answer_yes = true;
    AskedPorts ui{asked, answer_yes};
    std::unique_ptr<dashboard::Dashboard> window;

    TabTest() {
        theme::motion::set_reduce_motion(true);
        dashboard::WindowStores stores;
        stores.conversation = &conversation;
        stores.ai_actions_log = &log;
        window = std::make_unique<dashboard::Dashboard>(ui, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
        window->dispatcher().set_asker([](const companion::Question&) { return false; });
    }
    ~TabTest() override {
        engine->release();
        settle();
        theme::motion::set_reduce_motion(false);
    }
    std::unique_ptr<CompanionTab> tab(chat::MicDictation::WorkerFactory speech_workers = {}) {
        auto s = CompanionTab::window_seams(*window);
        s.engine = [this] { return std::static_pointer_cast<ai::ChatEngine>(engine); };
        s.review = [](const QString&, QWidget*) { return screenshot::ReviewChoice{}; };
        s.speech_workers = std::move(speech_workers);
        return std::make_unique<CompanionTab>(*window, std::move(s));
    }
    static QStringList labels(QWidget* in, const char* name) {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(QString::fromLatin1(name))) out << l->text();
        return out;
    }
    void send(CompanionTab& t, const QString& text) {
        t.input()->setText(text);
        QTest::keyClick(t.input(), Qt::Key_Return);
    }
    void wait_idle(CompanionTab& t) { QTRY_VERIFY_WITH_TIMEOUT(!t.turn_running(), 5000); }
};

TEST_F(TabTest, TheConversationAsTheTabShowsIt) {
    {
        auto t = tab();
        EXPECT_EQ(t->transcript(), QStringList{QStringLiteral("assistant: ") + QString::fromUtf8(kGreeting)});
        EXPECT_EQ(conversation.size(), 0u) << "the greeting is not stored";
    }
    for (int i = 0; i < 45; ++i) conversation.add(i % 2 ? "assistant" : "user", "message " + std::to_string(i));
    auto t = tab();
    const QStringList shown = t->transcript();
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown.first(), "assistant: message 15");
    EXPECT_EQ(shown.last(), "user: message 44");
    // What the floating window stores shows here at once.
    conversation.add("assistant", "From the floating window");
    EXPECT_EQ(t->transcript().last(), "assistant: From the floating window");
    // A clear redraws what is left, never the greeting.
    conversation.truncate_to(2);
    settle();
    EXPECT_EQ(t->transcript(), (QStringList{"user: message 0", "assistant: message 1"}));
    conversation.truncate_to(0);
    settle();
    EXPECT_TRUE(t->bubbles().isEmpty());
}

TEST_F(TabTest, BlanksSendNothingAndATurnInFlightKeepsTheText) {
    auto t = tab();
    send(*t, QStringLiteral("   "));
    EXPECT_EQ(conversation.size(), 0u);
    EXPECT_TRUE(engine->calls().empty());

    engine->hold();
    send(*t, QStringLiteral("  Block youtube.com "));
    ASSERT_TRUE(engine->wait_for_calls(1));
    EXPECT_TRUE(t->input()->text().isEmpty());
    EXPECT_FALSE(t->send_button()->isEnabled());
    EXPECT_EQ(labels(t.get(), "assistantText").last(), QString::fromLatin1(kThinking));
    send(*t, QStringLiteral("and reddit"));
    EXPECT_EQ(t->input()->text(), "and reddit");
    engine->release();
    wait_idle(*t);
    EXPECT_TRUE(t->send_button()->isEnabled());
    EXPECT_EQ(engine->calls().size(), 1u);
    const auto call = engine->calls()[0];
    EXPECT_EQ(call.history, json::array({{{"role", "user"}, {"content", "Block youtube.com"}}}));
    EXPECT_FALSE(call.streamed);
    EXPECT_TRUE(call.situation.empty());
    EXPECT_EQ(conversation.size(), 2u);
    EXPECT_EQ(t->loading_row(), nullptr);
}

TEST_F(TabTest, AReplysChangesAreAppliedAtOnceAndListedUnderIt) {
    auto t = tab();
    engine->answer("chat", {{"reply", "Done - YouTube is off the menu."},
                            {"changes", json::array({{{"action", "add_blocked_website"}, {"value", "youtube.com"}}})}});
    send(*t, QStringLiteral("Block youtube.com"));
    wait_idle(*t);
    settle();
    EXPECT_EQ(config.get({"websites", "blocked"}, json()), json::array({"youtube.com"}));
    EXPECT_EQ(t->transcript().last(), "assistant: Done - YouTube is off the menu.");
    const QList<QFrame*> b = t->bubbles();
    ASSERT_GE(b.size(), 3);
    QFrame* applied = b.last();
    EXPECT_TRUE(CompanionTab::bubble_text(applied).isEmpty()) << "the change bubble has no text of its own";
    EXPECT_EQ(labels(applied, "assistantChangesHeader"), QStringList{QString::fromUtf8(kApplied)});
    EXPECT_EQ(labels(applied, "assistantChangeLine"), QStringList{QStringLiteral("  \u2022 youtube.com is blocked.")});
    // Only the reply is stored: after a redraw the change bubble is gone.
    ASSERT_EQ(conversation.size(), 2u);
    conversation.add("user", "one more");
    conversation.truncate_to(2);
    settle();
    EXPECT_EQ(t->transcript(), (QStringList{"user: Block youtube.com", "assistant: Done - YouTube is off the menu."}));
    EXPECT_TRUE(t->findChildren<QLabel*>(QStringLiteral("assistantChangesHeader")).isEmpty());
}

TEST_F(TabTest, AnEmptySummaryAndAChangeThatDidNotLand) {
    window->dispatcher().set_asker([](const companion::Question&) { return true; });
    auto t = tab();
    engine->answer("chat", {{"reply", ""},
                            {"changes", json::array({{{"action", "add_blocked_website"}, {"value", "reddit.com"}},
                                                     {{"action", "quiet_category"}, {"value", "sideways"}}})}});
    send(*t, QStringLiteral("Sort my distractions"));
    wait_idle(*t);
    settle();
    const std::vector<json> stored = conversation.all();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["content"], "");
    const QList<QFrame*> b = t->bubbles();
    ASSERT_GE(b.size(), 3);
    QFrame* reply = b[b.size() - 2];
    EXPECT_EQ(reply->property("zuveve_role").toString(), "assistant");
    EXPECT_TRUE(CompanionTab::bubble_text(reply).isEmpty());
    EXPECT_EQ(labels(reply, "assistantBubbleName"), QStringList{"Orvane"}) << "a header-only bubble";
    QFrame* applied = b.last();
    EXPECT_EQ(labels(applied, "assistantChangesHeader"), QStringList{QString::fromUtf8(kAppliedExcept)});
    EXPECT_EQ(applied->findChild<QLabel*>(QStringLiteral("assistantChangesHeader"))->property("outcome"), "missed")
        << "drawn amber";
    EXPECT_EQ(labels(applied, "assistantMissedLine").join("|").toStdString(),
              "  That change didn't go through. That isn't a kind of pop-up Orvane can quiet.");
    EXPECT_EQ(labels(applied, "assistantChangeLine").size(), 2);
}

TEST_F(TabTest, ALooseningChangeStillAsksFirst) {
    config.set({"websites", "blocked"}, json::array({"reddit.com"}));
    auto t = tab();
    engine->answer("chat", {{"reply", "Unblocked."},
                            {"changes", json::array({{{"action", "remove_blocked_website"}, {"value", "reddit.com"}}})}});
    send(*t, QStringLiteral("Unblock reddit"));
    wait_idle(*t);
    settle();
    // The asker said No: the rule stays and the line says why.
    EXPECT_EQ(config.get({"websites", "blocked"}, json()), json::array({"reddit.com"}));
    QFrame* applied = t->bubbles().last();
    EXPECT_EQ(labels(applied, "assistantChangesHeader"), QStringList{QString::fromUtf8(kAppliedExcept)});
}

TEST_F(TabTest, NoEngineAndAFailedTurn) {
    auto t = tab();
    engine->fail("chat", "boom");
    send(*t, QStringLiteral("Hello"));
    wait_idle(*t);
    settle();
    // A raw failure reaches the person only as a sentence, with a short
    // one kept as its details.
    EXPECT_TRUE(t->transcript().last().startsWith("assistant: Error: Something didn't work as expected."))
        << t->transcript().last().toStdString();
    EXPECT_TRUE(t->transcript().last().endsWith("(Details: boom)"));
    engine->fail("chat", "Connection error.");
    send(*t, QStringLiteral("Hello again"));
    wait_idle(*t);
    settle();
    EXPECT_EQ(t->transcript().last(),
              "assistant: Error: Can't reach the internet.  Check your connection and try the operation again.");
    EXPECT_EQ(conversation.size(), 2u) << "the two questions only: no error is stored";

    auto none = CompanionTab::window_seams(*window);
    none.engine = [] { return std::shared_ptr<ai::ChatEngine>(); };
    CompanionTab bare(*window, none);
    bare.input()->setText(QStringLiteral("Anyone?"));
    bare.send_assistant_message();
    EXPECT_EQ(bare.input()->text(), "Anyone?");
    EXPECT_EQ(conversation.size(), 2u);
    EXPECT_TRUE(bare.transcript().last().startsWith("assistant: ")) << "the unavailable sentence";

    // Seams missing either part are refused rather than run without it.
    auto no_engine = CompanionTab::window_seams(*window);
    no_engine.engine = nullptr;
    EXPECT_THROW(CompanionTab(*window, no_engine), std::invalid_argument);
    auto no_review = CompanionTab::window_seams(*window);
    no_review.review = nullptr;
    EXPECT_THROW(CompanionTab(*window, no_review), std::invalid_argument);
}

TEST(ChangeLines, OneLinePerChange) {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    struct Case {
        json change;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{{"action", "add_task"}, {"title", "Write report"}, {"estimated_minutes", 30}}, "Add task: Write report (30 min)"},
        {{{"action", "add_task"}, {"title", "Write report"}}, "Add task: Write report"},
        {{{"action", "add_schedule"},
          {"schedule", {{"name", "Deep work"}, {"days", {"monday", "tuesday"}}, {"start_time", "09:00"}}}},
         "Add schedule 'Deep work' (Mon, Tue, 09:00 to ?)"},
        {{{"action", "set_setting"}, {"key", "check_interval_seconds"}, {"value", 10}}, "Set check interval seconds: 10"},
        {{{"action", "set_chat_widget"}, {"key", "enabled"}, {"value", true}}, "Chat widget enabled: True"},
        {{{"action", "block_category"}, {"value", " Social Media "}}, "Block category: Social media"},
        {{{"action", "unblock_category"}, {"value", "knitting"}}, "Unblock category: knitting"},
        {{{"action", "clear_triggered_nudges"}}, "Clear my notifications and nudges on apps and sites"},
        {{{"action", "remove_schedule"}, {"name", "Deep work"}}, "Remove schedule: Deep work"},
        {{{"action", "complete_task"}, {"title", "Email"}}, "Mark complete: Email"},
        {{{"action", "update_main_goal"}, {"value", "Ship it"}}, "Update mission to: Ship it"},
        {{{"action", "add_blocked_website"}, {"value", "youtube.com"}}, "youtube.com is blocked."},
        {{{"action", "log_win"}, {"text", "Done"}, {"big", false}}, "{'action': 'log_win', 'text': 'Done', 'big': False}"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_change(c.change, &config), c.line) << c.change.dump();
    // A setting with shared words reads in them.
    EXPECT_EQ(format_change({{"action", "set_setting"}, {"key", "hard_block_after_minutes"}, {"value", 20}}, &config),
              "Set " + rule_words::setting_change_label("hard_block_after_minutes", 20));
}

TEST_F(TabTest, QuoteCopyAndTimes) {
    auto t = tab();
    t->input()->setText(QStringLiteral("my words"));
    const QString first(200, QLatin1Char('a'));
    t->quote_assistant_text(first + QStringLiteral("\nsecond line"));
    EXPECT_EQ(t->input()->text(),
              QStringLiteral("> ") + first.left(157) + QStringLiteral("\u2026\n\nmy words"));
    EXPECT_EQ(t->input()->cursorPosition(), t->input()->text().size());
    t->quote_assistant_text(QStringLiteral("   "));
    EXPECT_TRUE(t->input()->text().endsWith("my words"));

    const QLocale before;
    // The system's 12 or 24 hours, English words either way.
    for (const auto& [lang, clock] : {std::pair{"en_US", "3:05 PM"}, std::pair{"de_DE", "15:05"}}) {
        SCOPED_TRACE(lang);
        QLocale::setDefault(QLocale(QString::fromLatin1(lang)));
        const double at = QDateTime(QDate(2026, 6, 9), QTime(15, 5)).toSecsSinceEpoch();
        EXPECT_EQ(format_chat_timestamp(at), clock);
        EXPECT_EQ(format_chat_timestamp(at, true), QStringLiteral("Tue Jun 9, ") + clock);
        conversation.add("assistant", std::string("at ") + lang);
        // The stored time is now; the label and its tooltip read from it.
        QLabel* time = t->bubbles().last()->findChild<QLabel*>(QStringLiteral("assistantTime"));
        ASSERT_TRUE(time);
        const double ts = t->bubbles().last()->property("zuveve_ts").toDouble();
        EXPECT_EQ(time->text(), format_chat_timestamp(ts));
        EXPECT_EQ(time->toolTip(), format_chat_timestamp(ts, true));
    }
    QLocale::setDefault(before);
    EXPECT_TRUE(format_chat_timestamp(std::nan("")).isEmpty());
}

TEST_F(TabTest, RegenerateAsksOnlyWhenMessagesFollow) {
    conversation.add("user", "First question");
    conversation.add("assistant", "First answer");
    conversation.add("user", "Second question");
    conversation.add("assistant", "Second answer");
    auto t = tab();
    const auto bubble_of = [&](const QString& text) -> QFrame* {
        for (QFrame* b : t->bubbles())
            if (CompanionTab::bubble_text(b) == text) return b;
        return nullptr;
    };
    engine->answer("chat", {{"reply", "Second answer, again"}, {"changes", json::array()}});
    t->regenerate_assistant_from(bubble_of("Second answer"));
    wait_idle(*t);
    settle();
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(conversation.size(), 4u);
    EXPECT_EQ(conversation.all()[3]["content"], "Second answer, again");

    answer_yes = false;
    t->regenerate_assistant_from(bubble_of("First answer"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "This will discard the 2 message(s) after this one and produce a new reply.  Continue?");
    EXPECT_EQ(conversation.size(), 4u) << "No leaves the conversation as it was";

    answer_yes = true;
    engine->answer("chat", {{"reply", "First answer, again"}, {"changes", json::array()}});
    t->input()->setText(QStringLiteral("draft"));
    t->regenerate_assistant_from(bubble_of("First answer"));
    wait_idle(*t);
    settle();
    const std::vector<json> all = conversation.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["role"], "user");
    EXPECT_EQ(all[0]["content"], "First question");
    EXPECT_EQ(all[1]["content"], "First answer, again");
    EXPECT_TRUE(t->input()->text().isEmpty());
    EXPECT_EQ(engine->calls().back().history,
              json::array({{{"role", "user"}, {"content", "First question"}}}));
}

}  // namespace
}  // namespace orvane::gui::companion_pages

namespace orvane::gui::companion_pages {
namespace {

TEST_F(TabTest, AFailingChangeIsToldUnderTheReply) {
    window->dispatcher().set_handler("add_task", [](json&, companion::Dispatch&) {
        throw std::runtime_error("disk full");
    });
    auto t = tab();
    engine->answer("chat", {{"reply", "On it."},
                            {"changes", json::array({{{"action", "add_blocked_website"}, {"value", "news.com"}},
                                                     {{"action", "add_task"}, {"title", "Write report"}}})}});
    send(*t, QStringLiteral("Block news and add a task"));
    wait_idle(*t);
    settle();
    QFrame* applied = t->bubbles().last();
    auto* header = applied->findChild<QLabel*>(QStringLiteral("assistantChangesHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), QString::fromUtf8(kFailedToApply));
    EXPECT_EQ(header->property("outcome"), "failed");
    EXPECT_EQ(labels(applied, "assistantChangeLine").size(), 2);
    ASSERT_EQ(labels(applied, "assistantFailureLine").size(), 1);
    EXPECT_TRUE(labels(applied, "assistantFailureLine")[0].startsWith("  "));
    // What ran before the failure stays applied.
    EXPECT_EQ(config.get({"websites", "blocked"}, json()), json::array({"news.com"}));
}

// The screenshot review runs before the tab's turns too, and its decision
// rides in that turn only.
TEST_F(TabTest, TheReviewDecidesThisTurnsPicture) {
    config.set({"settings", "ask_before_cloud_screenshots"}, true);
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, true);
    engine->set_screen(std::string("SCREENB64"));
    std::vector<screenshot::ReviewChoice> answers = {screenshot::ReviewChoice::APPROVE, screenshot::ReviewChoice::SKIP};
    int shown = 0;
    auto s = CompanionTab::window_seams(*window);
    s.engine = [this] { return std::static_pointer_cast<ai::ChatEngine>(engine); };
    s.review = [&](const QString& image, QWidget*) {
        EXPECT_EQ(image, "SCREENB64");
        return answers[static_cast<std::size_t>(shown++)];
    };
    CompanionTab t(*window, s);
    send(t, QStringLiteral("what's on my screen?"));
    wait_idle(t);
    send(t, QStringLiteral("and now?"));
    wait_idle(t);
    ASSERT_EQ(engine->calls().size(), 2u);
    ASSERT_TRUE(engine->calls()[0].reviewed);
    EXPECT_EQ(engine->calls()[0].reviewed->image, std::optional<std::string>("SCREENB64"));
    ASSERT_TRUE(engine->calls()[1].reviewed);
    EXPECT_FALSE(engine->calls()[1].reviewed->image);
    EXPECT_EQ(shown, 2);
}

TEST_F(TabTest, DictationFillsTheLineButNeverAfterSend) {
    // The microphone's click goes nowhere here.
    theme::sounds::set_player_factory([](const std::string&, double) -> std::unique_ptr<theme::sounds::Player> {
        struct Silent : theme::sounds::Player {
            void play() override {}
            void stop() override {}
        };
        return std::make_unique<Silent>();
    });
    std::vector<QPointer<test::ScriptedSpeechWorker>> workers;
    const auto scripted = [&workers](const ::orvane::dictation::SpeechOptions& o) {
        auto* w = new test::ScriptedSpeechWorker(o);
        workers.emplace_back(w);
        return gui::dictation::thread_handle<::orvane::dictation::SpeechWorker>(w);
    };
    {
        auto t = tab(scripted);
        t->input()->setText(QStringLiteral("old words"));
        t->mic_button()->click();
        ASSERT_FALSE(workers.empty());
        EXPECT_EQ(t->input()->placeholderText(), QString::fromUtf8(chat::kListeningPlaceholder));
        workers.back()->partial(QStringLiteral("block"));
        EXPECT_EQ(t->input()->text(), "block") << "the tab's words replace the line";
        // A second click stops; what was said still arrives.
        t->mic_button()->click();
        workers.back()->final_text(QStringLiteral("block reddit"));
        EXPECT_EQ(t->input()->text(), "block reddit");
        EXPECT_EQ(t->input()->placeholderText(), QString::fromLatin1(kTabPlaceholder));

        engine->hold();
        t->mic_button()->click();
        test::ScriptedSpeechWorker* rec = workers.back();
        rec->partial(QStringLiteral("block twitter"));
        QTest::keyClick(t->input(), Qt::Key_Return);
        ASSERT_TRUE(engine->wait_for_calls(1));
        rec->final_text(QStringLiteral("block twitter too"));
        EXPECT_TRUE(t->input()->text().isEmpty()) << "a late transcript stays out of the emptied line";
        // A failure is an unstored companion bubble.
        rec->fail(QStringLiteral("The microphone could not be opened."));
        EXPECT_EQ(t->transcript().last(), "assistant: The microphone could not be opened.");
        engine->release();
        wait_idle(*t);
        EXPECT_EQ(conversation.size(), 2u);
    }
    for (const auto& w : workers)
        if (w) w->end();
    settle();
    theme::sounds::set_player_factory({});
}

}  // namespace
}  // namespace orvane::gui::companion_pages
