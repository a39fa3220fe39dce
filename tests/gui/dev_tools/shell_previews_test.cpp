// The developer section's shell buttons, offscreen, against a main window
// with the chip tour and the page help installed: one chip tour however
// fast the presses come, the tab tour back to its first page, the tray
// balloon with and without a tray, the one-minute Do Not Disturb in place
// of an open-ended pause, the capsules, and the full-screen test now and
// after four seconds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/help_frame.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/shell_previews.h"
#include "gui/window/help/tab_help.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/motion.h"
#include "gui/window/tour/tour.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

// The real tour and page help.
struct TourParts : test::BareFrame {
    void start_dashboard_tour(gui::dashboard::Dashboard& w) override { gui::tour::start_dashboard_tour(w); }
};

struct ShellRows : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::WithHelp<TourParts> parts;
    // The window's ports: the rows' toasts, capsules and waits.
    test::FakeUiPorts ui;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    DevTools* dev = nullptr;
    test::DevResults results{ui};

    ShellRows() {
        gui::theme::motion::set_reduce_motion(true);
        window = std::make_unique<gui::dashboard::Dashboard>(ui, parts, &config, false,
                                                             gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        dev = new DevTools(*window);
    }
    ~ShellRows() override {
        for (auto* c : gui::surfaces::capsule_stack()) c->dismiss();
        QApplication::processEvents();
        window.reset();
        gui::theme::motion::set_reduce_motion(false);
    }
    // The toasts asked of the ports, then those the window shows itself.
    QStringList toasts() const {
        QStringList out;
        for (const auto& [kind, text] : ui.toasts) out << QString::fromStdString(text);
        for (auto* t : window->findChildren<gui::surfaces::Toast*>())
            for (auto* l : t->findChildren<QLabel*>()) out << l->text();
        return out;
    }
};

TEST_F(ShellRows, RerunTourLeavesOneChipTourHoweverFastThePresses) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(dev->run_handler("_dev_rerun_tour"));
    EXPECT_EQ(ui.timer_delays(), (std::vector<int>{TOUR_RESTART_MS, TOUR_RESTART_MS, TOUR_RESTART_MS}));
    EXPECT_EQ(gui::tour::tour_of(*window), nullptr) << "the tour starts again only after its wait";
    ui.advance(TOUR_RESTART_MS);
    QTest::qWait(50);
    int running = 0;
    for (auto* c : window->findChildren<gui::tour::TourChipController*>())
        if (c->running()) ++running;
    EXPECT_EQ(running, 1);
    ASSERT_NE(gui::tour::tour_of(*window), nullptr);
    EXPECT_TRUE(gui::tour::tour_of(*window)->running());
    EXPECT_TRUE(results.shown().empty());
}

TEST_F(ShellRows, TheTabTourStartsOverFromTheFirstPage) {
    const QStringList order = window->tab_help_order();
    ASSERT_GE(order.size(), 2);
    json all = json::array();
    for (const QString& label : order) all.push_back(label.toStdString());
    settings::tab_help_seen.set(config, all);
    ASSERT_TRUE(dev->run_handler("_dev_start_tab_tour"));
    QTest::qWait(gui::help::kTourStepMs + 200);
    // The tour has just shown the first page's help; every other is unread.
    EXPECT_EQ(settings::tab_help_seen.get(config), json::array({order.first().toStdString()}));
    gui::help::HelpCard* card = gui::help::tab_help_of(*window).open_card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->key(), order.first());
    EXPECT_TRUE(card->in_tour());
    card->close();
}

TEST_F(ShellRows, TheTrayNoticeShowsAgainOnlyWithATray) {
    settings::tray_notice_shown.set(config, true);
    ASSERT_TRUE(dev->run_handler("_dev_show_tray_notice"));
    EXPECT_FALSE(settings::tray_notice_shown.get(config));

    QString title;
    int ms = 0;
    window->set_tray([&](const QString& t, const QString&, int m) {
        title = t;
        ms = m;
    });
    ASSERT_TRUE(dev->run_handler("_dev_show_tray_notice"));
    EXPECT_EQ(title, "Orvane is still running");
    EXPECT_EQ(ms, 6000);
    EXPECT_TRUE(settings::tray_notice_shown.get(config));
}

TEST_F(ShellRows, OneMinuteOfDoNotDisturbReplacesAnOpenEndedPause) {
    window->set_monitoring_paused(true);
    ASSERT_TRUE(settings::monitoring_paused.get(config));
    const double before = orvane::now();
    ASSERT_TRUE(dev->run_handler("_dev_dnd_one_minute"));
    EXPECT_FALSE(settings::monitoring_paused.get(config));
    EXPECT_NEAR(settings::pause_until.get(config), before + 60, 5);
    EXPECT_EQ(settings::pause_reason.get(config), "Do Not Disturb");
    EXPECT_TRUE(window->_dnd_is_active());
    EXPECT_TRUE(toasts().contains("Do Not Disturb on, nudges silenced")) << toasts().join("|").toStdString();
}

TEST_F(ShellRows, TheCapsulePreviewsShowOrSayWhyNot) {
    ASSERT_TRUE(dev->run_handler("_dev_preview_capsule"));
    ASSERT_EQ(ui.capsules.size(), 1u);
    const auto& [text, options] = ui.capsules.front();
    EXPECT_EQ(text, QString::fromLatin1(CAPSULE_SAMPLE));
    EXPECT_EQ(options.accent, QString::fromLatin1(CAPSULE_SAMPLE_ACCENT));
    EXPECT_EQ(options.duration_ms, CAPSULE_PREVIEW_MS);
    EXPECT_EQ(options.action_label, "View");
    EXPECT_TRUE(results.shown().empty());
    // One that could not be drawn is said as a failure.
    ui.capsule_appears = false;
    ASSERT_TRUE(dev->run_handler("_dev_preview_capsule"));
    EXPECT_EQ(results.last().title, "Capsule");
    EXPECT_EQ(results.last().message, "failed: the capsule could not be drawn");
    EXPECT_TRUE(results.last().error);
    results.clear();

    // Offscreen there is one monitor: the explanation and no capsule.
    ASSERT_TRUE(dev->run_handler("_dev_preview_capsule_every_monitor"));
    EXPECT_EQ(results.last().title, "Notification on every monitor");
    EXPECT_TRUE(results.last().message.startsWith("There is only one monitor connected"));
    EXPECT_FALSE(results.last().error);
    EXPECT_EQ(ui.capsules.size(), 2u);
    EXPECT_TRUE(gui::surfaces::capsule_stack().empty());
}

TEST_F(ShellRows, TheFullScreenChecksReadTheWindowInFront) {
    // Nothing in front: unknown and windowed.
    ASSERT_TRUE(dev->run_handler("_dev_check_fullscreen"));
    EXPECT_EQ(results.last().title, "Fullscreen check");
    EXPECT_EQ(results.last().message,
              "Foreground app: (unknown)\nFullscreen right now: no (windowed/maximized)\n\n"
              "Only-flag-when-fullscreen list: (empty)");

    // A game covering its monitor, and one entry on the list.
    os::fake::FakeWindow game;
    game.id = 7;
    game.pid = 4242;
    game.rect = {0, 0, 1920, 1080};
    os.fake.presence.set_foreground(game);
    (void)os.fake.presence.foreground(false);
    os.fake.window_stack.set_windows({os::fake::FakeStackWindow{.handle = 7, .pid = 4242}});
    os.fake.window_stack.set_foreground(7);
    os.fake.window_stack.set_process(4242, "questforge.exe");
    settings::apps_fullscreen_only.set(config, json::array({"questforge.exe"}));
    ASSERT_TRUE(dev->run_handler("_dev_check_fullscreen"));
    EXPECT_EQ(results.last().message,
              "Foreground app: questforge.exe\nFullscreen right now: YES\n\n"
              "Only-flag-when-fullscreen list: questforge.exe");

    // The delayed check with the program's own window in front: False.
    os.fake.presence.set_foreground(std::nullopt);
    test::LogWatch log;
    ASSERT_TRUE(dev->run_handler("_dev_check_fullscreen_delayed"));
    EXPECT_EQ(ui.toasts, (std::vector<std::pair<std::string, std::string>>{
                             {"info", "Switch to your fullscreen app now \u2014 checking in 4s\u2026"}}));
    ui.advance(FULLSCREEN_CHECK_MS - 1);
    EXPECT_EQ(ui.toasts.size(), 1u) << "not before the four seconds";
    ui.advance(1);
    ASSERT_EQ(ui.toasts.size(), 2u);
    EXPECT_EQ(ui.toasts[1], std::make_pair(std::string("info"), std::string("Fullscreen detected: False")));
    EXPECT_NE(log.line_with("dev fullscreen check: fullscreen=False"), "");
}

}  // namespace
