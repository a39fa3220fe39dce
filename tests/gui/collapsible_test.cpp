// The collapsible section and the animated tabs, offscreen.  Durations are
// set short (or animations are moved to their end) so nothing waits long.
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/toolkit/surfaces/animated_tabs.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/icons.h"

using namespace orvane::gui::surfaces;

namespace {

constexpr int kMax = QWIDGETSIZE_MAX;

QImage image_of(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// A fixed-height filler for bodies.
QWidget* block(int h) {
    auto* w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

CollapsibleSection::Options quick(bool expanded = false, int ms = 60) {
    return {.expanded = expanded, .accent = QStringLiteral("#A7ADB8"), .duration_ms = ms};
}

}  // namespace

TEST(Collapsible, ExpandedAtBuildShowsBodyAtOnceWithDownChevron) {
    CollapsibleSection open(QStringLiteral("Open"), nullptr, quick(true));
    CollapsibleSection closed(QStringLiteral("Closed"), nullptr, quick(false));
    EXPECT_TRUE(open.is_expanded());
    EXPECT_EQ(open.body()->maximumHeight(), kMax);
    EXPECT_EQ(open.animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(open.header()->isChecked());
    EXPECT_EQ(image_of(open.header()->icon()), image_of(orvane::gui::theme::icons::icon_chevron_down("#A7ADB8")));
    EXPECT_EQ(closed.body()->maximumHeight(), 0);
    EXPECT_EQ(image_of(closed.header()->icon()), image_of(orvane::gui::theme::icons::icon_chevron_right("#A7ADB8")));
    // A state asked for again changes nothing.
    QSignalSpy spy(&open, &CollapsibleSection::toggled);
    open.setExpanded(true);
    EXPECT_EQ(spy.count(), 0);
}

TEST(Collapsible, ToggledComesFirstAndContentBuiltThereCountsInTarget) {
    CollapsibleSection s(QStringLiteral("Deck"), nullptr, quick(false));
    s.resize(400, 60);
    s.show();
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    s.setContentLayout(content);
    int body_max_at_toggle = -1;
    QObject::connect(&s, &CollapsibleSection::toggled, &s, [&](bool open) {
        body_max_at_toggle = s.body()->maximumHeight();
        if (open && content->count() == 0) content->addWidget(block(300));
    });
    QTest::mouseClick(s.header(), Qt::LeftButton);
    EXPECT_TRUE(s.is_expanded());
    EXPECT_EQ(body_max_at_toggle, 0);  // the body had not started to grow
    auto* max_anim = static_cast<QPropertyAnimation*>(s.animation()->animationAt(0));
    EXPECT_GE(max_anim->endValue().toInt(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (s.animation()->state()) == (QAbstractAnimation::Stopped); }, 5000));
    EXPECT_EQ(s.body()->maximumHeight(), kMax);
    EXPECT_GE(s.body()->minimumHeight(), 300);
}

TEST(Collapsible, ReversalStartsFromTheHeightReached) {
    CollapsibleSection s(QStringLiteral("Twice"), nullptr, quick(false, 1000));
    s.addWidget(block(400));
    s.resize(400, 60);
    s.show();
    s.setExpanded(true);
    s.animation()->setCurrentTime(500);
    const int reached = s.body()->maximumHeight();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 400);
    s.setExpanded(false);
    auto* max_anim = static_cast<QPropertyAnimation*>(s.animation()->animationAt(0));
    auto* min_anim = static_cast<QPropertyAnimation*>(s.animation()->animationAt(1));
    EXPECT_EQ(max_anim->startValue().toInt(), reached);
    EXPECT_EQ(min_anim->startValue().toInt(), reached);
    EXPECT_EQ(max_anim->endValue().toInt(), 0);
    s.animation()->setCurrentTime(1000);
    EXPECT_EQ(s.body()->maximumHeight(), 0);
}

TEST(Collapsible, RefitOnlyWhileOpen) {
    CollapsibleSection closed(QStringLiteral("Closed"), nullptr, quick(false));
    closed.addWidget(block(100));
    closed.refit();
    EXPECT_FALSE(closed.is_expanded());
    EXPECT_EQ(closed.body()->maximumHeight(), 0);
    EXPECT_EQ(closed.body()->minimumHeight(), 0);

    // Open, a body whose content shrank gives the pinned space back.
    CollapsibleSection open(QStringLiteral("Open"), nullptr, quick(false));
    auto* tall = block(300);
    open.addWidget(tall);
    open.resize(400, 60);
    open.show();
    open.setExpanded(true);
    open.animation()->setCurrentTime(open.duration_ms());
    ASSERT_GE(open.body()->minimumHeight(), 300);
    tall->setFixedHeight(50);
    open.refit();
    EXPECT_EQ(open.body()->minimumHeight(), 0);
    EXPECT_EQ(open.body()->maximumHeight(), kMax);
}

TEST(Collapsible, AmpersandShowsAndMakesNoMnemonic) {
    CollapsibleSection s(QStringLiteral("Block & limit"), nullptr, quick());
    EXPECT_EQ(s.header()->text(), QStringLiteral("  Block && limit"));
    EXPECT_TRUE(QKeySequence::mnemonic(s.header()->text()).isEmpty());
}

TEST(Collapsible, DetailNoteStaysInsideANarrowHeader) {
    CollapsibleSection s(QStringLiteral("Spanish"), nullptr, quick());
    s.resize(500, 60);
    s.show();
    s.set_detail(QStringLiteral("12 cards · 3 due"));
    QLabel* note = s.detail_label();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(s.detail_text(), QStringLiteral("12 cards · 3 due"));
    EXPECT_TRUE(note->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (note->x()) == (s.header()->width() - CollapsibleSection::_PAD_X - note->width()); }, 5000));
    // Narrower than the note and its margin: it sits at the left edge.
    s.header()->setFixedWidth(note->width() + 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (note->x()) == (0); }, 5000));
    EXPECT_GE(note->y(), 0);
    CollapsibleSection plain(QStringLiteral("No note"), nullptr, quick());
    EXPECT_EQ(plain.detail_text(), QString());
}

TEST(Collapsible, InnerSectionOpenedInsideOuterIsNotClipped) {
    QWidget page;
    auto* col = new QVBoxLayout(&page);
    auto* outer = new CollapsibleSection(QStringLiteral("Outer"), &page, quick(false, 40));
    col->addWidget(outer);
    col->addStretch(1);
    auto* inner = new CollapsibleSection(QStringLiteral("Inner"), nullptr, quick(false, 120));
    inner->addWidget(block(250));
    outer->addWidget(inner);
    page.resize(500, 900);
    page.show();
    // The outer one measures its target with the inner one still closed.
    outer->setExpanded(true);
    inner->setExpanded(true);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return outer->animation()->state() == QAbstractAnimation::Stopped &&
               inner->animation()->state() == QAbstractAnimation::Stopped;
    }, 5000));
    EXPECT_EQ(outer->body()->maximumHeight(), kMax);
    EXPECT_EQ(inner->body()->maximumHeight(), kMax);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inner->body()->height() >= 250; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outer->body()->height() >= inner->height(); }, 5000));
    EXPECT_GE(inner->body()->height(), 250);
}

TEST(Collapsible, NewContentLayoutTakesThePresentState) {
    CollapsibleSection closed(QStringLiteral("C"), nullptr, quick(false));
    closed.addWidget(new QLabel(QStringLiteral("old")));
    auto* l = new QVBoxLayout;
    l->addWidget(new QLabel(QStringLiteral("new")));
    closed.setContentLayout(l);
    EXPECT_TRUE(closed.content_wrapper()->isHidden());
    EXPECT_EQ(closed.body()->maximumHeight(), 0);
    EXPECT_EQ(closed.body()->layout()->count(), 1);
    CollapsibleSection open(QStringLiteral("O"), nullptr, quick(true));
    open.setContentLayout(new QVBoxLayout);
    EXPECT_FALSE(open.content_wrapper()->isHidden());
    EXPECT_EQ(open.body()->maximumHeight(), kMax);
}

// ------------------------------------------------------------------ tabs

TEST(AnimatedTabs, RemovingTheLastTabShrinksTheUnderlineToNothing) {
    AnimatedTabWidget tabs(nullptr, 30);
    tabs.addTab(new QWidget, QStringLiteral("Block && limit"));
    tabs.resize(400, 300);
    tabs.show();
    auto* bar = tabs.hover_bar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->underlineW() > 0; }, 5000));
    tabs.removeTab(0);
    EXPECT_EQ(bar->underline_w_animation()->duration(), 180);
    EXPECT_EQ(bar->underline_w_animation()->endValue().toInt(), 0);
    EXPECT_GT(bar->underlineW(), 0);  // it slides, not jumps
    EXPECT_TRUE(QTest::qWaitFor([&] { return (bar->underline_w_animation()->state()) == (QAbstractAnimation::Stopped); }, 5000));
    EXPECT_EQ(bar->underlineW(), 0);
    // Nothing in the highlight colour is painted any more.
    bar->resize(300, 40);
    QImage img(bar->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    bar->render(&img);
    const QColor hl = bar->palette().color(QPalette::Highlight);
    for (int x = 0; x < img.width(); ++x) EXPECT_NE(img.pixelColor(x, img.height() - 2).rgb(), hl.rgb()) << x;
}

TEST(AnimatedTabs, HoverChipNeverOnTheCurrentTab) {
    AnimatedTabWidget tabs(nullptr, 10);
    tabs.addTab(new QWidget, QStringLiteral("One"));
    tabs.addTab(new QWidget, QStringLiteral("Two"));
    tabs.resize(400, 300);
    tabs.show();
    auto* bar = tabs.hover_bar();
    const auto chip_pixel = [&](int index) {
        QImage img(bar->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        bar->render(&img);
        return img.pixelColor(bar->tabRect(index).adjusted(6, 6, -6, -6).topLeft());
    };
    const QColor plain_current = chip_pixel(0);
    const QColor plain_other = chip_pixel(1);
    QTest::mouseMove(bar, bar->tabRect(0).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return (bar->hovered()) == (0); }, 5000));
    EXPECT_EQ(chip_pixel(0), plain_current);
    QTest::mouseMove(bar, bar->tabRect(1).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return (bar->hovered()) == (1); }, 5000));
    EXPECT_NE(chip_pixel(1), plain_other);
}

TEST(AnimatedTabs, APagesOwnShadowIsGoneAfterItsFirstFade) {
    AnimatedTabWidget tabs(nullptr, 20);
    auto* first = new QWidget;
    auto* second = new QWidget;
    second->setGraphicsEffect(new QGraphicsDropShadowEffect);
    tabs.addTab(first, QStringLiteral("One"));
    tabs.addTab(second, QStringLiteral("Two"));
    tabs.resize(300, 200);
    tabs.show();
    tabs.setCurrentIndex(1);
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(second->graphicsEffect()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (second->graphicsEffect()) == (nullptr); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (first->graphicsEffect()) == (nullptr); }, 5000));
}

TEST(AnimatedTabs, ASecondSwitchDuringAFadeLeavesNoEffect) {
    AnimatedTabWidget tabs(nullptr, 80);
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) tabs.addTab(pages[i] = new QWidget, QString::number(i));
    tabs.resize(300, 200);
    tabs.show();
    tabs.setCurrentIndex(1);
    tabs.setCurrentIndex(2);
    tabs.setCurrentIndex(1);  // back to a page still fading
    for (auto* p : pages) EXPECT_TRUE(QTest::qWaitFor([&] { return (p->graphicsEffect()) == (nullptr); }, 5000));
}
