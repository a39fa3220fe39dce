// The typing pill's one ending per insertion and the no-field card, offscreen.
#include "gui/anywhere/dictation/typing_pill.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <vector>

#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/toolkit/surfaces/floating_message.h"

namespace orvane::gui::dictation {
namespace {

void settle_cards() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Cards made through the factories, kept for the test to look at.
class TypingPillTest : public ::testing::Test {
public:
    ~TypingPillTest() override {
        for (auto& c : cards_)
            if (c) c->close();
        for (auto& n : notices_)
            if (n) n->close();
        settle_cards();
    }
    TypingPill make(const QString& kept = QString::fromLatin1(KEPT)) {
        return TypingPill(
            kept, [this] { ++history_opened_; },
            [this](const QString& text) {
                auto* card = new DictationToast(text, 0);
                cards_.push_back(card);
                return card;
            },
            [this](const QString& keep) -> QWidget* {
                kept_asked_.push_back(keep);
                auto* n = new DictationToast(surfaces::stopped_message(keep), 0);
                notices_.push_back(n);
                return n;
            });
    }
    std::vector<QPointer<DictationToast>> cards_, notices_;
    std::vector<QString> kept_asked_;
    int history_opened_ = 0;
};

TEST_F(TypingPillTest, EachOutcomeGivesItsOneEnding) {
    const struct {
        const char* outcome;
        const char* state;
        const char* kept;
        const char* text;
        int ms;
    } rows[] = {
        {"typed", "done", "kept", "Inserted", 1900},
        {"pasted", "done", "off", "Inserted", 1900},
        {"partial", "partial", "kept", "Only part of that went in. All of it is in your history.", 5000},
        {"partial", "partial", "private", "Only part of that went in.", 5000},
        {"failed", "failed", "kept", "That could not be typed in. It is in your dictation history.", 5000},
        {"failed", "failed", "", "That could not be typed in.", 5000},
        {"exploded", "failed", "off", "That could not be typed in.", 5000},
    };
    for (const auto& row : rows) {
        for (auto& c : cards_)
            if (c) c->close();
        cards_.clear();
        TypingPill pill = make(QString::fromUtf8(row.kept));
        pill.start();
        ASSERT_EQ(cards_.size(), 1u);
        EXPECT_EQ(cards_[0]->message(), QStringLiteral("Typing…"));
        pill.done(QString::fromUtf8(row.outcome));
        EXPECT_EQ(pill.state(), QString::fromUtf8(row.state)) << row.outcome;
        EXPECT_EQ(pill.text(), QString::fromUtf8(row.text)) << row.outcome;
        ASSERT_EQ(cards_.size(), 1u) << "the same card says the ending";
        EXPECT_EQ(cards_[0]->message(), QString::fromUtf8(row.text));
        EXPECT_EQ(cards_[0]->close_timer()->interval(), row.ms);
        // A repeated report changes nothing.
        pill.done(QStringLiteral("stopped"));
        EXPECT_EQ(pill.state(), QString::fromUtf8(row.state));
        EXPECT_EQ(pill.announced(), 0);
    }
}

TEST_F(TypingPillTest, DoneBeforeStartAndASecondStartDoNothing) {
    TypingPill pill = make();
    pill.done(QStringLiteral("typed"));
    EXPECT_EQ(pill.state(), QStringLiteral("idle"));
    EXPECT_TRUE(cards_.empty());
    pill.start();
    pill.start();
    EXPECT_EQ(pill.state(), QStringLiteral("typing"));
    EXPECT_EQ(cards_.size(), 1u);
}

TEST_F(TypingPillTest, AStopIsAnnouncedOnceAndALateTypedIsIgnored) {
    for (const char* kept : {"kept", "private"}) {
        cards_.clear();
        notices_.clear();
        TypingPill pill = make(QString::fromUtf8(kept));
        pill.start();
        pill.done(QStringLiteral("stopped"));
        EXPECT_EQ(pill.state(), QStringLiteral("stopped"));
        EXPECT_TRUE(pill.text().isEmpty());
        EXPECT_EQ(pill.announced(), 1);
        settle_cards();
        EXPECT_TRUE(cards_[0].isNull()) << "the Typing… card is closed";
        EXPECT_EQ(pill.card(), nullptr);
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(kept_asked_.back(), QString::fromUtf8(kept));
        pill.done(QStringLiteral("typed"));
        EXPECT_EQ(pill.state(), QStringLiteral("stopped"));
        EXPECT_EQ(cards_.size(), 1u) << "no Inserted card after a stop";
        EXPECT_EQ(pill.announced(), 1);
    }
}

TEST_F(TypingPillTest, TheTypingCardGivesUpAndALateOutcomeShowsAFreshCard) {
    // The default card gives up after ninety seconds.
    {
        TypingPill pill(QString::fromLatin1(KEPT));
        pill.start();
        ASSERT_TRUE(pill.card());
        EXPECT_EQ(pill.card()->close_timer()->interval(), 90000);
        EXPECT_TRUE(pill.card()->isVisible());
        pill.card()->close();
        settle_cards();
    }
    TypingPill pill = make();
    pill.start();
    cards_[0]->close();  // as its ninety seconds would
    pill.done(QStringLiteral("typed"));
    ASSERT_EQ(cards_.size(), 2u);
    EXPECT_EQ(cards_[1]->message(), QStringLiteral("Inserted"));
    EXPECT_EQ(cards_[1]->close_timer()->interval(), 1900);
    EXPECT_EQ(pill.card(), cards_[1].data());
}

TEST_F(TypingPillTest, TheDefaultStopNoticeOffersTheHistoryOnlyWhenKept) {
    const struct {
        const char* kept;
        bool history;
        const char* tail;
    } rows[] = {
        {"kept", true, "All of it is in your dictation history."},
        {"private", false, "That field looked private, so no copy was kept."},
        {"off", false, "Dictation history is off, so the rest was not kept."},
        {"", false, "The rest was not kept."},
    };
    for (const auto& row : rows) {
        int opened = 0;
        TypingPill pill(QString::fromUtf8(row.kept), [&] { ++opened; });
        pill.start();
        pill.done(QStringLiteral("stopped"));
        auto* notice = qobject_cast<surfaces::DictationStopped*>(pill.notice());
        ASSERT_TRUE(notice) << row.kept;
        EXPECT_TRUE(notice->message_label()->text().endsWith(QString::fromUtf8(row.tail))) << row.kept;
        EXPECT_EQ(notice->button() != nullptr, row.history) << row.kept;
        EXPECT_EQ(notice->close_timer()->interval(), 12000);
        if (row.history) {
            notice->button()->click();
            EXPECT_EQ(opened, 1);
        } else {
            notice->close();
        }
        settle_cards();
    }
}

TEST(NoFieldCard, PreviewKeptLineAndButtons) {
    const QString s55(55, QLatin1Char('a')), s56 = s55 + QLatin1Char('b');
    EXPECT_EQ(no_field_preview(s55), s55);
    EXPECT_EQ(no_field_preview(s56), QString(54, QLatin1Char('a')) + QStringLiteral("…"));
    // Counted in characters, not UTF-16 units.
    QString emoji;
    for (int i = 0; i < 55; ++i) emoji += QString::fromUtf8("😀");
    EXPECT_EQ(no_field_preview(emoji), emoji);

    const struct {
        const char* kept;
        const char* line;
    } rows[] = {
        {"kept", "Nothing was lost. It is in your dictation history."},
        {"private", "That window looked private, so it was not saved. Press Copy to keep it."},
        {"off", "Dictation history is off, so it was not saved. Press Copy to keep it."},
        {"", "It was not saved. Press Copy to keep it."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(no_field_kept_line(QString::fromUtf8(row.kept)), QString::fromUtf8(row.line));
        QPointer<DictationResult> card = new DictationResult(s56, 8.0, QString::fromUtf8(row.kept));
        EXPECT_EQ(card->kept_label()->text(), QString::fromUtf8(row.line));
        EXPECT_EQ(card->heard_label()->text(),
                  QStringLiteral("No field was focused. Heard: “%1”").arg(no_field_preview(s56)));
        EXPECT_EQ(card->heard_label()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(card->history_button()->isHidden()) << "History shows in every keep state";
        EXPECT_EQ(card->close_timer()->interval(), 8000);
        EXPECT_TRUE(card->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QSignalSpy history(card.data(), &DictationResult::history_requested);
        card->show_bottom();
        card->history_button()->click();
        EXPECT_EQ(history.count(), 1);
        settle_cards();
        EXPECT_TRUE(card.isNull()) << "History closes the card";
    }
}

TEST(NoFieldCard, OnlyCopyPutsTheWholeTextOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("what the person copied"));
    const QString words = QStringLiteral("Send the report to the whole team before Friday, and copy in the finance "
                                         "people too");
    QPointer<DictationResult> card = new DictationResult(words);
    card->show_bottom();
    QApplication::processEvents();
    EXPECT_EQ(clipboard->text(), QStringLiteral("what the person copied"));
    card->copy_button()->click();
    EXPECT_EQ(clipboard->text(), words) << "the whole text, not the preview";
    EXPECT_EQ(card->copy_button()->text(), QStringLiteral("Copied"));
    EXPECT_FALSE(card->copy_button()->isEnabled());
    EXPECT_EQ(card->close_timer()->interval(), 800);
    QTest::qWait(900);
    settle_cards();
    EXPECT_TRUE(card.isNull());
}

}  // namespace
}  // namespace orvane::gui::dictation
