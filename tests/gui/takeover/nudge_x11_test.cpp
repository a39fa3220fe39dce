// The nudge card on real windows: a private Xvfb with openbox.  One monitor:
// the card covers its screen, stays above another program's window, has the
// keyboard, comes back when moved off screen and falls back to a capsule
// when it stays too small.  With --two-monitors, one wide screen is split
// into two monitors (xrandr --setmonitor): the other monitor gets one dim
// that hands clicks and keys to the card.  Exits 77 (skipped) where Xvfb or
// openbox is missing, or where the toolkit does not see the two monitors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "fakes/private_home.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::gui::overlay;

namespace {

bool g_two = false;

bool nudge_wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

std::string xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = test::x_tool(argv);
    return out ? *out : std::string();
}

std::string id_of(QWidget* w) { return std::to_string(static_cast<unsigned long long>(w->winId())); }

// The client windows from the bottom of the stack to the top.
std::vector<unsigned long long> stacking() {
    const auto out = test::x_tool({test::find_program("xprop"), "-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<unsigned long long> ids;
    if (!out) return ids;
    std::string s = *out;
    const auto at = s.find('#');
    if (at == std::string::npos) return ids;
    std::stringstream in(s.substr(at + 1));
    std::string token;
    while (std::getline(in, token, ',')) ids.push_back(std::stoull(token, nullptr, 16));
    return ids;
}

struct Answers {
    std::vector<QString> kinds;
    void watch(OverlayWindow* card) {
        QObject::connect(card, &OverlayWindow::dismissed, [this](const QString& k) { kinds.push_back(k); });
    }
};

std::vector<QWidget*> visible_dims() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("screenDim") && w->isVisible()) out.push_back(w);
    return out;
}

class NudgeX11 : public ::testing::Test {
protected:
    void SetUp() override {
        gui::theme::motion::set_reduce_motion(true);
        xdotool({"mousemove", "200", "200"});
        QTest::qWait(100);
    }
    void TearDown() override {
        for (auto& c : cards)
            if (c) delete c.data();
        QTest::qWait(50);
    }
    OverlayWindow* show_card(const QString& message) {
        auto* card = new OverlayWindow(ui, {.message = message, .reason = json{{"v", 2}, {"kind", "distraction"}}});
        cards.emplace_back(card);
        answers.watch(card);
        card->show();
        card->raise();
        card->activateWindow();
        return card;
    }
    // The cards' ports: the capsules they ask for.
    orvane::test::FakeUiPorts ui;
    std::vector<QPointer<OverlayWindow>> cards;
    Answers answers;
};

}  // namespace

TEST_F(NudgeX11, CoversItsScreenStaysAboveAnotherWindowAndHasTheKeyboard) {
    if (g_two) GTEST_SKIP() << "one-monitor run only";
    auto other = test::Child::spawn({test::find_program("xmessage"), "-name", "otherprogram", "another program"}, false);
    ASSERT_TRUE(other);
    std::string other_id;
    ASSERT_TRUE(nudge_wait_until([&] {
        other_id = xdotool({"search", "--sync", "--limit", "1", "--classname", "otherprogram"});
        return !other_id.empty();
    }, 8000));
    other_id = other_id.substr(0, other_id.find('\n'));

    OverlayWindow* card = show_card("Is this the report?");
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(nudge_wait_until([&] { return card->isVisible() && card->geometry() == screen->geometry(); }, 5000))
        << "the card covers its screen";
    ASSERT_TRUE(nudge_wait_until([&] { return xdotool({"getwindowfocus"}).find(id_of(card)) == 0; }, 5000))
        << "the card has the keyboard";

    xdotool({"windowactivate", other_id});
    QTest::qWait(400);
    const auto stack = stacking();
    const auto pos = [&](unsigned long long id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
    const unsigned long long card_id = card->winId();
    ASSERT_NE(pos(card_id), static_cast<long>(stack.size()));
    EXPECT_GT(pos(card_id), pos(std::stoull(other_id))) << "the card stays above the other program";

    xdotool({"windowactivate", id_of(card)});
    ASSERT_TRUE(nudge_wait_until([&] { return xdotool({"getwindowfocus"}).find(id_of(card)) == 0; }, 5000));
    xdotool({"key", "Return"});
    ASSERT_TRUE(nudge_wait_until([&] { return !answers.kinds.empty(); }, 5000));
    EXPECT_EQ(answers.kinds, std::vector<QString>{"stop"});
}

TEST_F(NudgeX11, MovedOffScreenItIsPutBack) {
    if (g_two) GTEST_SKIP() << "one-monitor run only";
    OverlayWindow* card = show_card("Still there?");
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(nudge_wait_until([&] { return card->takeover()->outcome() == "ok"; }, 5000));
    xdotool({"windowmove", id_of(card), "2600", "900"});
    ASSERT_TRUE(nudge_wait_until([&] { return card->geometry().topLeft() != QPoint(0, 0); }, 10000)) << "the move happened";
    EXPECT_TRUE(nudge_wait_until([&] { return card->geometry() == screen->geometry(); }, 6000)) << "re-placed on its screen";
    EXPECT_TRUE(nudge_wait_until([&] { return card->takeover()->outcome() == "ok"; }, 4000));
    EXPECT_GE(card->takeover()->reseats(), 1);
    EXPECT_TRUE(answers.kinds.empty());
}

TEST_F(NudgeX11, ACardThatStaysTooSmallFallsBackToACapsule) {
    OverlayWindow* card = show_card("Your 3 pm call starts in five minutes.");
    ASSERT_TRUE(nudge_wait_until([&] { return card->isVisible(); }, 5000));
    if (g_two) {
        ASSERT_TRUE(nudge_wait_until([&] { return visible_dims().size() == 1u; }, 10000));
    }
    card->card()->setFixedSize(150, 50);  // nothing a person could read or press
    ASSERT_TRUE(nudge_wait_until([&] { return !answers.kinds.empty(); }, 6000));
    EXPECT_EQ(answers.kinds, std::vector<QString>{"fallback"});
    EXPECT_TRUE(nudge_wait_until([&] { return visible_dims().empty(); }, 10000)) << "no dim left behind";
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, "Your 3 pm call starts in five minutes.");
    EXPECT_EQ(ui.capsules[0].second.duration_ms, FALLBACK_CAPSULE_MS);
}

TEST_F(NudgeX11, TheOtherMonitorGetsOneDimThatLeadsBackToTheCard) {
    if (!g_two) GTEST_SKIP() << "two-monitor run only";
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    OverlayWindow* card = show_card("Back to the report?");
    ASSERT_TRUE(nudge_wait_until([&] { return card->isVisible() && visible_dims().size() == 1u; }, 5000));
    QWidget* dim = visible_dims()[0];
    EXPECT_EQ(card->geometry(), screens[0]->geometry());
    EXPECT_EQ(dim->geometry(), screens[1]->geometry());
    EXPECT_EQ(card->takeover_windows().size(), 2u);

    // Another window takes the keyboard; a click on the dim brings the card
    // back to the front with it.
    QWidget other;
    other.setGeometry(100, 100, 300, 200);
    other.show();
    other.raise();
    // Asked again until it has the keyboard: on a loaded machine the window
    // is not mapped yet at the first ask, or the card's own late claim of
    // the foreground takes it back.
    QElapsedTimer asked;
    ASSERT_TRUE(nudge_wait_until(
        [&] {
            if (QApplication::activeWindow() == &other) return true;
            if (!asked.isValid() || asked.elapsed() > 500) {
                other.activateWindow();
                xdotool({"windowactivate", id_of(&other)});
                asked.start();
            }
            return false;
        },
        15000));
    xdotool({"mousemove", std::to_string(screens[1]->geometry().center().x()),
             std::to_string(screens[1]->geometry().center().y()), "click", "1"});
    EXPECT_TRUE(nudge_wait_until([&] { return QApplication::activeWindow() == card; }, 5000));

    // A key that lands on the dim reaches the card.
    xdotool({"key", "--window", id_of(dim), "Escape"});
    EXPECT_TRUE(nudge_wait_until([&] { return answers.kinds == std::vector<QString>{"stop"}; }, 5000));
    EXPECT_TRUE(nudge_wait_until([&] { return visible_dims().empty(); }, 10000));
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--two-monitors") == 0) g_two = true;
    test::PrivateHome home("nudge");
    if (!home.valid()) return 2;

    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = g_two ? "3840x1080x24" : "1920x1080x24"});
    if (!why.empty() || test::find_program("xdotool").empty() || test::find_program("xmessage").empty()) {
        std::printf("nudge card X11 tests skipped: %s\n", why.empty() ? "xdotool or xmessage is missing" : why.c_str());
        return 77;
    }
    if (g_two) {
        const std::string xrandr = test::find_program("xrandr");
        if (!xrandr.empty()) {
            // The left half takes Xvfb's one output ("screen"), which drops
            // the monitor that covered the whole screen.
            test::x_tool({xrandr, "--setmonitor", "orvane-left", "1920/508x1080/286+0+0", "screen"});
            test::x_tool({xrandr, "--setmonitor", "orvane-right", "1920/508x1080/286+1920+0", "none"});
        }
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    // openbox makes the server publish the new monitors; the toolkit reads them as it starts.
    if (g_two && QGuiApplication::screens().size() != 2) {
        std::printf("two-monitor tests skipped: the toolkit sees %d screen(s) after xrandr --setmonitor\n",
                    static_cast<int>(QGuiApplication::screens().size()));
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
