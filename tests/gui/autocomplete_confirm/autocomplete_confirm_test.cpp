// The auto-complete pill and its queue, offscreen on a manual clock: one
// question at a time, the next only once the one before has faded, the
// 45 s "Not yet", one answer per pill, the title cut, reduced motion, the
// place on the screen and a screen that is not there.
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "gui/autocomplete_confirm/manual_pill_time.h"
#include "gui/theme/motion.h"

namespace orvane::gui::autocomplete_confirm {
namespace {

class PillTest : public ::testing::Test {
protected:
    ~PillTest() override {
        // Whatever a test left on screen or queued goes, so the next starts empty.
        for (int i = 0; i < 50 && current_prompt(); ++i) {
            current_prompt()->not_yet_button()->click();
            time_.advance(1000);
        }
        theme::motion::set_reduce_motion(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Queues a prompt whose answers are written to `heard` as "yes:id" and so on.
    void ask_recorded(const QString& id, const QString& title = QStringLiteral("Write the summary")) {
        ask(
            id, title, [this](const QString& t) { heard.push_back("yes:" + t.toStdString()); },
            [this](const QString& t) { heard.push_back("optout:" + t.toStdString()); },
            [this](const QString& t) { heard.push_back("notyet:" + t.toStdString()); }, &time_);
    }
    QString shown_id() const { return current_prompt() ? current_prompt()->task_id() : QString(); }

    test::ManualPillTime time_;
    std::vector<std::string> heard;
};

TEST_F(PillTest, ThreeCandidatesShowOneAtATimeEachAfterTheOneBeforeHasFaded) {
    ask_recorded(QStringLiteral("a"));
    ask_recorded(QStringLiteral("b"));
    ask_recorded(QStringLiteral("c"));
    EXPECT_EQ(shown_id(), QStringLiteral("a"));
    EXPECT_EQ(queued_prompts(), 2u);

    time_.advance(kEnterMs);
    current_prompt()->yes_button()->click();
    // Answered, fading: the next waits for the fade to end.
    EXPECT_EQ(heard, (std::vector<std::string>{"yes:a"}));
    ASSERT_TRUE(current_prompt());
    EXPECT_TRUE(current_prompt()->closing());
    EXPECT_EQ(shown_id(), QStringLiteral("a"));
    time_.advance(kLeaveMs - 1);
    EXPECT_EQ(shown_id(), QStringLiteral("a"));
    time_.advance(1);
    EXPECT_EQ(shown_id(), QStringLiteral("b"));
    EXPECT_EQ(queued_prompts(), 1u);

    current_prompt()->opt_out_button()->click();
    time_.advance(kLeaveMs);
    EXPECT_EQ(shown_id(), QStringLiteral("c"));
    current_prompt()->not_yet_button()->click();
    time_.advance(kLeaveMs);
    EXPECT_EQ(current_prompt(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"yes:a", "optout:b", "notyet:c"}));
}

TEST_F(PillTest, APromptLeftAloneAnswersNotYetAfter45SecondsAndTheNextShows) {
    ask_recorded(QStringLiteral("a"));
    ask_recorded(QStringLiteral("b"));
    time_.advance(kTimeoutMs - 1);
    EXPECT_TRUE(heard.empty());
    time_.advance(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"notyet:a"}));
    time_.advance(kLeaveMs);
    EXPECT_EQ(shown_id(), QStringLiteral("b"));
    // The new pill has its own full 45 s.
    time_.advance(kTimeoutMs - 1);
    EXPECT_EQ(heard.size(), 1u);
    time_.advance(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"notyet:a", "notyet:b"}));
}

TEST_F(PillTest, OnlyTheFirstAnswerCounts) {
    ask_recorded(QStringLiteral("a"));
    AutoCompleteConfirm* pill = current_prompt();
    QTest::mouseDClick(pill->yes_button(), Qt::LeftButton);
    pill->yes_button()->click();
    pill->opt_out_button()->click();
    time_.advance(kTimeoutMs + kLeaveMs);  // the timeout after the click says nothing either
    EXPECT_EQ(heard, (std::vector<std::string>{"yes:a"}));
}

TEST_F(PillTest, TheQuestionCutsLongTitlesAndShowsThemAsPlainText) {
    const struct {
        QString title;
        QString shown;
    } cases[] = {
        {QString(70, QChar('x')), QString(70, QChar('x'))},
        {QString(71, QChar('x')), QString(69, QChar('x')) + QChar(0x2026)},
        // Characters outside the basic plane count once and are never split.
        {QString(68, QChar('x')) + QStringLiteral("\U0001F600\U0001F600\U0001F600"),
         QString(68, QChar('x')) + QStringLiteral("\U0001F600") + QChar(0x2026)},
        {QStringLiteral("<b>Fix</b> the <a href='x'>link</a>"), QStringLiteral("<b>Fix</b> the <a href='x'>link</a>")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(short_title(c.title), c.shown) << c.title.toStdString();
        AutoCompleteConfirm pill(QStringLiteral("t"), c.title, &time_);
        EXPECT_EQ(pill.question_label()->textFormat(), Qt::PlainText);
        EXPECT_EQ(pill.question_label()->text(),
                  QStringLiteral("Looks like you finished \u201c") + c.shown + QStringLiteral("\u201d.  Mark it done?"));
    }
}

TEST_F(PillTest, ItSitsCentred18PxBelowTheWorkAreaAndNeverTakesFocus) {
    ask_recorded(QStringLiteral("a"));
    AutoCompleteConfirm* pill = current_prompt();
    const QPoint place(100 + (1000 - kPillWidth) / 2, 40 + kTopGap);
    // It starts 14 px higher and transparent, then slides down while fading in.
    EXPECT_EQ(pill->pos(), place - QPoint(0, kSlidePx));
    EXPECT_DOUBLE_EQ(pill->windowOpacity(), 0.0);
    time_.advance(kEnterMs);
    EXPECT_EQ(pill->pos(), place);
    EXPECT_DOUBLE_EQ(pill->windowOpacity(), 1.0);
    EXPECT_EQ(pill->width(), kPillWidth);
    EXPECT_TRUE(pill->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(pill->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(pill->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(pill->yes_button()->focusPolicy(), Qt::NoFocus);
}

TEST_F(PillTest, ReducedMotionNeitherSlidesNorFades) {
    theme::motion::set_reduce_motion(true);
    ask_recorded(QStringLiteral("a"));
    ask_recorded(QStringLiteral("b"));
    AutoCompleteConfirm* pill = current_prompt();
    EXPECT_EQ(pill->pos(), QPoint(100 + (1000 - kPillWidth) / 2, 40 + kTopGap));
    EXPECT_DOUBLE_EQ(pill->windowOpacity(), 1.0);
    pill->yes_button()->click();
    // Gone at once, and the next is already there.
    EXPECT_EQ(shown_id(), QStringLiteral("b"));
    EXPECT_EQ(time_.animations, 0);
}

TEST_F(PillTest, WithoutAScreenThePromptIsDroppedUnansweredAndTheNextShows) {
    ask_recorded(QStringLiteral("a"));
    ask_recorded(QStringLiteral("b"));
    ask_recorded(QStringLiteral("c"));
    time_.next_areas = {std::nullopt};  // no screen when "b" is due
    current_prompt()->yes_button()->click();
    // Dropping "b" goes on to "c"; nothing answered for "b".
    time_.advance(kLeaveMs);
    EXPECT_EQ(shown_id(), QStringLiteral("c"));
    EXPECT_EQ(heard, (std::vector<std::string>{"yes:a"}));
}

}  // namespace
}  // namespace orvane::gui::autocomplete_confirm
