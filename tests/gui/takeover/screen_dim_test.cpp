// The takeover on fake screens with a fake system opinion: the axis rule,
// the log line, the safety net, reseating, and the dims.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/log.h"
#include "gui/nudges/takeover/screen_dim.h"
#include "oslayer/fake/fake_os.h"
#include "takeover/fake_screens.h"

using namespace orvane;
using namespace orvane::gui::takeover;
namespace fit = orvane::gui::overlay_fit;

namespace {

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// A takeover window holding one card, as a surface builds it.
struct Surface {
    explicit Surface(QString name = QStringLiteral("test card")) {
        window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        takeover = new Takeover(window, {}, std::move(name));
        outer = new QVBoxLayout(window);
        card = new QWidget;
        card->setFixedSize(660, 320);
        outer->addStretch();
        outer->addWidget(card, 0, Qt::AlignHCenter);
        outer->addStretch();
    }
    ~Surface() { delete window.data(); }
    void show() {
        window->show();
        outer->activate();
        takeover->shown();
    }
    QPointer<QWidget> window;
    Takeover* takeover = nullptr;
    QVBoxLayout* outer = nullptr;
    QWidget* card = nullptr;
};

class TakeoverTest : public ::testing::Test {
protected:
    os::fake::ScopedFakePlatform os;
    test::FakeScreens screens;
};

}  // namespace

TEST(AxisRule, ACardInsideOrCoveringTheAreaIsPlaced) {
    struct Case {
        double c0, c1, a0, a1;
        bool placed;
    };
    const Case cases[] = {
        {630, 1290, 0, 1920, true},     // centred
        {-2, 658, 0, 1920, true},       // within the slack
        {-3, 657, 0, 1920, false},      // past it
        {1900, 2560, 0, 1920, false},   // hanging off the right
        {-10, 650, 0, 640, true},       // 660 on 640, edge to edge
        {10, 670, 0, 640, false},       // 660 on 640, one edge uncovered
        {-1, 641, 0, 640, true},        // a fractional screen read back a pixel wider
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::axis_placed(c.c0, c.c1, c.a0, c.a1, SLACK), c.placed) << c.c0 << ".." << c.c1;
}

TEST(Describe, OneLineOfSizesAndIndexes) {
    PlacementFacts f;
    f.card = {660, 420};
    f.at = {630, -12};
    f.window = {1920, 1080};
    f.screen = 0;
    f.screens = 2;
    f.area = {1920, 1080};
    f.scale = 1.5;
    EXPECT_EQ(describe(f), "card 660x420 at +630,-12, window 1920x1080, screen 1 of 2 (1920x1080), scale 1.50, native unknown");
    f.why = "card too small";
    f.native = "ok";
    EXPECT_EQ(describe(f), "card 660x420 at +630,-12, window 1920x1080, screen 1 of 2 (1920x1080), scale 1.50, native ok, "
                           "card too small");
    EXPECT_EQ(describe(f.to_json()), describe(f));
    EXPECT_EQ(describe(json::array()), "no details");
    json broken = f.to_json();
    broken["card"] = "big";
    EXPECT_EQ(describe(broken), "no details");
}

TEST_F(TakeoverTest, SettlesThenPollsWhenTheCardIsPlaced) {
    Surface s;
    s.takeover->watch(s.card, s.outer, [](const PlacementFacts&) { FAIL() << "not lost"; });
    EXPECT_EQ(s.window->geometry(), QRect(0, 0, 1920, 1080)) << "seated on the screen under the cursor";
    s.show();
    ASSERT_TRUE(s.takeover->timer()->isActive());
    EXPECT_EQ(s.takeover->timer()->interval(), SETTLE_MS);
    EXPECT_EQ(s.takeover->check_now(), "ok");
    EXPECT_EQ(s.takeover->outcome(), "ok");
    EXPECT_EQ(s.takeover->timer()->interval(), POLL_MS);
    EXPECT_EQ(s.takeover->last_facts().screen, 0);
    EXPECT_EQ(s.takeover->last_facts().native, "unknown");
    // The light poll finds nothing moved.
    s.takeover->tick();
    EXPECT_EQ(s.takeover->outcome(), "ok");
    EXPECT_EQ(s.takeover->timer()->interval(), POLL_MS);
    // A settle time given at show wins.
    s.takeover->hidden();
    s.takeover->shown(150);
    EXPECT_EQ(s.takeover->timer()->interval(), 150);
}

TEST_F(TakeoverTest, ACardTooSmallIsReplacedOnceThenRecoveredOrLost) {
    for (const bool recovers : {true, false}) {
        Surface s;
        int lost = 0, replaced = 0;
        Takeover::Watch w;
        w.replace = [&] {
            ++replaced;
            if (recovers) s.card->setFixedSize(660, 320);
        };
        s.takeover->watch(s.card, s.outer, [&](const PlacementFacts& f) {
            ++lost;
            EXPECT_EQ(f.why, "card too small");
        }, w);
        s.card->setFixedSize(150, 320);
        s.show();
        EXPECT_EQ(s.takeover->check_now(), "replacing");
        EXPECT_EQ(s.takeover->stage(), 1);
        EXPECT_EQ(s.takeover->timer()->interval(), RECHECK_MS);
        EXPECT_EQ(replaced, 1);
        const QString second = s.takeover->check_now();
        if (recovers) {
            EXPECT_EQ(second, "replaced");
            EXPECT_EQ(s.takeover->outcome(), "replaced");
            EXPECT_EQ(lost, 0);
        } else {
            EXPECT_EQ(second, "lost");
            EXPECT_FALSE(s.takeover->timer()->isActive()) << "nothing more is looked at";
            EXPECT_EQ(lost, 1);
            QTest::qWait(250);
            EXPECT_EQ(lost, 1);
        }
    }
}

TEST_F(TakeoverTest, TheSystemOpinionCountsAndAFailingCheckCountsAsPlaced) {
    Surface s;
    int lost = 0;
    s.takeover->watch(s.card, s.outer, [&](const PlacementFacts&) { ++lost; });
    s.show();
    os.fake.window_placement.answer = os::PlacementOpinion::Ok;
    EXPECT_EQ(s.takeover->check_now(), "ok");
    EXPECT_EQ(s.takeover->last_facts().native, "ok");
    ASSERT_FALSE(os.fake.window_placement.calls.empty());
    EXPECT_EQ(os.fake.window_placement.calls.back().card.width, 660);
    EXPECT_EQ(os.fake.window_placement.calls.back().toolkit_platform, "offscreen");

    os.fake.window_placement.answer = os::PlacementOpinion::OffScreen;
    const auto [ok, facts] = s.takeover->check();
    EXPECT_FALSE(ok);
    EXPECT_EQ(facts.native, "off screen");
    EXPECT_EQ(facts.why, "Windows places the card off its monitor");

    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& m) { lines.push_back(m); });
    os.fake.window_placement.fail = true;
    EXPECT_EQ(s.takeover->check_now(), "ok");
    log::remove_sink(sink);
    EXPECT_EQ(s.takeover->last_facts().why.rfind("check failed (", 0), 0u) << s.takeover->last_facts().why;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "screen dim: placement check could not run (std::runtime_error)"),
              lines.end());
    EXPECT_EQ(lost, 0);
}

TEST_F(TakeoverTest, FollowsAMovedWindowFourTimesAtMost) {
    Surface s;
    int reseated = 0;
    Takeover::Watch w;
    w.reseated = [&] { ++reseated; };
    s.takeover->watch(s.card, s.outer, [](const PlacementFacts&) {}, w);
    s.show();
    ASSERT_EQ(s.takeover->check_now(), "ok");
    for (int i = 1; i <= MAX_RESEATS; ++i) {
        s.window->setGeometry(40, 40, 1500, 900);  // Win+Shift+Arrow, a resolution change ...
        s.takeover->tick();                        // the light poll
        EXPECT_EQ(s.window->geometry(), QRect(0, 0, 1920, 1080)) << "reseat " << i;
        EXPECT_EQ(s.takeover->timer()->interval(), RECHECK_MS) << "a full look follows";
        EXPECT_EQ(s.takeover->check_now(), "ok");
    }
    EXPECT_EQ(reseated, MAX_RESEATS);
    s.window->setGeometry(40, 40, 1500, 900);
    s.takeover->tick();
    EXPECT_EQ(s.window->geometry(), QRect(40, 40, 1500, 900)) << "no longer moved after four reseats";
    EXPECT_EQ(s.takeover->reseats(), MAX_RESEATS);
}

TEST_F(TakeoverTest, DimsCoverTheOtherScreensButNotAMirror) {
    {
        screens.list = {screens.left};
        Surface s;
        s.show();
        EXPECT_EQ(s.takeover->windows().size(), 1u) << "one monitor: no dims";
    }
    screens.list = {screens.left, screens.right, screens.mirror};
    Surface s;
    s.takeover->watch(s.card, s.outer, [](const PlacementFacts&) {});
    s.show();
    const auto windows = s.takeover->windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], s.window.data());
    auto* dim = qobject_cast<DimWindow*>(windows[1]);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->dim_screen(), screens.right);
    EXPECT_EQ(dim->geometry(), screens.right->geometry());
    EXPECT_TRUE(dim->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dim->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    s.takeover->set_opacity(0.4);
    EXPECT_DOUBLE_EQ(dim->windowOpacity(), 0.4);
    s.takeover->hide_from_capture();
    ASSERT_FALSE(os.fake.capture_protection.calls.empty());
    EXPECT_EQ(os.fake.capture_protection.calls.back().first, static_cast<std::uint64_t>(dim->winId()));

    // The right screen goes away: its dim goes with it at the next look.
    screens.list = {screens.left};
    s.takeover->check_now();
    EXPECT_EQ(s.takeover->windows().size(), 1u);
}

TEST_F(TakeoverTest, ADimHandsClicksAndKeysToTheCard) {
    struct KeyCounter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++keys;
            return false;
        }
    } counter;
    Surface s;
    s.window->installEventFilter(&counter);
    s.show();
    ASSERT_EQ(s.takeover->windows().size(), 2u);
    QWidget* dim = s.takeover->windows()[1];
    QWidget other;
    other.show();
    other.activateWindow();
    QTest::mouseClick(dim, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeWindow(), s.window.data());
    QTest::keyClick(dim, Qt::Key_5);
    EXPECT_EQ(counter.keys, 1);
    QTest::mouseDClick(dim, Qt::LeftButton);
    EXPECT_EQ(s.takeover->windows().size(), 2u) << "a double click does nothing";
}

TEST_F(TakeoverTest, DimsCloseSoonAfterTheOwnerHides) {
    Surface s;
    s.show();
    ASSERT_EQ(s.takeover->windows().size(), 2u);
    QPointer<QWidget> dim = s.takeover->windows()[1];
    s.window->hide();  // by any path, without telling the takeover
    EXPECT_TRUE(wait_until([&] { return s.takeover->windows().size() == 1u; }, WATCH_MS + 5000));
    EXPECT_TRUE(wait_until([&] { return dim.isNull(); }, 5000));
}

TEST_F(TakeoverTest, APretendSurfaceHasNoDimsAndNoChecks) {
    fit::force_height(600);
    Surface s;
    EXPECT_TRUE(s.takeover->pretend());
    EXPECT_EQ(s.takeover->budget(), (fit::Budget{600, 552, true}));
    fit::force_height(0);  // the preview clears it right after building
    EXPECT_FALSE(s.takeover->rect().has_value());
    s.takeover->watch(s.card, s.outer, [](const PlacementFacts&) { FAIL() << "no checks"; });
    s.window->setGeometry(100, 100, 900, 600);
    s.show();
    EXPECT_EQ(s.takeover->windows().size(), 1u);
    EXPECT_FALSE(s.takeover->timer()->isActive());
    const auto [ok, facts] = s.takeover->check();
    EXPECT_TRUE(ok);
    EXPECT_EQ(facts.area, QSize(900, 600)) << "the window itself is the area";
    EXPECT_EQ(facts.screen, -1);
}
