// The growing text boxes, the measure of wrapped text, the rows sized to
// their words, and the page stack with its plain signal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <stdexcept>

#include "gui/day/daily_mission/layout_helpers.h"

namespace orvane::gui::daily_mission {
namespace {

TEST(Autogrow, FloorsAndCapsForATwentyPixelLine) {
    struct Case {
        const char* box;
        AutogrowOptions options;
        AutogrowBounds want;
    };
    const std::vector<Case> cases = {
        {"intent", {9, 18, 220, 420}, {220, 420}},
        {"mission", {3, 8, 84, 200}, {86, 200}},
        {"why", {2, 6, 0, 0}, {66, 146}},
        {"zero lines count as one", {0, 0, 0, 0}, {46, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(autogrow_bounds(20, c.options), c.want);
    }
    EXPECT_EQ(autogrow_bounds(0, {1, 1, 0, 0}), (AutogrowBounds{27, 28}));  // a line of at least 1 px
}

TEST(Autogrow, ABoxGrowsWithItsTextAndStopsAtTheCap) {
    QPlainTextEdit box;
    box.resize(300, 100);
    box.show();
    const AutogrowOptions why{2, 6, 0, 0};
    autogrow(&box, why);
    const int line = std::max(1, QFontMetrics(box.font()).lineSpacing());
    const AutogrowBounds b = autogrow_bounds(line, why);
    EXPECT_EQ(box.height(), b.floor);
    box.setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_GT(box.height(), b.floor);
    EXPECT_LT(box.height(), b.cap);
    QString tall;
    for (int i = 0; i < 40; ++i) tall += QStringLiteral("line %1\n").arg(i);
    box.setPlainText(tall);
    EXPECT_EQ(box.height(), b.cap);
    QApplication::processEvents();
    EXPECT_GT(box.verticalScrollBar()->maximum(), 0);  // it scrolls
    box.clear();
    EXPECT_EQ(box.height(), b.floor);
}

TEST(Autogrow, TheWhyBoxWithATwentyPixelLineIs66HighEmptyAndStopsAt146) {
    QPlainTextEdit box;
    QFont font = box.font();
    for (int px = 10; px < 40 && QFontMetrics(font).lineSpacing() != 20; ++px) font.setPixelSize(px);
    if (QFontMetrics(font).lineSpacing() != 20) GTEST_SKIP() << "no font size here gives a 20 px line";
    box.setFont(font);
    box.resize(300, 100);
    box.show();
    autogrow(&box, {2, 6, 0, 0});
    EXPECT_EQ(box.height(), 66);
    QString tall;
    for (int i = 0; i < 15; ++i) tall += QStringLiteral("line %1\n").arg(i);  // 300 px of text
    box.setPlainText(tall);
    EXPECT_EQ(box.height(), 146);
    QApplication::processEvents();
    EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
}

TEST(LaidOutText, ATwoLineTitleGetsTwoLinesPlusTheOneLineChrome) {
    QListWidget list;
    list.setStyleSheet(QStringLiteral("QListWidget::item { padding: 7px 4px; }"));
    list.resize(320, 400);
    list.show();
    QApplication::processEvents();
    const QSize chrome = task_row_chrome(&list);
    EXPECT_GT(chrome.height(), 0);
    // The row spends its padding and a little more across, never most of its width.
    EXPECT_GE(chrome.width(), 8);
    EXPECT_LT(chrome.width(), 60);
    const QFont font = list.font();
    const int one = laid_out_text(QStringLiteral("x"), font, 100000).height();
    const int text_width = std::max(40, list.viewport()->width() - chrome.width());
    // Words until the title takes exactly two lines at the text width.
    QString title;
    for (int i = 0; laid_out_text(title + QStringLiteral(" word"), font, text_width).height() <= 2 * one; ++i)
        title += title.isEmpty() ? QStringLiteral("word") : QStringLiteral(" word");
    ASSERT_EQ(laid_out_text(title, font, text_width).height(), 2 * one);
    list.addItem(title);
    list.addItem(QStringLiteral("short"));
    list.addItem(QString());
    int remembered = 0;
    size_task_rows(&list, chrome, &remembered);
    EXPECT_EQ(remembered, list.viewport()->width());
    EXPECT_EQ(list.item(0)->sizeHint().height(), 2 * one + chrome.height());
    EXPECT_EQ(list.item(1)->sizeHint().height(), one + chrome.height());
    EXPECT_EQ(list.item(2)->sizeHint().height(), one + chrome.height());  // no words: still a line
    EXPECT_EQ(laid_out_text(QStringLiteral("wide words"), font, 0).height() > 0, true);
}

TEST(FitStack, PagesCurrentIndexAndItsSignal) {
    FitStack stack;
    std::vector<int> heard;
    stack.currentChanged.connect([&](int i) { heard.push_back(i); });
    EXPECT_EQ(stack.currentIndex(), -1);
    EXPECT_EQ(stack.currentWidget(), nullptr);
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    a->setFixedHeight(50);
    b->setFixedHeight(300);
    EXPECT_EQ(stack.addWidget(a), 0);
    EXPECT_EQ(stack.addWidget(b), 1);
    EXPECT_EQ(stack.currentIndex(), 0);
    stack.show();
    QApplication::processEvents();
    EXPECT_TRUE(b->isHidden());
    EXPECT_LT(stack.sizeHint().height(), 100);  // as tall as the page it shows
    stack.setCurrentIndex(0);
    stack.setCurrentIndex(2);
    stack.setCurrentIndex(-1);
    EXPECT_TRUE(heard.empty());
    stack.setCurrentIndex(1);
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(stack.widget(5), nullptr);
    EXPECT_EQ(stack.count(), 2);
}

TEST(SignalHolder, AFailingSubscriberDoesNotStopTheRest) {
    SignalHolder<int> holder;
    std::vector<std::string> calls;
    holder.connect([&](int) { calls.push_back("first"); });
    holder.connect([&](int) -> void { throw std::runtime_error("boom"); });
    holder.connect([&](int v) {
        calls.push_back("third " + std::to_string(v));
        // Connected while emitting: called from the next emit on.
        holder.connect([&](int) { calls.push_back("late"); });
    });
    holder.emit_signal(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third 7"}));
    calls.clear();
    holder.emit_signal(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third 8", "late"}));
}

}  // namespace
}  // namespace orvane::gui::daily_mission
