// The tray icon's menu and clicks, offscreen: the entries in their order,
// a click that waits for a double click, the quiet entries and their
// balloon (none when the operation failed), the pause row following the
// shared pause, the launch modes' checks, and Quit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>
#include <thread>

#include "fakes/event_wait.h"
#include "fakes/log_watch.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "gui/toolkit/surfaces/notices.h"
#include "gui/window/shell/tray.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "oslayer/fake/fake_os.h"
#include "gui/tray_actions.h"

namespace orvane::gui::shell {
namespace {

struct TrayRig {
    orvane::test::RecordedTray a;
    std::vector<std::string>& calls = a.calls;
    std::function<void(bool)>& listener = a.listener;
    bool& paused = a.paused;
    std::string& saved = a.saved;
    std::vector<std::pair<QString, int>> balloons;
    std::unique_ptr<Tray> tray;

    // `look`: how the tray finds a tray host (default: the desktop's, which
    // is always there offscreen).
    explicit TrayRig(TrayHostLook look = {}) {
        a.refuse_indefinite = true;
        tray = std::make_unique<Tray>(a, nullptr, std::move(look));
        tray->balloon_sink = [this](const QString&, const QString& text, int ms) { balloons.emplace_back(text, ms); };
    }

    QAction* entry(QMenu* menu, const char* text) {
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(text)) return a;
        return nullptr;
    }
};

TEST(Tray, MenuInItsOrder) {
    TrayRig rig;
    QStringList texts;
    for (QAction* a : rig.tray->menu()->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Open Dashboard", "Open the Rera\tCtrl+Alt+H", "-", "Plan today\u2026",
                                  "Brain Dump\u2026", "Do Not Disturb", "When I log in", "-", "Pause Monitoring", "-",
                                  "Quit"}));
    EXPECT_EQ(rig.tray->icon()->toolTip(), "Orvane - Active");
    QStringList dnd;
    for (QAction* a : rig.tray->dnd_menu()->actions()) dnd << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(dnd, (QStringList{"Quiet for 30 minutes", "Quiet for 1 hour", "Quiet for 2 hours",
                                "Quiet until tomorrow morning", "Quiet until I turn it back on", "-",
                                "Turn off Do Not Disturb"}));
    QStringList modes;
    for (QAction* a : rig.tray->logon_menu()->actions()) modes << a->text();
    EXPECT_EQ(modes, (QStringList{"Open the Orvane window", "Say hello at the top of my screen",
                                  "Wait quietly in the tray"}));

    rig.entry(rig.tray->menu(), "Brain Dump\u2026")->trigger();
    rig.entry(rig.tray->menu(), "Plan today\u2026")->trigger();
    rig.entry(rig.tray->menu(), "Open Dashboard")->trigger();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"raise", "brain dump", "plan", "raise"}));
}

TEST(Tray, ClickWaitsForTheDoubleClick) {
    TrayRig rig;
    // One click: the Rera once the double-click time has passed, the main
    // window untouched.
    rig.tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(rig.calls.empty());
    QTest::qWait(rig.tray->click_delay_ms() + 100);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"helm"});
    // A double click (its first press arrives as a click): the window only.
    rig.calls.clear();
    rig.tray->activated(QSystemTrayIcon::Trigger);
    rig.tray->activated(QSystemTrayIcon::DoubleClick);
    QTest::qWait(rig.tray->click_delay_ms() + 100);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"raise"});
    rig.calls.clear();
    rig.tray->activated(QSystemTrayIcon::Context);
    rig.tray->activated(QSystemTrayIcon::MiddleClick);
    QTest::qWait(50);
    EXPECT_TRUE(rig.calls.empty());
}

TEST(Tray, QuietEntriesAndTheirBalloon) {
    TrayRig rig;
    struct Case {
        const char* entry;
        const char* call;
        bool balloon;
    };
    const Case cases[] = {
        {"Quiet for 30 minutes", "dnd 30", true},       {"Quiet for 1 hour", "dnd 60", true},
        {"Quiet for 2 hours", "dnd 120", true},         {"Quiet until tomorrow morning", "dnd tomorrow", true},
        {"Quiet until I turn it back on", "", false},   {"Turn off Do Not Disturb", "dnd off", true},
    };
    for (const Case& c : cases) {
        rig.calls.clear();
        rig.balloons.clear();
        rig.entry(rig.tray->dnd_menu(), c.entry)->trigger();
        EXPECT_EQ(rig.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.entry;
        if (c.balloon) {
            ASSERT_EQ(rig.balloons.size(), 1u) << c.entry;
            EXPECT_EQ(rig.balloons[0], std::make_pair(QStringLiteral("Do Not Disturb updated."), 2500));
        } else {
            EXPECT_TRUE(rig.balloons.empty()) << c.entry << ": a failed operation shows nothing";
        }
    }
}

// The tray's own balloons are logged word for word; one asked for from
// elsewhere (a reminder) shows its words but logs only their length.
TEST(Tray, ABalloonWithThePersonsWordsIsNotLogged) {
    TrayRig rig;
    orvane::test::LogWatch log;
    rig.entry(rig.tray->dnd_menu(), "Quiet for 30 minutes")->trigger();
    rig.tray->balloon(QStringLiteral("Reminder"), QStringLiteral("Call the clinic about Sam"), 8000);
    ASSERT_EQ(rig.balloons.size(), 2u);
    EXPECT_EQ(rig.balloons[1], std::make_pair(QStringLiteral("Call the clinic about Sam"), 8000));
    EXPECT_NE(log.line_with("Tray balloon: Do Not Disturb updated."), "");
    EXPECT_EQ(log.line_with("clinic"), "");
    EXPECT_NE(log.line_with("Tray balloon of 25 characters"), "");
}

// Every tray notice goes to the desktop's notification service when there
// is one, else to the program's own floating card; the toolkit's stock
// balloon is never shown (it would be a window of the toolkit's own).
TEST(Tray, NoticesGoToTheDesktopServiceElseTheProgramsOwnCard) {
    struct Case {
        const char* name;
        bool service;
        std::function<void(Tray&)> notice;
        const char* title;
        const char* text;
    };
    const std::vector<Case> cases{
        {"a reminder, with a service", true,
         [](Tray& t) { t.balloon(QStringLiteral("Reminder"), QStringLiteral("Call <the> clinic & Sam"), 8000); },
         "Reminder", "Call <the> clinic & Sam"},
        {"a reminder, without", false,
         [](Tray& t) { t.balloon(QStringLiteral("Reminder"), QStringLiteral("Call the clinic"), 8000); }, "Reminder",
         "Call the clinic"},
        {"Do Not Disturb, without", false, [](Tray& t) { t.dnd([] {}); }, kTrayTitle, kDndUpdated},
    };
    for (const Case& c : cases) {
        os::fake::ScopedFakePlatform fp;
        fp.fake.notices.set_service(c.service);
        TrayRig rig;
        rig.tray->balloon_sink = nullptr;
        std::vector<surfaces::NoticeWay> ways;
        c.notice(*rig.tray);
        fp.fake.notices.wait_answers();
        const auto asked = fp.fake.notices.asked();
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].app_name, "Orvane");
        EXPECT_EQ(asked[0].title, c.title) << c.name;
        EXPECT_EQ(asked[0].text, c.text) << c.name;
        // The answer is taken on the GUI thread.
        const bool carded = orvane::test::run_events_until([] { return surfaces::current() != nullptr; }, 1500);
        EXPECT_EQ(carded, !c.service) << c.name;
        if (carded) {
            EXPECT_EQ(surfaces::current()->message_label()->text(),
                      QString::fromUtf8(c.title) + QLatin1Char('\n') + QString::fromUtf8(c.text));
            surfaces::current()->close();
            orvane::test::run_events_for(50);
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->inherits("QBalloonTip")) << c.name;
    }
}

// The quiet start's notice goes the same way.
TEST(Tray, TheQuietStartsNoticeGoesTheSameWay) {
    os::fake::ScopedFakePlatform fp;
    TrayRig rig;
    startup_appearance::Surfaces s;
    startup_appearance::tray_notice(s);  // no tray: nothing
    fp.fake.notices.wait_answers();
    EXPECT_TRUE(fp.fake.notices.asked().empty());
    s.tray = rig.tray->icon();
    startup_appearance::tray_notice(s);
    fp.fake.notices.wait_answers();
    ASSERT_EQ(fp.fake.notices.asked().size(), 1u);
    EXPECT_EQ(fp.fake.notices.asked()[0].title, startup_appearance::TRAY_TITLE);
    EXPECT_EQ(fp.fake.notices.asked()[0].timeout_ms, startup_appearance::TRAY_NOTICE_MS);
}

TEST(Tray, PauseRowFollowsTheSharedPause) {
    TrayRig rig;
    QAction* row = rig.tray->pause_action();
    EXPECT_EQ(row->text(), "Pause Monitoring");
    // A pause made elsewhere (a 30-minute quiet, the header) reaches the row.
    rig.paused = true;
    rig.listener(true);
    EXPECT_EQ(row->text(), "Resume Monitoring");
    EXPECT_EQ(rig.tray->icon()->toolTip(), "Orvane - Paused");
    // The row resumes through the shared setter.
    row->trigger();
    EXPECT_FALSE(rig.paused);
    EXPECT_EQ(row->text(), "Pause Monitoring");
    EXPECT_EQ(rig.tray->icon()->toolTip(), "Orvane - Active");
    // A change nobody announced is read when the menu is about to show.
    rig.paused = true;
    emit rig.tray->menu()->aboutToShow();
    EXPECT_EQ(row->text(), "Resume Monitoring");
}

TEST(Tray, LaunchModeChosenTwiceStaysChecked) {
    TrayRig rig;
    EXPECT_TRUE(rig.tray->mode_action("window")->isChecked());
    for (int round = 0; round < 2; ++round) {
        rig.balloons.clear();
        rig.tray->mode_action("tray")->trigger();
        EXPECT_EQ(rig.saved, "tray");
        EXPECT_TRUE(rig.tray->mode_action("tray")->isChecked()) << "round " << round;
        EXPECT_FALSE(rig.tray->mode_action("window")->isChecked());
        EXPECT_FALSE(rig.tray->mode_action("hello")->isChecked());
        ASSERT_EQ(rig.balloons.size(), 1u);
        EXPECT_EQ(rig.balloons[0].first, "Next time you sign in: Wait quietly in the tray.");
        EXPECT_EQ(rig.balloons[0].second, 3000);
    }
    // A choice made in Settings shows when the submenu opens.
    rig.saved = "hello";
    emit rig.tray->logon_menu()->aboutToShow();
    EXPECT_TRUE(rig.tray->mode_action("hello")->isChecked());
    EXPECT_FALSE(rig.tray->mode_action("tray")->isChecked());
}

// A watch that records what the tray handed it and whether it still runs.
struct ScriptedWatch final : os::TrayHostWatch {
    explicit ScriptedWatch(bool& running) : running_(running) { running_ = true; }
    ~ScriptedWatch() override { running_ = false; }
    std::uint64_t display_requests() const override { return 0; }
    bool& running_;
};

// The toolkit settles the kind of icon when the first one is made: with no
// tray on the desktop yet the icon waits, without asking again, until the
// desktop's watch says one appeared (from its own thread); the icon made
// then carries what changed meanwhile, and the watch ends.
TEST(Tray, TheIconWaitsForATrayAndCarriesWhatChangedMeanwhile) {
    int looks = 0;
    bool watching = false;
    std::function<void()> found;
    TrayHostLook look;
    look.now = [&] {
        ++looks;
        return false;
    };
    look.watch = [&](std::function<void()> f) {
        found = std::move(f);
        return std::make_unique<ScriptedWatch>(watching);
    };
    TrayRig rig(look);
    QSignalSpy made(rig.tray.get(), &Tray::icon_made);
    orvane::test::LogWatch log;
    EXPECT_EQ(rig.tray->icon(), nullptr);
    EXPECT_TRUE(watching);
    EXPECT_TRUE(rig.tray->waiting_for_host());
    rig.tray->show();
    EXPECT_NE(log.line_with(kNoTrayHost), "");
    rig.paused = true;
    rig.listener(true);
    QTest::qWait(300);
    EXPECT_EQ(looks, 1);  // one look, then only the watch
    EXPECT_EQ(rig.tray->icon(), nullptr);
    EXPECT_EQ(made.count(), 0);

    ASSERT_TRUE(found);
    std::thread from_the_watch([&] { found(); });
    from_the_watch.join();
    QTRY_COMPARE_WITH_TIMEOUT(made.count(), 1, 5000);
    QSystemTrayIcon* icon = rig.tray->icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(made.at(0).at(0).value<QSystemTrayIcon*>(), icon);
    EXPECT_EQ(icon->toolTip(), "Orvane - Paused");
    EXPECT_EQ(icon->contextMenu(), rig.tray->menu());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_NE(log.line_with(kTrayHostFound), "");
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"raise"});
    // Found once, the watch is over; a second word from it changes nothing.
    EXPECT_FALSE(watching);
    EXPECT_FALSE(rig.tray->waiting_for_host());
    found();
    QTest::qWait(50);
    EXPECT_EQ(made.count(), 1);
    EXPECT_EQ(looks, 1);
}

// A look that fails, or a desktop that cannot be watched, makes the icon at
// once, as the toolkit alone would.
TEST(Tray, ALookThatFailsOrNothingToWatchMakesTheIconAtOnce) {
    TrayHostLook failing;
    failing.now = []() -> bool { throw std::runtime_error("no display"); };
    TrayHostLook unwatched;
    unwatched.now = [] { return false; };
    unwatched.watch = [](std::function<void()>) { return std::unique_ptr<os::TrayHostWatch>(); };
    for (const TrayHostLook& look : {failing, unwatched}) {
        TrayRig rig(look);
        ASSERT_NE(rig.tray->icon(), nullptr);
        EXPECT_EQ(rig.tray->icon()->toolTip(), "Orvane - Active");
        EXPECT_FALSE(rig.tray->waiting_for_host());
    }
}

TEST(Tray, QuitRunsTheQuitOperation) {
    TrayRig rig;
    rig.entry(rig.tray->menu(), "Quit")->trigger();
    EXPECT_EQ(rig.calls, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace orvane::gui::shell
