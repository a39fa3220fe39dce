// The corner card on real windows: a private Xvfb with openbox.  A small
// text field keeps the keyboard while the card shows (the X server's own
// answer, XGetInputFocus through xdotool), typing still reaches it, and
// the window manager is told the card takes no input.  Exits 77 (skipped)
// where Xvfb, openbox, xdotool or xprop is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <cstdio>

#include "core/clock.h"
#include "data/learning_store.h"
#include "fakes/private_home.h"
#include "fakes/test_util.h"
#include "fakes/x11_session.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/theme/motion.h"

using namespace orvane;

namespace {

bool corner_wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

std::string corner_x(const char* tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = test::x_tool(argv);
    return out ? *out : std::string();
}

unsigned long long corner_focus() {
    const std::string out = corner_x("xdotool", {"getwindowfocus"});
    return out.empty() ? 0 : std::stoull(out);
}

}  // namespace

TEST(CornerCardOnX11, NeverTakesTheKeyboardFromTheWindowInFront) {
    test::TempDir dir;
    LearningStore store(dir.file("learning.json"));
    const auto card = store.add("Quel temps fait-il ?", "What's the weather like?", "French");
    ASSERT_TRUE(card);

    QLineEdit editor;
    editor.setWindowTitle(QStringLiteral("typing here"));
    editor.resize(400, 40);
    editor.move(300, 400);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    const unsigned long long editor_id = editor.winId();
    ASSERT_TRUE(corner_wait_until([&] { return corner_focus() == editor_id; }, 5000));

    QPointer<gui::learning::LearningPopup> popup =
        new gui::learning::LearningPopup(&store, *card, gui::card_audio::clip_players(),
                                         QStringLiteral("bottom_right"));
    popup->show_in_corner();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::qWait(500);  // the window manager has placed it and would have moved focus by now
    EXPECT_EQ(corner_focus(), editor_id);

    popup->reveal();  // turning to the card changes nothing for the keyboard either
    QTest::qWait(200);
    EXPECT_EQ(corner_focus(), editor_id);
    corner_x("xdotool", {"type", "--delay", "20", "still mine"});
    EXPECT_TRUE(corner_wait_until([&] { return editor.text() == QStringLiteral("still mine"); }, 5000))
        << editor.text().toStdString();

    const std::string id = std::to_string(static_cast<unsigned long long>(popup->winId()));
    const std::string hints = corner_x("xprop", {"-id", id, "WM_HINTS"});
    EXPECT_NE(hints.find("Client accepts input or input focus: False"), std::string::npos) << hints;
    const std::string state = corner_x("xprop", {"-id", id, "_NET_WM_STATE"});
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;

    popup->dismiss();
    EXPECT_TRUE(corner_wait_until([&] { return popup.isNull(); }, 10000));
}

int main(int argc, char** argv) {
    test::PrivateHome home("corner-card");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"});
    if (!why.empty() || test::find_program("xdotool").empty() || test::find_program("xprop").empty()) {
        std::printf("corner card X11 tests skipped: %s\n", why.empty() ? "xdotool or xprop is missing" : why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    gui::theme::motion::set_reduce_motion(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
