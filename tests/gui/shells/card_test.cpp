// The floating message card: its time on screen, one card at a time, its
// wrapping, its one button (closed before the call), and the dictation
// notices.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/theme/motion.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using namespace orvane::gui::surfaces;
using namespace orvane::test::shells;

namespace {

QString words(int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("word");
    return w.join(QLatin1Char(' '));
}

class CardTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (DictationStopped* c = current()) c->close();
        flush();
    }
};

}  // namespace

TEST_F(CardTest, TimeOnScreenFromItsWordsAndButton) {
    EXPECT_EQ(floating_ms(words(4)), 2500);
    EXPECT_EQ(floating_ms(words(20)), 7000);
    EXPECT_EQ(floating_ms(words(40)), 9000);
    EXPECT_GE(floating_ms(words(4), true), 10000);
    EXPECT_GE(floating_ms(words(40), true), 10000);

    // What show_floating_message sets on the card and its timer.
    DictationStopped* plain = show_floating_message(words(20));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->duration_ms(), 7000);
    ASSERT_TRUE(plain->close_timer());
    EXPECT_EQ(plain->close_timer()->interval(), 7000);
    DictationStopped* with_button = show_floating_message(words(4), {.action_label = "Undo", .action_callback = [] {}});
    EXPECT_GE(with_button->close_timer()->interval(), 10000);
    DictationStopped* fixed =
        show_floating_message(words(4), {.duration_ms = 4000, .action_label = "Undo", .action_callback = [] {}});
    EXPECT_EQ(fixed->duration_ms(), 4000);
    EXPECT_EQ(fixed->close_timer()->interval(), 4000);
    // Its timer closes it.
    DictationStopped* quick = show_floating_message(QStringLiteral("Copied."), {.duration_ms = 30});
    QPointer<DictationStopped> gone(quick);
    EXPECT_TRUE(run_until([&] { return gone.isNull(); }));
    EXPECT_EQ(current(), nullptr);
}

TEST_F(CardTest, OneCardAtATimeAndBlankChangesNothing) {
    QPointer<DictationStopped> first = show_floating_message(QStringLiteral("  First message.  "));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message_label()->text(), QStringLiteral("First message."));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));

    EXPECT_EQ(show_floating_message(QStringLiteral(" \n\t ")), nullptr);
    EXPECT_EQ(current(), first.data());
    EXPECT_TRUE(first->isVisible());

    QPointer<DictationStopped> second = show_floating_message(QStringLiteral("Second message."));
    flush();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(second);
    EXPECT_EQ(current(), second.data());
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<DictationStopped*>(w) && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(CardTest, LongMessageWrapsAt420AndTheCardGrows) {
    DictationStopped* short_card = show_floating_message(QStringLiteral("Saved."));
    const int one_line = short_card->height();
    EXPECT_LT(short_card->message_label()->width(), CARD_TEXT_WIDTH);
    EXPECT_FALSE(short_card->message_label()->wordWrap());

    DictationStopped* card = show_floating_message(words(120));
    QLabel* label = card->message_label();
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->width(), CARD_TEXT_WIDTH);
    EXPECT_GT(card->height(), one_line * 3);
    // Every line shows: the label has the height its text needs at 420 px.
    EXPECT_GE(label->height(), label->heightForWidth(CARD_TEXT_WIDTH));
}

TEST_F(CardTest, ButtonClosesTheCardFirstAndRunsOnce) {
    // The card is gone from the screen by the time the callback runs.
    int calls = 0;
    bool visible_during_call = true;
    QPointer<DictationStopped> card;
    card = show_floating_message(QStringLiteral("Reminder set."), {.action_label = "Undo", .action_callback = [&] {
                                                                        ++calls;
                                                                        visible_during_call = card && card->isVisible();
                                                                    }});
    ASSERT_TRUE(card && card->button());
    EXPECT_EQ(card->button()->text(), QStringLiteral("Undo"));
    EXPECT_GE(card->button()->minimumWidth(), card->button()->sizeHint().width());
    card->button()->click();
    if (card) card->button()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(visible_during_call);

    // A label without a callback (or the reverse) gives no button.
    EXPECT_EQ(show_floating_message(QStringLiteral("No button."), {.action_label = "Undo"})->button(), nullptr);
    EXPECT_EQ(show_floating_message(QStringLiteral("No button."), {.action_callback = [] {}})->button(), nullptr);
}

TEST_F(CardTest, ThrowingCallbackIsLoggedByTypeOnly) {
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level level, const std::string& m) {
        if (level == log::Level::Warning) lines.push_back(m);
    });
    QPointer<DictationStopped> card = show_floating_message(
        QStringLiteral("Could not reach the service."),
        {.action_label = "Retry", .action_callback = [] { throw std::runtime_error("secret words of the person"); }});
    card->button()->click();
    log::remove_sink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("floating message button failed: "), std::string::npos);
    EXPECT_NE(lines[0].find("runtime_error"), std::string::npos);
    EXPECT_EQ(lines[0].find("secret"), std::string::npos);
    flush();
    EXPECT_TRUE(card.isNull());
}

TEST_F(CardTest, CallbackMayRunAModalLoopPastTheCardsTimer) {
    bool dialog_done = false;
    QPointer<DictationStopped> card = show_floating_message(
        QStringLiteral("Open the week?"), {.duration_ms = 20, .action_label = "Open", .action_callback = [&] {
                                               QDialog dialog;
                                               QTimer::singleShot(150, &dialog, &QDialog::accept);
                                               dialog.exec();
                                               dialog_done = true;
                                           }});
    card->button()->click();
    EXPECT_TRUE(dialog_done);
    flush();
    EXPECT_TRUE(card.isNull());
}

TEST(DictationNotices, WordForWord) {
    const QString stop = QStringLiteral("Typing stopped because you switched windows. ");
    struct Case {
        const char* kept;
        QString stopped, partial, failed;
    };
    const std::vector<Case> cases{
        {"kept", stop + "All of it is in your dictation history.",
         "Only part of that went in. All of it is in your history.",
         "That could not be typed in. It is in your dictation history."},
        {"off", stop + "Dictation history is off, so the rest was not kept.", "Only part of that went in.",
         "That could not be typed in."},
        {"private", stop + "That field looked private, so no copy was kept.", "Only part of that went in.",
         "That could not be typed in."},
        {"", stop + "The rest was not kept.", "Only part of that went in.", "That could not be typed in."},
    };
    for (const Case& c : cases) {
        const QString kept = QString::fromLatin1(c.kept);
        EXPECT_EQ(stopped_message(kept), c.stopped) << c.kept;
        EXPECT_EQ(partial_message(kept), c.partial) << c.kept;
        EXPECT_EQ(failed_message(kept), c.failed) << c.kept;
    }
}

TEST(DictationNotices, OpenHistoryOnlyWhenKept) {
    for (const char* kept : {"kept", "off", "private", ""}) {
        const bool offer = QString::fromLatin1(kept) == QLatin1String("kept");
        QPointer<DictationStopped> card =
            new DictationStopped(stopped_message(QString::fromLatin1(kept)), {.show_history = offer});
        card->show_bottom();
        EXPECT_EQ(card->button() != nullptr, offer) << kept;
        EXPECT_EQ(card->close_button()->toolTip(), QStringLiteral("Dismiss"));
        EXPECT_EQ(card->close_timer()->interval(), 12000);
        if (offer) {
            EXPECT_EQ(card->button()->text(), QStringLiteral("Open history"));
            EXPECT_EQ(card->button()->toolTip(), QStringLiteral("Everything you have dictated, kept on this computer"));
            int asked = 0;
            QObject::connect(card, &DictationStopped::history_requested, [&] { ++asked; });
            card->button()->click();
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(card && card->isVisible());
        } else {
            card->close();
        }
        flush();
        EXPECT_TRUE(card.isNull());
    }
}
