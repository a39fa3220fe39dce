// The companion window's conversation offscreen: the scripted streaming
// engine, a real conversation store on a temporary folder.  Sending during
// a turn, the streamed row, replies without partials, regenerating, quoting,
// times, the unavailable sentence, failure sentences, the usage event and a
// clear from another surface while a reply streams.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "ai/model_setup.h"
#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

struct ConversationTest : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ai::ConversationStore store{dir.file("conversation.json")};
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();
    std::vector<std::string> tracked;

    ConversationTest() {
        theme::motion::set_reduce_motion(true);
        ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return QRect(0, 0, 1600, 1000); });
    }
    ~ConversationTest() override {
        ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
    }
    void count_usage(ChatWidget& w) {
        w.track_usage = [this](const std::string& event) { tracked.push_back(event); };
    }
    std::vector<std::string> stored() const {
        std::vector<std::string> out;
        for (const json& m : store.all()) out.push_back(get_str(m, "role") + ": " + get_str(m, "content"));
        return out;
    }
    static QStringList lines(std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l) out << QString::fromUtf8(s);
        return out;
    }
};

TEST_F(ConversationTest, ASecondSendDuringATurnKeepsTheTypedText) {
    ChatWidget w(chat_ui, config, &store);
    count_usage(w);
    w.set_ai(engine);
    engine->hold();
    w.send_text(QStringLiteral("  first  "));
    ASSERT_TRUE(engine->wait_for_calls(1));
    ASSERT_NE(w.loading_row(), nullptr);
    w.input()->setPlainText(QStringLiteral("second thought"));
    w.send_from_input();
    w.send_text(QStringLiteral("third"));
    EXPECT_EQ(w.input()->toPlainText(), QStringLiteral("second thought"));
    engine->release();
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(w.transcript(), lines({"user: first", "assistant: ok"}));
    EXPECT_EQ(engine->calls().size(), 1u);
    EXPECT_EQ(w.loading_row(), nullptr);
    EXPECT_EQ(tracked, std::vector<std::string>{"companion_chat"});
}

TEST_F(ConversationTest, ATurnStaysOpenUntilItsAnswerReachesTheWindow) {
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    w.send_text(QStringLiteral("first"));
    ASSERT_TRUE(engine->wait_for_calls(1));
    // No events run here: the worker's thread ends, its answer waits in the
    // queue.  A send now would ask without the reply in its history.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(w.busy());
    w.send_text(QStringLiteral("second"));
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(w.transcript(), lines({"user: first", "assistant: ok"}));
    EXPECT_EQ(engine->calls().size(), 1u);
    w.send_text(QStringLiteral("second"));
    QTRY_VERIFY(engine->calls().size() == 2u);
    EXPECT_EQ(engine->calls()[1].history,
              json::array({{{"role", "user"}, {"content", "first"}},
                           {{"role", "assistant"}, {"content", "ok"}},
                           {{"role", "user"}, {"content", "second"}}}));
}

TEST_F(ConversationTest, AStreamedReplyGrowsInOneRowEndsWithTheResultAndIsStoredOnce) {
    store.add("assistant", "Morning!");
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    // The result differs from the last partial: the row ends with the result.
    engine->stream({"{\"reply\": \"Hel", "lo the", "re\", \"changes\": []}"},
                   json{{"reply", "Hello there, cleaned."}, {"changes", json::array()}});
    int added = 0;
    QObject::connect(&store, &ai::ConversationStore::message_added, &w, [&] { ++added; });
    w.send_text(QStringLiteral("hi"));
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(added, 2);
    QTest::qWait(20);
    EXPECT_EQ(w.transcript(), lines({"assistant: Morning!", "user: hi", "assistant: Hello there, cleaned."}));
    EXPECT_EQ(w.bubbles().size(), 3);
    EXPECT_EQ(stored(), (std::vector<std::string>{"assistant: Morning!", "user: hi", "assistant: Hello there, cleaned."}));
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].streamed);
    EXPECT_EQ(calls[0].history,
              json::array({{{"role", "assistant"}, {"content", "Morning!"}}, {{"role", "user"}, {"content", "hi"}}}));

    // A reply that arrives without partials replaces the loading row with a
    // row drawn from the store.
    engine->answer("chat", json{{"reply", "Plain answer."}, {"changes", json::array()}});
    w.send_text(QStringLiteral("again"));
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(w.transcript().size(), 5);
    EXPECT_EQ(w.transcript().last(), QStringLiteral("assistant: Plain answer."));
    EXPECT_EQ(w.loading_row(), nullptr);
    EXPECT_EQ(store.size(), 5u);
}

TEST_F(ConversationTest, RegenerateAsksNamingTheCountAndActsOnTheNewerOfTwoEqualReplies) {
    for (const auto& [role, text] : std::vector<std::pair<std::string, std::string>>{
             {"user", "one"}, {"assistant", "Same."}, {"user", "two"}, {"assistant", "Same."}, {"user", "three"},
             {"assistant", "Last."}})
        store.add(role, text);
    ChatWidget w(chat_ui, config, &store);
    count_usage(w);
    w.set_ai(engine);
    const std::vector<std::string>& asked = chat_ui.boxes;
    const QList<QFrame*> b = w.bubbles();
    ASSERT_EQ(b.size(), 6);

    // An earlier reply: the question names how many go; No keeps everything.
    chat_ui.confirms = {false};
    w.regenerate_from_bubble(b[1]);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "confirm: Regenerate response? | " +
                            gui::controls::plain_html(QStringLiteral("This will discard the 2 message(s) after this "
                                                                     "one and produce a new reply.  Continue?"))
                                .toStdString() +
                            " [Yes/No]");
    EXPECT_EQ(store.size(), 6u);
    EXPECT_TRUE(engine->calls().empty());

    // Yes: the newer of the two equal replies is the one regenerated.
    chat_ui.confirms = {true};
    engine->answer("chat", json{{"reply", "Fresh."}, {"changes", json::array()}});
    w.regenerate_from_bubble(b[1]);
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(store.size(), 4u);
    EXPECT_EQ(stored(), (std::vector<std::string>{"user: one", "assistant: Same.", "user: two", "assistant: Fresh."}));
    EXPECT_EQ(engine->calls().back().history.back(), json({{"role", "user"}, {"content", "two"}}));
    QTRY_COMPARE(w.transcript(), lines({"user: one", "assistant: Same.", "user: two", "assistant: Fresh."}));

    // The last reply: no question at all.
    chat_ui.boxes.clear();
    engine->answer("chat", json{{"reply", "Fresher."}, {"changes", json::array()}});
    w.regenerate_from_bubble(w.bubbles().last());
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(store.size(), 4u);
    QTRY_COMPARE(get_str(store.all().back(), "content"), std::string("Fresher."));
    EXPECT_TRUE(asked.empty());
    // A regenerate is no new conversation: no usage event.
    EXPECT_TRUE(tracked.empty());

    // A bubble whose text is not in the history.
    QFrame* stray = w.add_bubble(QStringLiteral("Not stored."), false);
    w.regenerate_from_bubble(stray);
    QTRY_VERIFY(w.findChild<QLabel*>(QStringLiteral("inlineToast")) != nullptr);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("inlineToast"))->text(), QString::fromLatin1(kNotInHistory));
}

TEST_F(ConversationTest, QuoteTimesCopyAndFailureSentences) {
    ChatWidget w(chat_ui, config, &store);
    w.input()->setPlainText(QStringLiteral("my reply"));
    w.quote_in_input(QString(200, QLatin1Char('x')) + QStringLiteral("\nsecond line"));
    const QString quoted = w.input()->toPlainText();
    EXPECT_EQ(quoted, QStringLiteral("> ") + QString(157, QLatin1Char('x')) + QStringLiteral("\u2026\n\nmy reply"));
    EXPECT_EQ(quote_into(QStringLiteral("  short  "), QString()), QStringLiteral("> short\n\n"));

    // The system's 12 or 24 hours, the words in English whatever the language.
    const QLocale before;
    const double at = QDateTime(QDate(2027, 5, 3), QTime(9, 5)).toSecsSinceEpoch();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(format_timestamp(at), QStringLiteral("09:05"));
    EXPECT_EQ(format_timestamp(at, true), QStringLiteral("Mon May 3, 09:05"));
    EXPECT_EQ(format_timestamp(at + 12 * 3600), QStringLiteral("21:05"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(format_timestamp(at), QStringLiteral("9:05 AM"));
    EXPECT_EQ(format_timestamp(at, true), QStringLiteral("Mon May 3, 9:05 AM"));
    EXPECT_EQ(format_timestamp(at + 12 * 3600), QStringLiteral("9:05 PM"));
    EXPECT_EQ(format_timestamp(std::nan("")), QString());
    QFrame* b = w.add_bubble(QStringLiteral("At nine."), false, json(), at);
    auto* time = b->findChild<QLabel*>(QStringLiteral("messageTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), QStringLiteral("9:05 AM"));
    EXPECT_EQ(time->toolTip(), QStringLiteral("Mon May 3, 9:05 AM"));
    QLocale::setDefault(before);
    for (const char* tip : {"Copy message", "Quote in reply", "Regenerate response"}) {
        bool found = false;
        for (QPushButton* button : b->findChildren<QPushButton*>()) found = found || button->toolTip() == tip;
        EXPECT_TRUE(found) << tip;
    }
    // A person's bubble has no action row.
    EXPECT_EQ(w.add_bubble(QStringLiteral("Mine."), true)->findChild<QLabel*>(QStringLiteral("messageTime")), nullptr);

    w.copy_message_text(QString());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("inlineToast")), nullptr);

    // One table; the sentences keep their two blanks after a full stop.
    const std::string backend = "https://zuveve-backend.orvane.app";
    EXPECT_EQ(backend_fragments(backend), (std::vector<std::string>{"zuveve-backend", "orvane.app"}));
    struct Case {
        const char* error;
        const char* sentence;
    };
    const std::vector<Case> cases = {
        {"", kErrEmpty},
        {"No API key configured. Add your key in Settings.", kErrNoKey},
        {"Sign in to Orvane to activate the AI (the Account tab).", kErrSignIn},
        {"Error code: 503 - Service Unavailable", kErrBackend},
        {"upstream_unreachable", kErrBackend},
        {"Could not resolve host: zuveve-backend.orvane.app", kErrBackend},
        {"Error code: 401 - authentication_error: invalid x-api-key", kErrAuth},
        {"Error code: 529 - overloaded_error: Overloaded", kErrOverloaded},
        {"Error code: 429 - rate_limit_error", kErrOverloaded},
        {"Connection error.", kErrOffline},
        {"Something odd", kErrOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(humanize_error(QString::fromUtf8(c.error), backend), QString::fromUtf8(c.sentence)) << c.error;
    EXPECT_EQ(humanize_error(QStringLiteral("Your credit balance is too low"), backend),
              QStringLiteral("Anthropic says your account is out of credits.  Top up at "
                             "https://console.anthropic.com/settings/billing and try again."));
    for (const char* s : {kErrEmpty, kErrNoKey, kErrBackend, kErrAuth, kErrOverloaded, kErrOffline, kErrOther}) {
        const std::string t = s;
        for (std::size_t i = t.find(". "); i != std::string::npos; i = t.find(". ", i + 1))
            EXPECT_EQ(t.compare(i, 3, ".  "), 0) << s;
    }
}

TEST_F(ConversationTest, WithoutAModelTheMessageIsAnsweredByTheUnavailableSentence) {
    ChatWidget w(chat_ui, config, &store);
    count_usage(w);
    engine->set_can_serve(false);
    w.set_ai(engine);
    w.send_text(QStringLiteral("hello?"));
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(engine->calls().empty());
    EXPECT_TRUE(tracked.empty());
    // The one sentence every surface says: no model, and both ways to set one up.
    const std::vector<std::string> want{"user: hello?", "assistant: " + std::string(ai::NO_MODEL_SET_UP)};
    EXPECT_EQ(stored(), want);
    // With no engine at all, and the person's own key: the same sentence.
    config.set({"auth_mode"}, "byok");
    w.set_ai(nullptr);
    w.send_text(QStringLiteral("still there?"));
    EXPECT_EQ(get_str(store.all().back(), "content"), ai::NO_MODEL_SET_UP);
    EXPECT_EQ(w.transcript().size(), 4);
}

TEST_F(ConversationTest, AFailedTurnStoresItsSentence) {
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    engine->fail("chat", "Error code: 529 - overloaded_error: Overloaded");
    w.send_text(QStringLiteral("hi"));
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(store.size(), 2u);
    EXPECT_EQ(get_str(store.all().back(), "content"), kErrOverloaded);
    QTRY_COMPARE(w.transcript().last(), QStringLiteral("assistant: ") + QString::fromUtf8(kErrOverloaded));
    EXPECT_EQ(w.loading_row(), nullptr);
}

// Clears the conversation from "another surface" just before the turn's
// second queued signal reaches the window.
// (Queued calls reach only application-wide filters.)
struct ClearBeforeSecondCall : QObject {
    ai::ConversationStore* store;
    QObject* window;
    int calls = 0;
    ClearBeforeSecondCall(ai::ConversationStore* s, QObject* w) : store(s), window(w) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window && e->type() == QEvent::MetaCall && ++calls == 2) store->clear();
        return false;
    }
};

TEST_F(ConversationTest, AClearWhileAReplyStreamsTouchesNoRemovedRowAndTheReplyIsStillStored) {
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    engine->stream({"{\"reply\": \"Par", "tial an", "swer\", \"changes\": []}"});
    ClearBeforeSecondCall filter(&store, &w);
    qApp->installEventFilter(&filter);
    w.send_text(QStringLiteral("hi"));
    QTRY_VERIFY(!w.busy());
    QTRY_VERIFY(!store.all().empty() && get_str(store.all().back(), "role") == "assistant");
    qApp->removeEventFilter(&filter);
    QTest::qWait(20);
    EXPECT_GE(filter.calls, 3);
    EXPECT_EQ(stored(), std::vector<std::string>{"assistant: Partial answer"});
    // The redraw dropped the streamed row; the stored reply is drawn once.
    EXPECT_EQ(w.transcript(), lines({"assistant: Partial answer"}));

    // A toast whose row went with a redraw is not removed a second time.
    w.show_inline_toast(QStringLiteral("Soon gone"), 30);
    store.clear();
    QTest::qWait(80);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("inlineToast")), nullptr);
}

TEST_F(ConversationTest, TheRequestEndsAtThePersonsMessage) {
    // A check-in line stored after the person's message (by another
    // surface) never becomes the last message of the request.
    ChatWidget w(chat_ui, config, &store);
    w.set_ai(engine);
    QObject::connect(&store, &ai::ConversationStore::message_added, &w, [&](const json& m) {
        if (get_str(m, "role") == "user") store.add("assistant", "Checking in: how is it going?");
    });
    w.send_text(QStringLiteral("fine"));
    QTRY_VERIFY(!w.busy());
    ASSERT_EQ(engine->calls().size(), 1u);
    EXPECT_EQ(engine->calls()[0].history.back(), json({{"role", "user"}, {"content", "fine"}}));
}

}  // namespace
}  // namespace orvane::gui::chat
