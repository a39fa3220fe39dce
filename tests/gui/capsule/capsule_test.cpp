// The desktop capsule and the screen choice, on an offscreen display of
// three screens side by side (left 1920x1080, middle 1920x1080 and right
// 1280x1024).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <set>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/circle_button.h"
#include "gui/toolkit/surfaces/float_bottom.h"
#include "oslayer/fake/fake_os.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/motion.h"
#include "fakes/test_util.h"

using namespace orvane;
using namespace orvane::gui::surfaces;
namespace motion = orvane::gui::theme::motion;

namespace {

void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QScreen* screen_named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

class CapsuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the three-screen offscreen configuration is missing";
        motion::set_reduce_motion(true);
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        configure(config.get());
        QCursor::setPos(QPoint(100, 100));
    }
    void TearDown() override {
        for (DesktopCapsule* c : capsule_stack()) c->dismiss();
        flush();
        configure(nullptr);
        motion::set_reduce_motion(false);
    }

    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
};

}  // namespace

TEST_F(CapsuleTest, FiveCapsulesLeaveFourWithTheFirstLeaving) {
    std::vector<QPointer<DesktopCapsule>> shown;
    int first_closed = 0;
    for (int i = 0; i < 5; ++i) {
        shown.emplace_back(show_capsule(QString("Capsule %1").arg(i)));
        ASSERT_TRUE(shown.back());
        if (i == 0) QObject::connect(shown[0], &DesktopCapsule::closed, [&] { ++first_closed; });
    }
    flush();
    EXPECT_TRUE(shown[0].isNull());
    EXPECT_EQ(first_closed, 1);
    const auto stack = capsule_stack();
    ASSERT_EQ(stack.size(), 4u);
    const QRect area = QGuiApplication::screens()[0]->availableGeometry();
    int y = area.top() + 18;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        EXPECT_EQ(stack[i], shown[i + 1].data());
        EXPECT_EQ(stack[i]->pos(), QPoint(area.x() + area.width() / 2 - 440 / 2, y)) << i;
        y += stack[i]->height() + 10;
    }
}

TEST_F(CapsuleTest, DurationsWidthsAndGrowingText) {
    CapsuleOptions stay;
    stay.duration_ms = 0;
    DesktopCapsule* a = show_capsule("Stays", stay);
    EXPECT_FALSE(a->hide_timer()->isActive());
    stay.duration_ms = -5;
    DesktopCapsule* b = show_capsule("Stays too", stay);
    EXPECT_EQ(b->duration_ms(), 0);
    EXPECT_FALSE(b->hide_timer()->isActive());
    DesktopCapsule* c = show_capsule("Default");
    EXPECT_EQ(c->hide_timer()->interval(), 6500);
    EXPECT_EQ(c->width(), 440);

    CapsuleOptions secondary_only;
    secondary_only.secondary_label = "Not now";
    DesktopCapsule* d = show_capsule("One button", secondary_only);
    EXPECT_EQ(d->width(), 480);
    EXPECT_EQ(d->action_button(), nullptr);
    ASSERT_NE(d->secondary_button(), nullptr);
    EXPECT_GT(d->secondary_button()->geometry().left(), d->width() / 2);

    CapsuleOptions two;
    two.action_label = "Open";
    two.secondary_label = "Later";
    DesktopCapsule* shortone = show_capsule("Short", two);
    const QString long_text = QString("A reminder with rather a lot to say. ").repeated(5).left(156);
    ASSERT_EQ(long_text.size(), 156);
    DesktopCapsule* longone = show_capsule(long_text, two);
    EXPECT_GT(longone->height(), shortone->height() + longone->text_label()->fontMetrics().height());
    // The whole text and the button row sit inside the pill.
    EXPECT_LE(longone->action_button()->mapTo(longone, QPoint(0, longone->action_button()->height())).y(),
              longone->height());
    EXPECT_GE(longone->text_label()->height(), longone->text_label()->heightForWidth(longone->text_label()->width()));
}

TEST_F(CapsuleTest, ActionComesBeforeClosedAndClosedComesOnce) {
    std::vector<std::string> events;
    CapsuleOptions o;
    o.action_label = "Snooze";
    o.on_action = [&] { events.push_back("on_action"); };
    QPointer<DesktopCapsule> c = show_capsule("Stand up", o);
    QObject::connect(c, &DesktopCapsule::action, [&] { events.push_back("action"); });
    QObject::connect(c, &DesktopCapsule::closed, [&] { events.push_back("closed"); });
    c->action_button()->click();
    c->dismiss();
    flush();
    EXPECT_EQ(events, (std::vector<std::string>{"on_action", "action", "closed"}));
    EXPECT_TRUE(c.isNull());

    // With motion: a late press during the exit fires nothing again, and
    // closed still comes once, 210 ms later.
    motion::set_reduce_motion(false);
    int actions = 0, closes = 0;
    QPointer<DesktopCapsule> m = show_capsule("Stand up", o);
    QObject::connect(m, &DesktopCapsule::action, [&] { ++actions; });
    QObject::connect(m, &DesktopCapsule::closed, [&] { ++closes; });
    m->action_button()->click();
    m->action_button()->click();
    m->close_button()->click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(closes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 2000);
    flush();
    EXPECT_TRUE(m.isNull());
    EXPECT_EQ(closes, 1);

    // Closed by the system: closed once too.
    motion::set_reduce_motion(true);
    int sys_closes = 0;
    QPointer<DesktopCapsule> s = show_capsule("Closed by the system");
    QObject::connect(s, &DesktopCapsule::closed, [&] { ++sys_closes; });
    s->close();
    flush();
    EXPECT_EQ(sys_closes, 1);
    EXPECT_TRUE(s.isNull());
}

TEST_F(CapsuleTest, CopiesOnEveryMonitorActAsOne) {
    config->set({"settings", "notifications_on_all_monitors"}, true);
    CapsuleOptions o;
    o.action_label = "Open";
    int actions = 0;
    o.on_action = [&] { ++actions; };

    // The action on a copy: fired once, all three leave.
    QPointer<DesktopCapsule> lead = show_capsule("Everywhere", o);
    ASSERT_TRUE(lead);
    auto copies = lead->copies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<QPointer<DesktopCapsule>> all{lead, copies[0], copies[1]};
    EXPECT_EQ(lead->screen()->name(), "left");
    std::set<QString> screens;
    for (auto& c : all) screens.insert(screen_for(static_cast<const QWidget*>(c.data()))->name());
    EXPECT_EQ(screens, (std::set<QString>{"left", "middle", "right"}));
    EXPECT_EQ(copies[1]->pos().y(), 18);
    EXPECT_EQ(copies[1]->duration_ms(), 0);
    copies[1]->action_button()->click();
    copies[0]->action_button()->click();
    flush();
    EXPECT_EQ(actions, 1);
    for (auto& c : all) EXPECT_TRUE(c.isNull());

    // The close button of any copy closes all three.
    lead = show_capsule("Everywhere", o);
    copies = lead->copies();
    all = {lead, copies[0], copies[1]};
    copies[0]->close_button()->click();
    flush();
    for (auto& c : all) EXPECT_TRUE(c.isNull());
    EXPECT_EQ(actions, 1);

    // The lead's timer ends all three.
    o.duration_ms = 30;
    lead = show_capsule("Everywhere", o);
    copies = lead->copies();
    all = {lead, copies[0], copies[1]};
    QTRY_VERIFY_WITH_TIMEOUT(lead.isNull(), 2000);
    flush();
    for (auto& c : all) EXPECT_TRUE(c.isNull());

    // Off: one capsule only; forced on by the every-monitor twin.
    config->set({"settings", "notifications_on_all_monitors"}, "false");
    EXPECT_TRUE(show_capsule("Here only")->copies().empty());
    EXPECT_EQ(show_capsule_on_every_monitor("Preview")->copies().size(), 2u);
}

TEST(CapsuleSetting, ReadAsText) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    const std::pair<json, bool> cases[] = {{"false", false}, {" Yes ", true}, {"1", true},  {"ON", true},
                                           {"nope", false},  {true, true},    {0, false},   {1, true},
                                           {"", false},      {nullptr, false}};
    for (const auto& [value, want] : cases) {
        config.set({"settings", "notifications_on_all_monitors"}, value);
        EXPECT_EQ(every_monitor_enabled(&config), want) << value.dump();
    }
    EXPECT_FALSE(every_monitor_enabled(nullptr));
}

TEST(CapsuleCopies, EachDistinctAreaOnceNeverHome) {
    const QRect home(0, 0, 1920, 1040), same(0, 0, 1920, 1040), mirrored(1920, 0, 1920, 1040), other(3840, 0, 1280, 1024);
    EXPECT_EQ(copy_areas(home, {home, mirrored, mirrored}), (std::vector<QRect>{mirrored}));
    EXPECT_TRUE(copy_areas(home, {home, same}).empty());
    EXPECT_EQ(copy_areas(home, {other, home, mirrored}), (std::vector<QRect>{other, mirrored}));
}

TEST_F(CapsuleTest, TheStackStaysOnItsMonitorWhateverTheMouseDoes) {
    QCursor::setPos(QPoint(2500, 300));  // the middle screen
    DesktopCapsule* first = show_capsule("First");
    EXPECT_EQ(screen_for(static_cast<const QWidget*>(first))->name(), "middle");
    QCursor::setPos(QPoint(100, 100));  // the mouse moves to the left screen
    DesktopCapsule* second = show_capsule("Second");
    EXPECT_EQ(screen_for(static_cast<const QWidget*>(second))->name(), "middle");
    EXPECT_EQ(second->pos().y(), first->pos().y() + first->height() + 10);
    first->dismiss();
    flush();
    EXPECT_EQ(screen_for(static_cast<const QWidget*>(second))->name(), "middle");
    EXPECT_EQ(second->pos().y(), 18);
    second->dismiss();
    flush();
    DesktopCapsule* third = show_capsule("Third");  // the stack was empty: under the mouse
    EXPECT_EQ(screen_for(static_cast<const QWidget*>(third))->name(), "left");
}

TEST_F(CapsuleTest, ScreenForAnchorThenMouseThenPrimary) {
    QWidget w;
    w.setGeometry(4000, 100, 300, 200);
    w.show();
    EXPECT_EQ(screen_for(&w)->name(), "right");
    QWidget unshown;
    unshown.setGeometry(2000, 100, 300, 200);
    EXPECT_EQ(screen_for(&unshown)->name(), "middle");
    QCursor::setPos(QPoint(2100, 500));
    EXPECT_EQ(screen_for(static_cast<const QWidget*>(nullptr))->name(), "middle");
    EXPECT_EQ(screen_for()->name(), "middle");
    EXPECT_EQ(screen_for(QPoint(4000, 10))->name(), "right");
    EXPECT_EQ(screen_for(std::pair{3900.9, 10.2})->name(), "right");
    EXPECT_EQ(screen_for(QPoint(-5000, -5000))->name(), "middle");  // nothing there: the mouse
    QCursor::setPos(QPoint(-5000, -5000));
    EXPECT_EQ(screen_for()->name(), QGuiApplication::primaryScreen()->name());
    EXPECT_EQ(screen_geometry(&w), screen_named("right")->availableGeometry());
    EXPECT_EQ(monitor_count(), 3);
}

TEST_F(CapsuleTest, CapsulesNeverTakeFocus) {
    QWidget window;
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    CapsuleOptions o;
    o.action_label = "Open";
    o.secondary_label = "Later";
    DesktopCapsule* c = show_capsule("Quiet", o);
    EXPECT_TRUE(c->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(c->windowFlags() & Qt::Tool);
    EXPECT_TRUE(c->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
    for (QPushButton* b : c->findChildren<QPushButton*>()) EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    // (The offscreen platform activates every window it shows, so the
    // window system's side is left to the attribute above.)
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || !c->isAncestorOf(focus));
    EXPECT_EQ(c->text_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(c->close_button()->toolTip(), "Dismiss");
    EXPECT_EQ(c->close_button()->accessibleName(), "Dismiss notification");
}

// The dictation module's small window goes to the screen under the mouse,
// centred, 22 px above the bottom of its available area, without chrome.
TEST_F(CapsuleTest, FloatBottomOnTheScreenUnderTheMouse) {
    os::fake::ScopedFakePlatform fp;
    for (const char* name : {"middle", "right"}) {
        QScreen* s = screen_named(name);
        ASSERT_TRUE(s);
        QCursor::setPos(s->geometry().center());
        auto w = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        auto* content = new QLabel(QStringLiteral("Copied to the clipboard"), w.get());
        content->setFixedSize(300, 44);
        fp.fake.window_material.calls.clear();
        float_bottom(w.get());
        EXPECT_TRUE(w->isVisible()) << name;
        const QRect area = s->availableGeometry();
        const QRect g = w->frameGeometry();
        EXPECT_EQ(g.center().x(), area.center().x()) << name;
        EXPECT_EQ(g.top() + g.height(), area.top() + area.height() - FLOAT_BOTTOM_GAP_PX) << name;
        const auto& calls = fp.fake.window_material.calls;
        const auto has = [&](int attribute, std::uint32_t value) {
            return std::any_of(calls.begin(), calls.end(),
                               [&](const auto& c) { return c.attribute == attribute && c.value == value; });
        };
        EXPECT_TRUE(has(os::kAttrBorderColor, os::kColorNone)) << name;
        EXPECT_TRUE(has(os::kAttrCornerPreference, 1u)) << name;
    }
    // Nothing to place it by (no window material either): still shown.
    fp.fake.window_material.windows = false;
    auto w = std::make_unique<QWidget>();
    float_bottom(w.get());
    EXPECT_TRUE(w->isVisible());
    float_bottom(nullptr);
}

TEST(CircleButton, NoFocusOneClickPerLeftPressAndItsPen) {
    CircleButton b(QStringLiteral("check"), Qt::black, Qt::white, Qt::darkGray, Qt::yellow);
    EXPECT_EQ(b.size(), QSize(24, 24));
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_DOUBLE_EQ(b.pen_width(), 0.085 * 24);
    CircleButton small(QStringLiteral("x"), Qt::black, Qt::white, Qt::darkGray, Qt::yellow, 16);
    EXPECT_DOUBLE_EQ(small.pen_width(), 1.8);
    int clicks = 0;
    QObject::connect(&b, &CircleButton::clicked, [&] { ++clicks; });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(&b, Qt::RightButton);
    QTest::mouseRelease(&b, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b.hasFocus());
}
