// Rounded and translucent windows with and without a compositing manager:
// shaped to their cards while nothing composites (no black corner, no
// shadow that would need alpha), given their soft edge back when a
// compositor starts, and shaped again when it stops.
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "gui/theme/surface_shape.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/panel.h"
#include "oslayer/fake/fake_os.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using namespace orvane::test::shells;
namespace shape = orvane::gui::theme::surface_shape;

namespace {

// A card 16 px round inside a 20 px clear margin, with a dark shadow,
// on a frameless translucent window: how the program's pills and panels
// are made.
struct RoundCard {
    QWidget window{nullptr, Qt::Tool | Qt::FramelessWindowHint};
    QFrame* card = nullptr;
    RoundCard() {
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(20, 20, 20, 20);
        card = new QFrame(&window);
        card->setObjectName(QStringLiteral("card"));
        card->setStyleSheet(QStringLiteral("QFrame#card { background: #20242c; border-radius: 16px; }"));
        auto* shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(24);
        shadow->setColor(QColor(0, 0, 0, 200));
        card->setGraphicsEffect(shadow);
        l->addWidget(card);
        window.resize(240, 140);
    }
};

struct Guarded {
    os::fake::ScopedFakePlatform fp;
    shape::SurfaceShapeGuard* guard = nullptr;
    explicit Guarded(bool composited) {
        fp.fake.compositing.set_active(composited);
        shape::uninstall();
        guard = shape::install();
    }
    ~Guarded() { shape::uninstall(); }
    void compositor(bool on) {
        fp.fake.compositing.set_active(on);
        guard->recheck();
    }
};

}  // namespace

TEST(SurfaceShape, ShapedToTheCardOnlyWithoutACompositor) {
    Guarded g(false);
    ASSERT_TRUE(g.guard);
    EXPECT_FALSE(g.guard->composited());
    RoundCard r;
    r.window.show();
    ASSERT_TRUE(shape::shaped(&r.window));
    const QRegion mask = r.window.mask();
    // The window's corners and the shadow's margin are outside; so is the
    // card's own rounded corner; its middle and straight edges are in.
    for (const QPoint p : {QPoint(0, 0), QPoint(239, 139), QPoint(10, 70), QPoint(120, 8), QPoint(21, 21),
                           QPoint(218, 118)})
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(120, 70), QPoint(20, 70), QPoint(120, 20), QPoint(219, 70), QPoint(30, 30)})
        EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();

    // A compositor starts: the shape comes off, the shadow shows again.
    g.compositor(true);
    EXPECT_TRUE(g.guard->composited());
    EXPECT_FALSE(shape::shaped(&r.window));
    EXPECT_TRUE(r.window.mask().isEmpty());
    // ... and stops: the shape is back.
    g.compositor(false);
    EXPECT_TRUE(shape::shaped(&r.window));
    EXPECT_EQ(r.window.mask(), mask);
    // A new size is a new outline.
    r.window.resize(300, 160);
    run_until([&] { return r.window.mask().contains(QPoint(270, 80)); }, 2000);
    EXPECT_TRUE(r.window.mask().contains(QPoint(270, 80)));
    EXPECT_FALSE(r.window.mask().contains(QPoint(290, 80)));
}

TEST(SurfaceShape, LeavesOpaqueWindowsOwnShapesAndCompositedDesktopsAlone) {
    {
        Guarded g(true);
        RoundCard r;
        r.window.show();
        EXPECT_FALSE(shape::shaped(&r.window));
        EXPECT_TRUE(r.window.mask().isEmpty());
    }
    Guarded g(false);
    QWidget opaque(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    opaque.resize(100, 60);
    opaque.show();
    EXPECT_TRUE(opaque.mask().isEmpty());
    // A round bubble that shaped itself keeps its circle.
    QWidget round(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    round.setAttribute(Qt::WA_TranslucentBackground);
    round.resize(60, 60);
    const QRegion circle(round.rect(), QRegion::Ellipse);
    round.setMask(circle);
    round.show();
    EXPECT_EQ(round.mask(), circle);
    g.compositor(true);
    EXPECT_EQ(round.mask(), circle);
    // A window that paints nothing opaque yet is not hidden by an empty shape.
    QWidget empty(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    empty.setAttribute(Qt::WA_TranslucentBackground);
    empty.resize(80, 40);
    g.compositor(false);
    empty.show();
    EXPECT_TRUE(empty.mask().isEmpty());
}

TEST(SurfaceShape, AFadeHalfWayInStillShapesTheWholeCard) {
    Guarded g(false);
    RoundCard r;
    auto* fade = new QGraphicsOpacityEffect(&r.window);
    fade->setOpacity(0.0);
    r.window.setGraphicsEffect(fade);
    r.window.show();
    ASSERT_TRUE(shape::shaped(&r.window));
    EXPECT_TRUE(r.window.mask().contains(QPoint(120, 70)));
    // The effects were put back as they were.
    EXPECT_TRUE(fade->isEnabled());
    EXPECT_TRUE(r.card->graphicsEffect()->isEnabled());
}

// The toolkit's own rounded surfaces, each shown on a desktop without a
// compositor: every one is shaped, its window corner outside the shape and
// its middle inside.
TEST(SurfaceShape, EveryToolkitSurfaceIsShapedWithoutACompositor) {
    Guarded g(false);
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
    };
    QWidget host;
    host.resize(600, 400);
    host.show();
    const std::vector<Case> cases{
        {"modal",
         [&] {
             auto* m = new gui::controls::ZuveveModal(&host, QStringLiteral("Quit Orvane?"),
                                                      QStringLiteral("Monitoring stops until you start it again."));
             m->show();
             return m;
         }},
        {"capsule",
         [] {
             auto* c = new gui::surfaces::DesktopCapsule(QStringLiteral("Time for a short break"),
                                                         QStringLiteral("#18C8C8"), QStringLiteral("Start"),
                                                         QString(), 0);
             c->show();
             return c;
         }},
        {"floating message",
         [] { return gui::surfaces::show_floating_message(QStringLiteral("Saved to your notes")); }},
        {"panel",
         [] {
             auto* p = new gui::surfaces::PanelDialog(QStringLiteral("Search"));
             p->resize(360, 240);
             p->show();
             return p;
         }},
    };
    for (const Case& c : cases) {
        QPointer<QWidget> w = c.make();
        ASSERT_TRUE(w) << c.name;
        run_for(50);
        ASSERT_TRUE(w) << c.name;
        EXPECT_TRUE(shape::shaped(w)) << c.name;
        EXPECT_FALSE(w->mask().contains(QPoint(0, 0))) << c.name;
        EXPECT_TRUE(w->mask().contains(w->rect().center())) << c.name;
        if (w) w->deleteLater();
        flush();
    }
}
