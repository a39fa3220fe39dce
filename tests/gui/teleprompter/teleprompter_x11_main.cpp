// The teleprompter on a real display: a private Xvfb with openbox.
// Without arguments it checks click-through with the real X11 backend: a
// click on the overlay's area while click-through is on reaches a helper
// window behind it, and after the toggle the overlay takes the click.
// With --shots it writes the screenshots: lit words, the band, the
// countdown number and the click-through hint.  Exits 77 (skipped) where
// Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <cstring>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/teleprompter/teleprompter.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::gui::teleprompter;

namespace {

test::PrivateHome* g_home = nullptr;

const char kScript[] =
    "Hi everyone, and thanks for joining the launch call.\n\n"
    "Today I want to walk you through three things: what we shipped this month, what we learned from the beta, "
    "and what comes next.\n\n"
    "First, the new planner. It now builds your day from your calendar and your goals, and it moves blocks "
    "around when a meeting runs over.\n\n"
    "Second, what the beta taught us. People told us they wanted fewer notifications and calmer defaults, so "
    "we changed the nudges to wait for a natural break.\n\n"
    "Third, what comes next: sharing plans with a team, and a phone widget for the morning check-in.\n\n"
    "Thanks for listening. Let's take your questions.";

bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::x_tool(argv).has_value();
}

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Counts left presses that land on a window or its children.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* top) : top_(top) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == top_)
            ++presses;
        return false;
    }

private:
    QWidget* top_;
};

TEST(TeleprompterX11, ClickThroughLetsTheClickReachTheWindowBehind) {
    ConfigManager config(g_home->path().toStdString() + "/config.json", default_config());
    config.set({"teleprompter"}, {{"speed_scale_v2", true},
                                  {"script", kScript},
                                  {"geo", json::array({300, 200, 700, 420})}});
    QWidget behind;
    behind.setWindowTitle(QStringLiteral("Behind"));
    behind.setGeometry(150, 120, 1100, 650);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    PressCounter behind_presses(&behind);

    TeleprompterOverlay overlay(&config);
    PressCounter overlay_presses(&overlay);
    overlay.show_prompter();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    QTest::qWait(300);

    QTextEdit* view = overlay.script_view();
    const QPoint target = view->mapToGlobal(view->rect().center());
    ASSERT_TRUE(behind.frameGeometry().contains(target));
    auto click = [&] {
        if (!xdotool({"mousemove", std::to_string(target.x()), std::to_string(target.y())})) return false;
        QTest::qWait(150);
        return xdotool({"click", "1"});
    };

    overlay.set_click_through(true);
    QTest::qWait(200);
    ASSERT_TRUE(click());
    EXPECT_TRUE(wait_until([&] { return behind_presses.presses == 1; }, 10000));
    EXPECT_EQ(overlay_presses.presses, 0);

    overlay.set_click_through(false);
    QTest::qWait(200);
    ASSERT_TRUE(click());
    EXPECT_TRUE(wait_until([&] { return overlay_presses.presses == 1; }, 10000));
    EXPECT_EQ(behind_presses.presses, 1);
}

void shots() {
    using namespace orvane::test::shots;
    gui::theme::motion::set_reduce_motion(true);
    ConfigManager config(g_home->path().toStdString() + "/shots.json", default_config());
    config.set({"teleprompter"}, {{"speed_scale_v2", true},
                                  {"script", kScript},
                                  {"geo", json::array({160, 120, 920, 540})}});
    TeleprompterOverlay overlay(&config);
    overlay.show_prompter();
    settle(500);
    // Part-way through the second paragraph, paused: dimmed lines read,
    // the current line lit up to the word being read.
    overlay.script_view()->verticalScrollBar()->setValue(0);
    overlay.set_playing(true);
    // Stop where a few words of a line are lit (not on a blank line).
    for (int i = 0; i < 3000; ++i) {
        overlay.tick();
        const auto marks = overlay.script_view()->extraSelections();
        if (i > 300 && marks.size() == 2 &&
            marks[1].cursor.selectionEnd() - marks[1].cursor.selectionStart() > 14 &&
            marks[1].cursor.selectionEnd() - marks[1].cursor.selectionStart() < 32)
            break;
    }
    overlay.set_playing(false);
    settle(200);
    save_widget(&overlay, QStringLiteral("teleprompter-lit-words"));

    overlay.set_marker(QStringLiteral("bar"));
    settle(200);
    save_widget(&overlay, QStringLiteral("teleprompter-band"));
    overlay.set_marker(QStringLiteral("words"));

    overlay.scroll_to_top();
    overlay.toggle_play();  // the countdown
    settle(200);
    save_widget(&overlay, QStringLiteral("teleprompter-countdown"));
    overlay.toggle_play();  // cancels it and plays
    overlay.set_playing(false);

    overlay.set_click_through(true);
    settle(200);
    save_widget(&overlay, QStringLiteral("teleprompter-click-through"));
    overlay.set_click_through(false);
}

}  // namespace

int main(int argc, char** argv) {
    bool want_shots = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--shots") == 0) want_shots = true;
    test::PrivateHome home("teleprompter-x11");
    if (!home.valid()) return 2;
    g_home = &home;
    test::XSession session;
    if (want_shots) {
        if (!test::shots::start_display(session, "1280x800x24", "teleprompter")) return 77;
    } else {
        const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"});
        if (!why.empty() || test::find_program("xdotool").empty()) {
            std::printf("teleprompter X11 run skipped: %s\n", why.empty() ? "xdotool is missing" : why.c_str());
            return 77;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    ConfigManager look(home.path().toStdString() + "/look.json", default_config());
    test::shots::product_look(app, look);
    if (want_shots) {
        shots();
        return test::shots::finish("teleprompter");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
