// The wheel everywhere: the guard that keeps it off settings, and pages that
// glide, on an injected clock with a fixed 16 ms frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDial>
#include <QGraphicsView>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "gui/toolkit/controls/smooth_scroll.h"
#include "gui/toolkit/controls/wheel_guard.h"
#include "gui/theme/motion.h"

namespace orvane::gui::controls {
namespace {

namespace ss = smooth_scroll;

// A page that handles the wheel itself and says so.
class OwnWheelArea : public QScrollArea {
    Q_OBJECT
    Q_CLASSINFO("zuveve_handles_wheel", "true")
public:
    using QScrollArea::QScrollArea;
};
class OwnWheelChild : public OwnWheelArea {
    Q_OBJECT
public:
    using OwnWheelArea::OwnWheelArea;
};

struct Wheel {
    QPoint angle{0, -120};
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QPoint pixel{};
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

// Sends one wheel event at the middle of `target`; answers whether it was
// taken.
bool turn(QWidget* target, Wheel w = {}) {
    const QPointF pos = QRectF(target->rect()).center();
    QWheelEvent ev(pos, target->mapToGlobal(pos), w.pixel, w.angle, Qt::NoButton, w.mods, w.phase, false);
    ev.setAccepted(false);
    QApplication::sendEvent(target, &ev);
    return ev.isAccepted();
}

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        theme::motion::set_reduce_motion(false);
        ss::set_enabled(true);
        guard = wheel_guard::install(qobject_cast<QApplication*>(QCoreApplication::instance()));
        glide = ss::install(qobject_cast<QApplication*>(QCoreApplication::instance()), [this] { return now; }, 16.0);
        page.resize(300, 200);
        content = new QWidget;
        content->setFixedSize(1000, 2000);
        col = new QVBoxLayout(content);
        page.setWidget(content);
        page.show();
    }
    void TearDown() override {
        ss::uninstall(qobject_cast<QApplication*>(QCoreApplication::instance()));
        wheel_guard::uninstall(qobject_cast<QApplication*>(QCoreApplication::instance()));
        theme::motion::set_reduce_motion(false);
        ss::set_enabled(true);
    }
    QScrollBar* bar() { return page.verticalScrollBar(); }
    // Runs the glide's frames up to `until` ms.
    void run_to(double until) {
        while (now < until) {
            now += 16;
            glide->tick();
        }
    }

    double now = 1000;
    wheel_guard::WheelGuard* guard = nullptr;
    ss::SmoothScroll* glide = nullptr;
    QScrollArea page;
    QWidget* content = nullptr;
    QVBoxLayout* col = nullptr;
};

TEST_F(WheelTest, InstallingTwiceAnswersTheOneFilter) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_EQ(ss::install(app), glide);
    EXPECT_EQ(wheel_guard::install(app), guard);
    EXPECT_EQ(ss::install(nullptr), nullptr);
}

TEST_F(WheelTest, OverAGuardedControlThePageGlidesAndTheValueStays) {
    auto* combo = new QComboBox;
    combo->addItems({"a", "b", "c"});
    combo->setCurrentIndex(1);
    auto* spin = new QSpinBox;
    spin->setValue(5);
    auto* time = new QTimeEdit(QTime(9, 30));
    auto* date = new QDateEdit(QDate(2026, 12, 16));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    auto* dial = new QDial;
    dial->setValue(30);
    for (QWidget* w : std::initializer_list<QWidget*>{combo, spin, time, date, slider, dial}) col->addWidget(w);
    col->addStretch();
    QCoreApplication::processEvents();

    struct Case {
        QWidget* control;
        std::function<QVariant()> value;
    };
    const Case cases[] = {
        {combo, [&] { return QVariant(combo->currentIndex()); }},
        {spin, [&] { return QVariant(spin->value()); }},
        {time, [&] { return QVariant(time->time()); }},
        {date, [&] { return QVariant(date->date()); }},
        {slider, [&] { return QVariant(slider->value()); }},
        {dial, [&] { return QVariant(dial->value()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        bar()->setValue(0);
        glide->stop_all();
        const QVariant before = c.value();
        EXPECT_TRUE(turn(c.control));
        EXPECT_EQ(c.value(), before);
        EXPECT_TRUE(glide->is_gliding(bar()));
        EXPECT_EQ(glide->target(bar()), 60);  // 3 lines x 20 px
        EXPECT_GT(bar()->value(), 0);         // the first step is taken at once
        EXPECT_LT(bar()->value(), 60);
        run_to(now + 200);
        EXPECT_EQ(bar()->value(), 60);
        EXPECT_FALSE(glide->timer_running());
    }
}

TEST_F(WheelTest, AnOpenDropdownListScrollsNatively) {
    auto* combo = new QComboBox;
    for (int i = 0; i < 60; ++i) combo->addItem(QString::number(i));
    col->addWidget(combo);
    QCoreApplication::processEvents();
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const int before = list->verticalScrollBar()->value();
    turn(list->viewport());
    EXPECT_GT(list->verticalScrollBar()->value(), before);
    EXPECT_FALSE(glide->is_gliding());
    EXPECT_EQ(bar()->value(), 0);
    combo->hidePopup();
}

TEST_F(WheelTest, AGuardedControlWithNoAreaAboveItSwallowsTheWheel) {
    QWidget plain;
    auto* spin = new QSpinBox(&plain);
    spin->setValue(7);
    plain.show();
    EXPECT_TRUE(turn(spin));
    EXPECT_TRUE(turn(spin, {.angle = {0, 120}}));
    EXPECT_EQ(spin->value(), 7);
    EXPECT_FALSE(glide->is_gliding());
}

TEST_F(WheelTest, WheelFocusBecomesStrongFocusAtPolish) {
    auto* wheel_focus = new QComboBox;
    wheel_focus->setFocusPolicy(Qt::WheelFocus);
    auto* click_focus = new QSpinBox;
    click_focus->setFocusPolicy(Qt::ClickFocus);
    auto* spin = new QSpinBox;  // wheel focus by default
    auto* label_like = new QWidget;
    label_like->setFocusPolicy(Qt::WheelFocus);  // not a guarded kind
    for (QWidget* w : {static_cast<QWidget*>(wheel_focus), static_cast<QWidget*>(click_focus), static_cast<QWidget*>(spin), label_like})
        col->addWidget(w);
    for (QWidget* w : {static_cast<QWidget*>(wheel_focus), static_cast<QWidget*>(click_focus), static_cast<QWidget*>(spin), label_like})
        w->ensurePolished();
    EXPECT_EQ(wheel_focus->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(click_focus->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(label_like->focusPolicy(), Qt::WheelFocus);
}

TEST_F(WheelTest, TouchpadsHalfNotchesAndCtrlAreLeftToQt) {
    const std::pair<const char*, Wheel> cases[] = {
        {"pixel delta", {.pixel = {0, -30}}},
        {"scroll phase", {.phase = Qt::ScrollUpdate}},
        {"half notch", {.angle = {0, -60}}},
        {"ctrl", {.mods = Qt::ControlModifier}},
    };
    for (const auto& [name, w] : cases) {
        SCOPED_TRACE(name);
        glide->stop_all();
        turn(page.viewport(), w);
        EXPECT_FALSE(glide->is_gliding());
    }
}

TEST_F(WheelTest, ShiftMovesTheHorizontalBar) {
    EXPECT_TRUE(turn(page.viewport(), {.mods = Qt::ShiftModifier}));
    EXPECT_TRUE(glide->is_gliding(page.horizontalScrollBar()));
    EXPECT_FALSE(glide->is_gliding(bar()));
    run_to(now + 200);
    EXPECT_EQ(page.horizontalScrollBar()->value(), 60);
    EXPECT_EQ(bar()->value(), 0);
}

TEST_F(WheelTest, ASecondNotchAddsToTheTargetAndEasesOn) {
    turn(page.viewport());
    const double first = now;
    run_to(first + 48);
    const int mid = bar()->value();
    EXPECT_GT(mid, 15);
    EXPECT_LT(mid, 60);
    turn(page.viewport());
    EXPECT_EQ(glide->target(bar()), 120);
    EXPECT_GE(bar()->value(), mid);  // on from where it stood, never back
    EXPECT_LT(bar()->value(), 120);
    int last = bar()->value();
    const double second = now;
    while (now < second + 170) {
        now += 16;
        glide->tick();
        EXPECT_GE(bar()->value(), last);
        last = bar()->value();
    }
    EXPECT_EQ(bar()->value(), 120);
    EXPECT_FALSE(glide->is_gliding());
}

TEST_F(WheelTest, AListGlidingToItsEndSwallowsTheNextNotch) {
    auto* list = new QListWidget;
    for (int i = 0; i < 12; ++i) list->addItem(QStringLiteral("row %1").arg(i));
    list->setFixedHeight(120);
    col->addWidget(list);
    col->addStretch();
    QCoreApplication::processEvents();
    ASSERT_EQ(list->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QScrollBar* inner = list->verticalScrollBar();
    inner->setValue(inner->maximum() - 10);

    EXPECT_TRUE(turn(list->viewport()));
    EXPECT_EQ(glide->target(inner), inner->maximum());
    EXPECT_TRUE(turn(list->viewport()));  // still gliding to its end: swallowed
    EXPECT_FALSE(glide->is_gliding(bar()));
    EXPECT_EQ(bar()->value(), 0);

    run_to(now + 200);
    EXPECT_EQ(inner->value(), inner->maximum());
    EXPECT_TRUE(turn(list->viewport()));  // at its end and settled: the page moves
    EXPECT_TRUE(glide->is_gliding(bar()));
}

TEST_F(WheelTest, ADragOrTheProgramEndsTheGlideWhereTheBarWasPut) {
    turn(page.viewport());
    bar()->setValue(5);
    run_to(now + 32);
    EXPECT_FALSE(glide->is_gliding());
    EXPECT_EQ(bar()->value(), 5);

    turn(page.viewport());
    const int at = bar()->value();
    bar()->setSliderDown(true);
    run_to(now + 32);
    EXPECT_FALSE(glide->is_gliding());
    EXPECT_EQ(bar()->value(), at);
    bar()->setSliderDown(false);
}

TEST_F(WheelTest, ContentShrinkingMidGlideStopsAtTheNewMaximum) {
    for (int i = 0; i < 4; ++i) turn(page.viewport());
    run_to(now + 32);
    content->setFixedSize(1000, page.viewport()->height() + bar()->value() + 3);
    QCoreApplication::processEvents();
    const int max = bar()->maximum();
    int highest = bar()->value();
    run_to(now + 300);
    highest = std::max(highest, bar()->value());
    EXPECT_EQ(bar()->value(), max);
    EXPECT_LE(highest, max);
    EXPECT_FALSE(glide->is_gliding());
}

TEST_F(WheelTest, ReducedMotionOrTheSwitchOffJumps) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        bar()->setValue(0);
        theme::motion::set_reduce_motion(variant == 0);
        ss::set_enabled(variant != 0 ? false : true);
        turn(page.viewport());
        EXPECT_FALSE(glide->is_gliding());
        EXPECT_EQ(bar()->value(), 60);  // Qt's own whole notch
    }
    theme::motion::set_reduce_motion(false);
    ss::set_enabled(true);
    bar()->setValue(0);
    turn(page.viewport());
    run_to(now + 48);
    const int at = bar()->value();
    ss::set_enabled(false);  // mid-glide: the bar stays where it stands
    EXPECT_FALSE(glide->is_gliding());
    EXPECT_FALSE(glide->timer_running());
    EXPECT_EQ(bar()->value(), at);
}

TEST_F(WheelTest, NativeAreasScrollAsQtScrollsThem) {
    auto* text = new QPlainTextEdit;
    QString many;
    for (int i = 0; i < 200; ++i) many += QStringLiteral("line %1\n").arg(i);
    text->setPlainText(many);
    text->setFixedHeight(120);
    auto* native = new QScrollArea;
    native->setProperty(ss::NATIVE_PROPERTY, true);
    auto* tall = new QWidget;
    tall->setFixedSize(100, 1000);
    native->setWidget(tall);
    native->setFixedHeight(120);
    auto* own = new OwnWheelChild;
    auto* tall2 = new QWidget;
    tall2->setFixedSize(100, 1000);
    own->setWidget(tall2);
    own->setFixedHeight(120);
    auto* graphics = new QGraphicsView;
    for (QWidget* w : std::initializer_list<QWidget*>{text, native, own, graphics}) col->addWidget(w);
    QCoreApplication::processEvents();

    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{text, native, own}) {
        SCOPED_TRACE(area->metaObject()->className());
        turn(area->viewport());
        EXPECT_FALSE(glide->is_gliding());
        EXPECT_GT(area->verticalScrollBar()->value(), 0);  // moved by Qt at once
    }
    EXPECT_TRUE(ss::left_to_qt(graphics, false));
    EXPECT_FALSE(ss::left_to_qt(&page, false));
}

TEST_F(WheelTest, ItemViewsGoPerPixelAndHeadersDoNot) {
    auto* table = new QTableWidget(30, 4);
    auto* native = new QListWidget;
    native->setProperty(ss::NATIVE_PROPERTY, true);
    col->addWidget(table);
    col->addWidget(native);
    const auto native_mode = native->verticalScrollMode();
    QHeaderView* header = table->horizontalHeader();
    const auto header_mode = header->verticalScrollMode();
    QCoreApplication::processEvents();
    table->ensurePolished();
    EXPECT_EQ(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(header->verticalScrollMode(), header_mode);
    EXPECT_EQ(native->verticalScrollMode(), native_mode);
}

TEST(WheelSums, NotchDistanceAndEasing) {
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.setSingleStep(20);
    bar.setPageStep(50);
    EXPECT_EQ(ss::notch_distance(&bar, 120), 50);  // 60, capped at the page step
    bar.setPageStep(500);
    EXPECT_EQ(ss::notch_distance(&bar, -240), 120);
    bar.setSingleStep(0);
    EXPECT_EQ(ss::notch_distance(&bar, 120), 1);
    EXPECT_EQ(ss::ease_out(-1), 0);
    EXPECT_EQ(ss::ease_out(2), 1);
    EXPECT_DOUBLE_EQ(ss::ease_out(0.5), 0.875);
}

}  // namespace
}  // namespace orvane::gui::controls

#include "wheel_scroll_test.moc"
