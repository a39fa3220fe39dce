// The main window's frame: its pages, the saved geometry, closing and
// showing, the tray notice, the stylesheet and the hop onto the GUI thread.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <map>
#include <thread>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "core/run_marker.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/help_dot.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/motion.h"
#include "gui/theme/stylesheets.h"
#include "monitor/ai_seam.h"

using namespace orvane;
using namespace orvane::gui::dashboard;

namespace {

// Keeps what each page was wrapped with: its label, its gear's category
// and whether it has help.
struct WrapNotes : test::BareFrame {
    std::vector<std::tuple<QString, QString, bool>> wrapped;
    QWidget* wrap_page(Dashboard&, QWidget* page, const QString& label, const QString& gear, bool help) override {
        wrapped.emplace_back(label, gear, help);
        return page;
    }
};

struct Frame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    // The Today page's refresh and the day watch, counted.
    test::CountingToday today;
    test::CountingDayWatch watch;
    int& refreshes = today.ticks;
    int& window_shown = watch.shown;
    WrapNotes parts;
    std::vector<std::tuple<QString, QString, bool>>& wrapped = parts.wrapped;
    PageBuilders pages = orvane::test::placeholder_pages();

    std::unique_ptr<Dashboard> make() {
        auto w = std::make_unique<Dashboard>(orvane::test::program_ports(), parts, &config, false, WindowStores{},
                                             pages);
        today.attach(*w);
        watch.attach(*w);
        return w;
    }
};

// Counts the paints a widget gets.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

TEST(DashboardFrame, ElevenPagesInAddOrder) {
    Frame f;
    auto w = f.make();
    const QStringList want = {"Today", "Calendar",  "About me", "Apps && Sites", "Companion", "Brain Dump",
                              "Notes", "Learning", "Clock",    "Settings",      "Account"};
    ASSERT_EQ(w->tabs()->count(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(w->tabs()->tabText(i), want[i]) << i;
    // Qt draws the doubled ampersand as one.
    EXPECT_EQ(w->tabs()->tabBar()->entries()[3].button->accessibleName(), QStringLiteral("Apps & Sites"));
    // Every page but Clock has help; the gears name their Settings category.
    EXPECT_EQ(w->tab_help_order().size(), 10);
    EXPECT_FALSE(w->tab_help_order().contains("Clock"));
    ASSERT_EQ(f.wrapped.size(), 10u);
    EXPECT_EQ(f.wrapped[0], std::make_tuple(QString("Today"), QString("companion"), true));
    EXPECT_EQ(f.wrapped[5], std::make_tuple(QString("Brain Dump"), QString("focus"), true));
    // Settings and Account are the window's own, over any test's builders.
    EXPECT_NE(w->settings_page(), nullptr);
    EXPECT_NE(w->tabs()->widget(10)->objectName(), QStringLiteral("placeholderPage"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orvane"));
    EXPECT_EQ(w->minimumSize(), QSize(800, 580));
}

// A start being quit stops making pages: the page asked about when the
// answer turns is not built, nor any after it, a page left for later is
// never built either, and the window still has its eleven pages
// (stand-ins) for whatever looks at them on the way out.
TEST(DashboardFrame, PagesStopBeingBuiltOnceToldNotToGoOn) {
    Frame f;
    std::vector<int> built;
    int asked = 0;
    using PB = PageBuilder PageBuilders::*;
    const PB all[] = {&PageBuilders::today,      &PageBuilders::calendar,  &PageBuilders::goals,
                      &PageBuilders::apps_sites, &PageBuilders::assistant, &PageBuilders::brain_dump,
                      &PageBuilders::notes,      &PageBuilders::learning,  &PageBuilders::clock};
    for (int i = 0; i < 9; ++i)
        f.pages.*all[i] = [&built, i](Dashboard&) {
            built.push_back(i);
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("built"));
            return page;
        };
    f.pages.built_later = {QStringLiteral("Learning")};
    // Yes for three pages, then no.
    f.pages.go_on = [&asked] { return ++asked <= 3; };
    auto w = f.make();
    EXPECT_EQ(built, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(asked, 4);
    ASSERT_EQ(w->tabs()->count(), 11);
    for (int i = 0; i < 11; ++i) {
        if (i == 7) continue;
        EXPECT_EQ(w->tabs()->widget(i)->objectName(), i < 3 ? QStringLiteral("built") : QStringLiteral("placeholderPage"))
            << i;
    }
    // Opening the page left for later asks too, and builds nothing.
    EXPECT_TRUE(w->build_page(QStringLiteral("Learning")));
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(built, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w->tabs()->widget(7)->findChild<QWidget*>(QStringLiteral("placeholderPage")) != nullptr, true);
}

TEST(DashboardFrame, SavedGeometryTable) {
    struct Case {
        const char* saved;
        int w, h;
        std::optional<std::pair<int, int>> at;
    };
    const Case cases[] = {
        {"[100, 100, 599, 700]", 900, 660, std::nullopt},
        {"[7000, 100, 1000, 700]", 1000, 700, std::nullopt},
        {"[-50, -50, 600, 400]", 600, 400, std::make_pair(-50, -50)},
        {"[100, 100, 1000]", 900, 660, std::nullopt},
        {"[100, \"x\", 1000, 700]", 900, 660, std::nullopt},
        {"null", 900, 660, std::nullopt},
        {"[10, 20, 4000, 3000]", 4000, 3000, std::make_pair(10, 20)},
        {"[10, 4001, 1200, 800]", 1200, 800, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const Placement p = placement_from(json::parse(c.saved));
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.position, c.at);
    }
    // The window still keeps its minimum size: [-50, -50, 600, 400] shows
    // 800 x 580, and it starts inside the screen rather than off its edge.
    Frame f;
    settings::window_geometry.set(f.config, json::array({-50, -50, 600, 400}));
    auto w = f.make();
    EXPECT_EQ(w->size(), QSize(800, 580));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(w->pos())) << w->pos().x() << "," << w->pos().y();
}

// The first start, and a place saved on a screen that is gone: the whole
// window on the screen it starts on (900 x 660 at y=355 ran off a
// 1000 px screen).
TEST(DashboardFrame, TheWindowOpensWhollyOnItsScreen) {
    struct Case {
        const char* what;
        Placement saved;
        int ax, ay, aw, ah;
        int x, y;
    };
    const Case cases[] = {
        {"no place saved: centred", {900, 660, std::nullopt}, 0, 0, 1600, 1000, 346, 152},
        {"a place that fits stays", {900, 660, std::make_pair(40, 60)}, 0, 0, 1600, 1000, 40, 60},
        {"running off the bottom: centred", {900, 660, std::make_pair(40, 355)}, 0, 0, 1600, 1000, 346, 152},
        {"on a screen to the left that is gone", {900, 660, std::make_pair(-1700, 80)}, 0, 0, 1600, 1000, 346, 152},
        {"a second screen's area", {900, 660, std::nullopt}, 1600, 0, 1280, 1024, 1786, 164},
        {"larger than the screen, starting inside: stays", {1000, 700, std::make_pair(120, 90)}, 0, 0, 800, 600,
         120, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OnScreen at = place_on_screen(c.saved, c.ax, c.ay, c.aw, c.ah, 4, 32, 4);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        EXPECT_EQ(at.width, c.saved.width);
        EXPECT_EQ(at.height, c.saved.height);
    }
}

TEST(DashboardFrame, CloseWritesWhereTheWindowIsAndAReopenLandsThere) {
    Frame f;
    {
        auto w = f.make();
        w->show();
        w->move(120, 90);
        // Tall enough to matter, short enough to stay on the test's screen:
        // a window that would run off it is placed on it again instead.
        w->resize(1000, 600);
        QCoreApplication::processEvents();
        w->close();
    }
    const json saved = settings::window_geometry.get(f.config);
    ASSERT_EQ(saved.size(), 4u);
    auto again = f.make();
    EXPECT_EQ(again->size(), QSize(1000, 600));
    EXPECT_EQ(again->frameGeometry().topLeft(), QPoint(saved[0].get<int>(), saved[1].get<int>()));
}

TEST(DashboardFrame, CloseOnlyHidesAndShowRefreshesAtOnce) {
    Frame f;
    auto w = f.make();
    // A window never shown (a start into the tray) runs no refresh, as one
    // shown and closed does not; the first show starts it.
    EXPECT_FALSE(w->refresh_timer()->isActive());
    EXPECT_EQ(w->refresh_timer()->interval(), 3000);
    EXPECT_EQ(f.refreshes, 0);
    w->show_and_raise();
    EXPECT_EQ(f.window_shown, 2);  // the show event and the raise from behind
    EXPECT_TRUE(w->refresh_timer()->isActive());
    EXPECT_GE(f.refreshes, 1);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->refresh_timer()->isActive());
    int before = f.refreshes;
    w->show();
    EXPECT_EQ(f.refreshes, before + 1);
    EXPECT_TRUE(w->refresh_timer()->isActive());
    // Minimised, the refresh waits; brought back, it refreshes at once.
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
    EXPECT_FALSE(w->refresh_timer()->isActive());
    before = f.refreshes;
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    EXPECT_TRUE(w->refresh_timer()->isActive());
    EXPECT_EQ(f.refreshes, before + 1);
}

TEST(DashboardFrame, TheMinuteCadenceKeepsTheRunMarkersHeartbeat) {
    Frame f;
    ManualClock clock(1'800'000'000.0);
    ScopedClock use(clock);
    test::TempDir logs;
    run_marker().begin_run("v", logs.path());
    auto w = f.make();
    QTimer* cadence = w->sync_cadence_timer();
    EXPECT_EQ(cadence->interval(), 60000);
    EXPECT_TRUE(cadence->isActive());
    w->show();
    w->close();
    EXPECT_TRUE(cadence->isActive());  // hidden, the heartbeat goes on
    clock.advance(60);
    QMetaObject::invokeMethod(cadence, "timeout", Qt::DirectConnection);
    const json marker = json::parse(test::read_bytes(logs.file("run.marker")).toStdString());
    EXPECT_DOUBLE_EQ(marker["last_seen"].get<double>(), 1'800'000'060.0);
    run_marker().record_exit(exit_reason::SOURCE_NOT_RECORDED);
}

TEST(DashboardFrame, TrayNoticeComesOnceAndNeverFromTheProgramsOwnClose) {
    Frame f;
    auto w = f.make();
    w->show();
    w->tray_notice();  // no tray yet: nothing shown, nothing marked
    EXPECT_FALSE(settings::tray_notice_shown.get(f.config));
    std::vector<std::tuple<QString, QString, int>> balloons;
    w->set_tray([&](const QString& t, const QString& x, int ms) { balloons.emplace_back(t, x, ms); });
    // A close the program makes (as quitting does with the window open)
    // is not the person's: nothing is shown or marked.
    w->close();
    EXPECT_TRUE(balloons.empty());
    EXPECT_FALSE(settings::tray_notice_shown.get(f.config));
    w->show();
    w->tray_notice();
    w->tray_notice();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(std::get<0>(balloons[0]), QString::fromLatin1(kTrayNoticeTitle));
    EXPECT_EQ(std::get<2>(balloons[0]), 6000);
    EXPECT_TRUE(settings::tray_notice_shown.get(f.config));
}

TEST(DashboardFrame, ThemeDrawsDarkPutsHighContrastLastAndInstallsOnlyChanges) {
    Frame f;
    settings::theme.set(f.config, "light");
    auto w = f.make();
    const QString light = qApp->styleSheet();
    settings::theme.set(f.config, "dark");
    const int sets = gui::theme::stylesheets::app_stylesheet_sets();
    w->apply_theme("dark");
    EXPECT_EQ(qApp->styleSheet(), light);
    EXPECT_EQ(gui::theme::stylesheets::app_stylesheet_sets(), sets);  // unchanged: not installed again

    settings::high_contrast.set(f.config, true);
    w->apply_theme("dark");
    EXPECT_EQ(gui::theme::stylesheets::app_stylesheet_sets(), sets + 1);
    const QString hc = gui::theme::stylesheets::high_contrast_overrides();
    EXPECT_TRUE(qApp->styleSheet().endsWith(QLatin1Char('\n') + hc));
    settings::high_contrast.set(f.config, false);
    w->apply_theme("dark");
}

TEST(DashboardFrame, RunOnMain) {
    Frame f;
    auto w = f.make();
    // On the GUI thread: done when the call returns.
    bool ran = false;
    w->run_on_main([&] { ran = true; });
    EXPECT_TRUE(ran);

    // From a worker: later, on the GUI thread.
    std::atomic<bool> done{false};
    std::atomic<bool> on_gui{false};
    QThread* gui = QThread::currentThread();
    std::thread worker([&] {
        w->run_on_main([&] {
            on_gui = QThread::currentThread() == gui;
            done = true;
        });
        EXPECT_FALSE(done.load());  // the worker did not wait for it
    });
    worker.join();
    EXPECT_FALSE(done.load());
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    EXPECT_TRUE(on_gui.load());

    // A throw is logged and the next call still runs.
    test::LogCapture log;
    w->run_on_main([] { throw std::runtime_error("boom"); });
    EXPECT_EQ(log.warnings("[DEV] _exec_on_main: callable raised: boom"), 1);
    bool after = false;
    w->run_on_main([&] { after = true; });
    EXPECT_TRUE(after);
}

TEST(DashboardFrame, OwnEngineBeforeTheMonitor) {
    Frame f;
    auto w = f.make();
    auto first = w->get_ai();
    ASSERT_TRUE(first);
    EXPECT_EQ(w->get_ai(), first);  // built once and kept
}

TEST(DashboardFrame, StandInsLogAndAnswer) {
    Frame f;
    auto w = f.make();
    test::LogCapture log;
    w->toggle_teleprompter();
    w->open_phone_app_card();
    w->run_dev_action("_dev_busy_status");
    w->run_dev_action("_dev_no_such_thing");
    // The window's actions reach its frame parts.
    EXPECT_EQ(f.parts.teleprompter_toggles, 1);
    EXPECT_EQ(f.parts.phone_opens, 1);
    EXPECT_TRUE(log.mentions("_dev_busy_status is not available"));
    EXPECT_TRUE(log.mentions("_dev_no_such_thing is not available"));
    // The Settings page is the window's own: its categories open, others do not.
    EXPECT_TRUE(w->open_settings_category("focus"));
    EXPECT_FALSE(w->open_settings_category("nope"));
    EXPECT_FALSE(Dashboard::can_relaunch_elevated());
    w->restart_as_admin();  // nothing to ask here
}

// The pages built later are stand-ins until needed, yet whoever looks finds
// them: a switch to one, the Settings hooks and a jump to a control that
// lives on one build it at once, while the window is hidden too.
TEST(DashboardFrame, APageBuiltLaterIsThereTheMomentSomeoneLooks) {
    Frame f;
    std::map<QString, int> builds;
    f.pages.calendar = [&](Dashboard&) -> QWidget* {
        ++builds["Calendar"];
        auto* page = new QScrollArea;
        page->setObjectName("calendarPage");
        return page;
    };
    f.pages.apps_sites = [&](Dashboard& w) -> QWidget* {
        ++builds["Apps && Sites"];
        auto* page = new QWidget;
        w.setting_notes()->register_setting_target("block_card", new QCheckBox(page),
                                                   gui::settings_page::PAGE_RULES);
        return page;
    };
    f.pages.built_later = {"Calendar", "Apps && Sites", "Settings"};
    auto w = f.make();
    EXPECT_TRUE(builds.empty());
    EXPECT_EQ(w->settings_page(), nullptr);
    EXPECT_TRUE(w->pages_waiting());
    EXPECT_EQ(w->tabs()->count(), 11);  // the rail is the same

    EXPECT_TRUE(w->switch_to_tab("Calendar"));
    EXPECT_EQ(builds["Calendar"], 1);
    auto* calendar = w->findChild<QScrollArea*>("calendarPage");
    ASSERT_NE(calendar, nullptr);
    // Its scroll bars follow the window's rule as every other page's.
    EXPECT_EQ(calendar->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_TRUE(w->open_settings_category("focus"));
    ASSERT_NE(w->settings_page(), nullptr);
    EXPECT_EQ(w->tabs()->currentIndex(), 9);
    EXPECT_EQ(w->settings_active_category(), "focus");

    EXPECT_TRUE(w->setting_notes()->jump_to_setting_anchor("block_card"));
    EXPECT_EQ(builds["Apps && Sites"], 1);
    EXPECT_EQ(w->tabs()->currentIndex(), 3);
    EXPECT_FALSE(w->pages_waiting());
    EXPECT_FALSE(w->build_page("Calendar"));
    EXPECT_FALSE(w->setting_notes()->jump_to_setting_anchor("no_such_control"));
    EXPECT_EQ(builds["Calendar"], 1);
}

// A page left for later that nobody opens is never built: not while the
// window stays hidden, nor after it shows and the event loop turns; the
// page shown is built when it shows, and only that one.
TEST(DashboardFrame, APageNobodyOpensIsNeverBuilt) {
    Frame f;
    std::map<std::string, int> builds;
    const auto later = [&builds](const char* name) {
        return [&builds, name](Dashboard&) -> QWidget* {
            ++builds[name];
            return new QLabel(QString::fromLatin1(name));
        };
    };
    f.pages.calendar = later("Calendar");
    f.pages.apps_sites = later("Apps && Sites");
    f.pages.built_later = {"Calendar", "Apps && Sites"};
    {
        auto hidden = f.make();
        QTest::qWait(100);
        EXPECT_TRUE(builds.empty());
        EXPECT_TRUE(hidden->pages_waiting());
    }
    auto w = f.make();
    w->show_and_raise();
    QTest::qWait(300);
    EXPECT_TRUE(builds.empty());
    EXPECT_TRUE(w->switch_to_tab("Calendar"));
    EXPECT_EQ(builds, (std::map<std::string, int>{{"Calendar", 1}}));
    QTest::qWait(100);
    EXPECT_EQ(builds, (std::map<std::string, int>{{"Calendar", 1}}));
    EXPECT_TRUE(w->pages_waiting());
}

TEST(DashboardFrame, HorizontalScrollBarsGoOnce) {
    Frame f;
    auto w = f.make();
    auto* extra = new QListWidget(w->tabs()->widget(0));
    extra->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EXPECT_EQ(w->forbid_horizontal_scroll(), 1);
    EXPECT_EQ(w->forbid_horizontal_scroll(), 0);
}

TEST(DashboardFrame, OnlyAUserFoldIsRememberedAndLogged) {
    Frame f;
    auto w = f.make();
    w->show();
    QCoreApplication::processEvents();
    auto* shell = w->tabs();
    EXPECT_TRUE(shell->nav_is_compact());  // 900 px: too narrow for the names
    for (const int width : {1300, 850, 1300}) {
        w->resize(width, 700);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(shell->nav_is_compact());
    EXPECT_FALSE(settings::sidebar_folded.is_stored(f.config));  // resizing writes nothing

    test::LogCapture log;
    gui::theme::motion::set_reduce_motion(true);  // lands at once
    shell->tabBar()->fold_control()->click();
    gui::theme::motion::set_reduce_motion(false);
    EXPECT_TRUE(shell->nav_is_folded());
    EXPECT_TRUE(settings::sidebar_folded.get(f.config));
    EXPECT_EQ(log.infos("sidebar folded"), 1);
    shell->tabBar()->fold_control()->click();
    EXPECT_FALSE(settings::sidebar_folded.get(f.config));
    EXPECT_EQ(log.infos("sidebar unfolded"), 1);

    // A remembered fold is restored at the next start without a write.
    settings::sidebar_folded.set(f.config, true);
    auto again = f.make();
    EXPECT_TRUE(again->tabs()->nav_is_folded());
    EXPECT_TRUE(again->tabs()->nav_is_compact());
}

TEST(DashboardFrame, ReadHelpUnderAnOldNameCountsForTheNewPage) {
    Frame f;
    settings::tab_help_seen.set(f.config, json::array({"My Goals", "Today", "Insights"}));
    auto w = f.make();
    EXPECT_EQ(w->tab_help_seen(), (QStringList{"About me", "Today", "Insights"}));
    EXPECT_EQ(settings::tab_help_seen.get(f.config), json::array({"About me", "Today", "Insights"}));
    // About me's marker is read, Calendar's is not.
    const auto entries = w->tabs()->tabBar()->entries();
    ASSERT_TRUE(entries[2].help_dot && entries[1].help_dot);
    EXPECT_TRUE(entries[2].help_dot->is_seen());
    EXPECT_FALSE(entries[1].help_dot->is_seen());
}
