// The chat building blocks offscreen: the exact composer height, the
// growing input's keys, heights and placeholder, the orb's click against
// its drag, the co-working heading at both widths and the pill's readout.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/theme/motion.h"

namespace orvane::gui::chat {
namespace {

TEST(ComposerBox, ExactHeights) {
    EXPECT_EQ(composer_box_qss(44), QStringLiteral("min-height: 44px; max-height: 44px;"));
    EXPECT_EQ(composer_box_qss(44, 1, true),
              QStringLiteral("min-height: 42px; max-height: 42px; min-width: 42px; max-width: 42px;"));
    EXPECT_EQ(COMPOSER_H, GrowingInput::MIN_H_RESTING);
}

struct InputTest : ::testing::Test {
    QWidget host;
    GrowingInput* input = new GrowingInput(&host);
    QWidget* other = new QWidget(&host);
    InputTest() {
        theme::motion::set_reduce_motion(false);
        host.resize(300, 400);
        input->setGeometry(0, 0, 280, GrowingInput::MIN_H_RESTING);
        other->setFocusPolicy(Qt::StrongFocus);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        other->setFocus();
        settle();
    }
    void settle() {
        QTRY_VERIFY(!input->animation());
        QCoreApplication::processEvents();
    }
};

TEST_F(InputTest, EnterSendsAndShiftEnterBreaksTheLine) {
    QSignalSpy sent(input, &GrowingInput::returnPressed);
    input->setFocus();
    QTest::keyClicks(input, "hello");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("hello"));
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(input, "world");
    EXPECT_EQ(input->toPlainText(), QStringLiteral("hello\nworld"));
    EXPECT_EQ(sent.size(), 1);
    // With text selected Enter still only sends: the selection stays.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Enter);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("hello\nworld"));
}

TEST_F(InputTest, HeightsRestingFocusedAndCapped) {
    input->setPlainText(QStringLiteral("one line"));
    settle();
    EXPECT_EQ(input->height(), 44);
    input->setFocus();
    settle();
    EXPECT_EQ(input->height(), 90);
    QString lots;
    for (int i = 0; i < 30; ++i) lots += QStringLiteral("line %1\n").arg(i);
    input->setPlainText(lots);
    settle();
    EXPECT_EQ(input->height(), 200);
    EXPECT_TRUE(input->verticalScrollBar()->maximum() > 0);
    // Sent: emptied while it keeps the focus, it rests low until typed into.
    input->clear();
    settle();
    ASSERT_TRUE(input->hasFocus());
    EXPECT_EQ(input->height(), 44);
    QTest::keyClicks(input, "n");
    settle();
    EXPECT_EQ(input->height(), 90);
    other->setFocus();
    input->clear();
    settle();
    EXPECT_EQ(input->height(), 44);
}

TEST_F(InputTest, SmallChangesResizeAtOnceLargerOnesAnimate) {
    input->setFocus();
    settle();
    input->setPlainText(QString(6, QLatin1Char('\n')));
    settle();
    const int base = input->height();
    ASSERT_GT(base, 90);
    ASSERT_EQ(input->target_height(), base);
    // The target 1 to 3 px away (as a font change of a pixel does): at once.
    for (int off : {1, 2, 3, -1, -3}) {
        input->setMinimumHeight(base - off);
        input->setMaximumHeight(base - off);
        input->adjust_height();
        EXPECT_EQ(input->animation(), nullptr) << off;
        EXPECT_EQ(input->height(), base) << off;
    }
    // 4 px or more, and a whole line more: animated, 160 ms.
    input->setMinimumHeight(base - 4);
    input->setMaximumHeight(base - 4);
    input->adjust_height();
    ASSERT_NE(input->animation(), nullptr);
    EXPECT_EQ(input->animation()->duration(), GrowingInput::kContentMs);
    settle();
    EXPECT_EQ(input->height(), base);
    input->appendPlainText(QStringLiteral("\n"));
    ASSERT_NE(input->animation(), nullptr);
    settle();
    EXPECT_GT(input->height(), base);
}

TEST_F(InputTest, PlaceholderOnlyWhileEmptyAlsoWithFocus) {
    const auto shot = [&](const QString& placeholder) {
        input->setPlaceholderText(placeholder);
        return input->viewport()->grab().toImage();
    };
    const auto shows_placeholder = [&] { return shot(QStringLiteral("Talk to your companion\u2026")) != shot({}); };
    input->setPlaceholderText(QStringLiteral("Talk to your companion\u2026"));
    EXPECT_EQ(input->placeholderText(), QStringLiteral("Talk to your companion\u2026"));
    EXPECT_TRUE(input->QPlainTextEdit::placeholderText().isEmpty());
    EXPECT_TRUE(shows_placeholder());
    input->setFocus();
    settle();
    EXPECT_TRUE(shows_placeholder());
    input->setPlainText(QStringLiteral(" "));
    settle();
    EXPECT_FALSE(shows_placeholder());
}

TEST(TypingDots, PulseTrailsByFiveTicks) {
    EXPECT_EQ(TypingDots::dot_alpha(0, 0), 60);
    EXPECT_EQ(TypingDots::dot_alpha(15, 0), 255);
    EXPECT_EQ(TypingDots::dot_alpha(20, 1), 255);
    EXPECT_EQ(TypingDots::dot_alpha(0, 2), TypingDots::dot_alpha(10, 0));
    TypingDots dots;
    EXPECT_EQ(dots.size(), QSize(34, 14));
    EXPECT_FALSE(dots.running());
    dots.show();
    EXPECT_TRUE(dots.running());
    for (int i = 0; i < 31; ++i) dots.tick();
    EXPECT_EQ(dots.phase(), 1);
    dots.hide();
    EXPECT_FALSE(dots.running());
}

TEST(Orb, FivePixelsIsAClickSixAfterADragIsAMove) {
    theme::motion::set_reduce_motion(true);
    struct Case {
        int dx, dy;
        int clicks, moves;
    };
    for (const Case c : {Case{0, 0, 1, 0}, Case{5, 0, 1, 0}, Case{3, 2, 1, 0}, Case{6, 0, 0, 1}, Case{4, 4, 0, 1},
                         Case{40, 10, 0, 1}}) {
        Bubble orb(QColor("#18C8C8"));
        orb.move(200, 200);
        orb.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&orb));
        QSignalSpy clicked(&orb, &Bubble::clicked);
        QSignalSpy moved(&orb, &Bubble::moved);
        const QPoint pos0 = orb.pos();
        const QPointF local(40, 40);
        const QPointF g0 = QPointF(pos0) + local;
        const QPointF g1 = g0 + QPointF(c.dx, c.dy);
        const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, local, global, button, held, {});
            QCoreApplication::sendEvent(&orb, &e);
        };
        send(QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, g1, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, g1, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(clicked.size(), c.clicks) << c.dx << "," << c.dy;
        EXPECT_EQ(moved.size(), c.moves) << c.dx << "," << c.dy;
        if (c.moves) {
            EXPECT_EQ(moved[0][0].toInt(), pos0.x() + c.dx);
            EXPECT_EQ(moved[0][1].toInt(), pos0.y() + c.dy);
        }
    }
    theme::motion::set_reduce_motion(false);
}

TEST(ElidingLabel, ElidesAtPaintTimeAndKeepsTheFullText) {
    ElidingLabel label(QStringLiteral("Write the quarterly report introduction"));
    EXPECT_EQ(label.sizeHint().width(), 60);
    EXPECT_EQ(label.minimumSizeHint().width(), 40);
    label.resize(80, 20);
    EXPECT_NE(label.shown_text(), label.fullText());
    EXPECT_TRUE(label.shown_text().endsWith(QChar(0x2026)));
    label.resize(800, 20);
    EXPECT_EQ(label.shown_text(), label.fullText());
    label.setText(QString());
    EXPECT_EQ(label.text(), QString());
}

TEST(CoworkHeading, TitleOnlyWhenItFitsAndTheHeightStays) {
    QWidget host;
    auto* title = new QLabel(QStringLiteral("Co-working: deep work on the report"));
    auto* intent = new QLabel(QStringLiteral("Finish the intro"));
    auto* heading = new CoworkHeading(title, intent, &host);
    host.show();
    const int h = heading->sizeHint().height();
    EXPECT_EQ(h, title->sizeHint().height() + 1 + intent->sizeHint().height());
    heading->resize(title->sizeHint().width() - 1, h);
    EXPECT_FALSE(heading->title_fits());
    EXPECT_FALSE(title->isVisibleTo(&host));
    EXPECT_EQ(heading->sizeHint().height(), h);
    EXPECT_EQ(heading->minimumSizeHint().height(), h);
    heading->resize(title->sizeHint().width(), h);
    EXPECT_TRUE(heading->title_fits());
    EXPECT_TRUE(title->isVisibleTo(&host));
    EXPECT_EQ(heading->sizeHint().height(), h);
}

TEST(CoworkPill, TimeReadoutAndButtons) {
    CoworkPill pill(QColor("#18C8C8"));
    EXPECT_EQ(pill.height(), CoworkPill::HEIGHT);
    EXPECT_EQ(pill.time_text(), QStringLiteral("--:--"));
    pill.set_time_text(QStringLiteral("12:04"));
    EXPECT_EQ(pill.time_text(), QStringLiteral("12:04"));
    pill.set_time_text(QString());
    EXPECT_EQ(pill.time_text(), QStringLiteral("--:--"));
    QSignalSpy end(&pill, &CoworkPill::end_clicked);
    QSignalSpy restore(&pill, &CoworkPill::maximize_clicked);
    pill.end_button()->click();
    pill.restore_button()->click();
    EXPECT_EQ(end.size(), 1);
    EXPECT_EQ(restore.size(), 1);
    EXPECT_EQ(pill.restore_button()->accessibleName(), QStringLiteral("Restore the chat"));
}

}  // namespace
}  // namespace orvane::gui::chat
