// The auto-complete pill on real windows: a private Xvfb with openbox.  A
// small program's focused line edit keeps the keyboard while the pill shows
// and typing still reaches it; the window manager keeps the pill above and
// is told it takes no input; it sits centred, 18 px below the work area's
// top.  Exits 77 (skipped) where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "fakes/private_home.h"
#include "fakes/x11_session.h"
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/theme/motion.h"

using namespace orvane;
namespace ac = orvane::gui::autocomplete_confirm;

namespace {

bool pill_wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

std::string pill_x(const char* tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = test::x_tool(argv);
    return out ? *out : std::string();
}

unsigned long long pill_focus() {
    const std::string out = pill_x("xdotool", {"getwindowfocus"});
    return out.empty() ? 0 : std::stoull(out);
}

}  // namespace

TEST(PillOnX11, KeepsTheKeyboardWhereItWasStaysAboveAndSitsAtTheTopCentre) {
    QLineEdit editor;
    editor.setWindowTitle(QStringLiteral("typing here"));
    editor.resize(400, 40);
    editor.move(300, 400);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    const unsigned long long editor_id = editor.winId();
    ASSERT_TRUE(pill_wait_until([&] { return pill_focus() == editor_id; }, 5000));

    ac::ask(QStringLiteral("t1"), QStringLiteral("Write the summary"));
    ac::AutoCompleteConfirm* pill = ac::current_prompt();
    ASSERT_TRUE(pill);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pill));
    QTest::qWait(500);  // the window manager has placed it and would have moved focus by now

    EXPECT_EQ(pill_focus(), editor_id);
    EXPECT_TRUE(editor.hasFocus());
    pill_x("xdotool", {"type", "--delay", "20", "still mine"});
    EXPECT_TRUE(pill_wait_until([&] { return editor.text() == QStringLiteral("still mine"); }, 5000))
        << editor.text().toStdString();

    const std::string id = std::to_string(static_cast<unsigned long long>(pill->winId()));
    const std::string state = pill_x("xprop", {"-id", id, "_NET_WM_STATE"});
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    const std::string hints = pill_x("xprop", {"-id", id, "WM_HINTS"});
    EXPECT_NE(hints.find("Client accepts input or input focus: False"), std::string::npos) << hints;

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = pill->frameGeometry();
    EXPECT_EQ(frame.top(), area.top() + ac::kTopGap);
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);

    pill->not_yet_button()->click();
    EXPECT_TRUE(pill_wait_until([] { return ac::current_prompt() == nullptr; }, 10000));
}

int main(int argc, char** argv) {
    test::PrivateHome home("autocomplete-pill");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"});
    if (!why.empty() || test::find_program("xdotool").empty() || test::find_program("xprop").empty()) {
        std::printf("auto-complete pill X11 tests skipped: %s\n", why.empty() ? "xdotool or xprop is missing" : why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    gui::theme::motion::set_reduce_motion(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
