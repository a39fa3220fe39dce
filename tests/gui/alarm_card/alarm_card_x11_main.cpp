// The alarm card on a real display: a private Xvfb with openbox.  The card
// takes the keyboard as it shows, so a plain "s" typed with xdotool (to
// whatever window has the focus) snoozes it.  With --shots it writes
// alarm-card.png and alarm-cards-stacked.png into the screenshot folder.
// Exits 77 (skipped) where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <cstring>

#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui::alarm_card;

namespace {

bool wait_until(const std::function<bool()>& done, int ms) {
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

json alarm(const char* id, const char* label, int hh, int mm) {
    return json{{"id", id}, {"label", label}, {"hh", hh}, {"mm", mm}, {"tone", "silent"}};
}

TEST(AlarmCardX11, TheCardTakesTheKeyboardAndSSnoozesIt) {
    QStringList snoozed;
    test::FakeUiPorts ui;
    AlarmCard* card = show_alarm(ui, alarm("a1", "Stand up and stretch", 7, 30), 9, nullptr,
                                 [&](const QString& id) { snoozed << id; });
    ASSERT_NE(card, nullptr);
    const std::string id = std::to_string(static_cast<unsigned long long>(card->winId()));
    ASSERT_TRUE(wait_until([&] { return xdotool({"getactivewindow"}).find(id) != std::string::npos; }, 5000))
        << "active: " << xdotool({"getactivewindow"});
    xdotool({"key", "s"});
    EXPECT_TRUE(wait_until([&] { return !snoozed.isEmpty(); }, 10000));
    EXPECT_EQ(snoozed, QStringList{"a1"});
    EXPECT_TRUE(live_cards().isEmpty());
}

void shots() {
    using namespace orvane::test::shots;
    test::FakeUiPorts ui;
    AlarmCard* one = show_alarm(ui, alarm("a1", "Stand up and stretch", 7, 30), 9);
    settle(600);
    save_area(one->geometry().adjusted(-24, -24, 24, 24), QStringLiteral("alarm-card"));
    AlarmCard* two = show_alarm(ui, alarm("a2", "Call the pharmacy before it closes", 7, 30), 5);
    settle(600);
    save_area(one->geometry().united(two->geometry()).adjusted(-24, -24, 24, 24), QStringLiteral("alarm-cards-stacked"));
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    bool want_shots = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--shots") == 0) want_shots = true;
    test::PrivateHome home("alarm-card");
    if (!home.valid()) return 2;
    test::XSession session;
    if (want_shots) {
        if (!test::shots::start_display(session, "1280x800x24", "alarm card")) return 77;
    } else {
        const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"});
        if (!why.empty() || test::find_program("xdotool").empty()) {
            std::printf("alarm card X11 run skipped: %s\n", why.empty() ? "xdotool is missing" : why.c_str());
            return 77;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    if (want_shots) {
        ConfigManager config(home.path().toStdString() + "/config.json");
        test::shots::product_look(app, config);
        shots();
        return test::shots::finish("alarm card");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
