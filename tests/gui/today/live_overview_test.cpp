// The window's overview tick on a recording monitor and a manual clock:
// the header's status word in each state, the pills, On your screen, the
// open apps folded to five and listed at most every 4 s, the time-blocks
// card running or offering today's plan, and a failing start check logged
// once a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "ai/net_state.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "data/time_blocks.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/theme/typography.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::today {
namespace {

// Answers what a test sets and records what the tick asks of it.
struct OverviewRecordingMonitor : monitor::WindowMonitor {
    bool in_memory_pause = false;
    std::optional<std::string> front;
    std::map<std::string, double> seconds;
    std::vector<std::string> visible;
    json blocks = json{{"active", false}};
    bool call = false;
    bool fail_blocks = false;
    mutable int listings = 0;
    std::vector<std::string> calls;

    bool paused() const override { return in_memory_pause; }
    void resume() override { calls.push_back("resume"); }
    std::optional<std::string> last_app() const override { return front; }
    std::map<std::string, double> app_timers() const override { return seconds; }
    std::vector<std::string> visible_apps() const override {
        ++listings;
        return visible;
    }
    bool in_call() const override { return call; }
    json time_blocks_status() const override { return blocks; }
    bool skip_time_block() override {
        calls.push_back("skip");
        if (fail_blocks) throw std::runtime_error("private words");
        return true;
    }
    void cancel_time_blocks(const std::string& reason) override {
        calls.push_back("cancel:" + reason);
        if (fail_blocks) throw std::runtime_error("private words");
    }
};

QDateTime overview_local(int hour, int minute) { return QDateTime(QDate(2026, 12, 16), QTime(hour, minute), Qt::LocalTime); }

struct OverviewRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("missions.json")};
    ManualClock clock;
    ScopedClock scoped{clock};
    std::shared_ptr<OverviewRecordingMonitor> recorder = std::make_shared<OverviewRecordingMonitor>();
    bool with_monitor = true;
    std::unique_ptr<dashboard::Dashboard> window;

    OverviewRig() {
        clock.set_local(overview_local(8, 0));
        dashboard::WindowStores stores;
        stores.mission_store = &missions;
        dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.today = [](dashboard::Dashboard& w) { return make_today_tab(w); };
        window = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, pages);
        window->pause().monitor = [this]() -> std::shared_ptr<monitor::WindowMonitor> {
            return with_monitor ? recorder : nullptr;
        };
    }
    TodayPage* page() { return today_page_of(*window); }
    LiveOverview* live() { return live_overview_of(*window); }
    controls::CollapsibleStatus* word() { return window->header_parts().status_dot; }
    // The word as it was set (the header may show it folded to its glyph).
    QString said() {
        const QString glyph = word()->icon_text();
        return glyph.isEmpty() ? word()->label_text() : glyph + QStringLiteral(" ") + word()->label_text();
    }
    void tick() { window->refresh_overview(); }
    void pause_for(double seconds, const std::string& reason = {}) {
        config.update([&](json& tree) {
            settings::pause_until.put(tree, clock.now() + seconds);
            settings::pause_reason.put(tree, reason);
        });
    }
    QString toast() {
        surfaces::Toast* t = surfaces::current_toast(window.get());
        return t ? t->message_label()->text() : QString();
    }
    QStringList shown_rows() {
        QStringList out;
        for (const auto& row : page()->open_apps_card()->rows())
            if (row && !row->isHidden()) out << row->text();
        return out;
    }
};

TEST(BreakMinutes, RoundedHalvesToEvenNeverBelowOne) {
    EXPECT_EQ(break_minutes_left(1090, 1000), 2);  // 1.5
    EXPECT_EQ(break_minutes_left(1150, 1000), 2);  // 2.5 to the even 2
    EXPECT_EQ(break_minutes_left(1020, 1000), 1);  // 0.33, at least 1
    EXPECT_EQ(seconds_on_app(125), QStringLiteral("2m 5s on this app"));
    EXPECT_EQ(seconds_on_app(59.9), QStringLiteral("0m 59s on this app"));
}

TEST(StatusWord, EachStateOfTheHeaderWord) {
    OverviewRig rig;
    ASSERT_TRUE(rig.live() && rig.word());

    // A break, in a window whose header has no Focus button: the break
    // wording, and its click ends the break through the monitor.
    QPointer<controls::CollapsiblePill> focus = rig.window->header_parts().dnd_btn;
    rig.window->header_parts().dnd_btn = nullptr;
    rig.pause_for(150, "  calm down ");
    rig.tick();
    EXPECT_EQ(rig.said(), QStringLiteral("\u25cf On break, 2 min left  \u00b7  calm down  \u00b7  click to cancel"));
    EXPECT_EQ(rig.word()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(rig.word()->isHidden());
    QTest::mouseClick(rig.word(), Qt::LeftButton);
    EXPECT_EQ(rig.recorder->calls, std::vector<std::string>{"resume"});
    EXPECT_EQ(rig.toast(), QStringLiteral("Nudges resumed"));

    // With the Focus button, which says paused: the resume word.
    rig.window->header_parts().dnd_btn = focus;
    rig.pause_for(90, "calm down");
    rig.tick();
    EXPECT_EQ(rig.said(), QString::fromLatin1(dashboard::RESUME_WORD));
    EXPECT_TRUE(rig.word()->toolTip().startsWith(QStringLiteral("On break, 2 min left: calm down.")));

    // Its click resumes the saved pause.
    QTest::mouseClick(rig.word(), Qt::LeftButton);
    EXPECT_LE(settings::pause_until.get(rig.config), rig.clock.now());
    EXPECT_EQ(rig.toast(), QStringLiteral("Nudges resumed"));
    EXPECT_EQ(rig.said(), QString::fromUtf8(STATUS_ACTIVE));

    // A pause held by the monitor alone: "● Paused" beside a Focus button
    // that still reads Focus.
    rig.recorder->in_memory_pause = true;
    rig.tick();
    EXPECT_EQ(rig.said(), QString::fromUtf8(STATUS_PAUSED));
    EXPECT_TRUE(rig.word()->styleSheet().contains(QLatin1String(STATUS_AMBER)));
    rig.window->pause()._refresh_dnd_button();
    EXPECT_EQ(focus->label_text(), QStringLiteral("Focus"));
    rig.recorder->in_memory_pause = false;

    // Everything quiet puts the word away; it comes back as Active.
    for (const auto& type : quiet::categories()) quiet::set_muted(rig.config, type, true);
    rig.tick();
    EXPECT_TRUE(rig.word()->isHidden());
    quiet::clear_mutes(rig.config);
    rig.tick();
    EXPECT_FALSE(rig.word()->isHidden());
    EXPECT_EQ(rig.said(), QString::fromUtf8(STATUS_ACTIVE));
    EXPECT_TRUE(rig.word()->toolTip().contains(QString::fromLatin1(ACTIVE_TIP)));
    EXPECT_EQ(rig.word()->cursor().shape(), Qt::ArrowCursor);
    // A click on Active does nothing.
    rig.recorder->calls.clear();
    QTest::mouseClick(rig.word(), Qt::LeftButton);
    EXPECT_TRUE(rig.recorder->calls.empty());

    // A break of 20 s left reads 1 minute.
    rig.window->header_parts().dnd_btn = nullptr;
    rig.pause_for(20);
    rig.tick();
    EXPECT_EQ(rig.said(), QStringLiteral("\u25cf On break, 1 min left  \u00b7  click to cancel"));
    rig.window->header_parts().dnd_btn = focus;
}

TEST(HeaderPills, OfflineAndQuietInACall) {
    OverviewRig rig;
    QLabel* offline = rig.window->header_parts().offline_pill;
    QLabel* call = rig.window->header_parts().call_pill;
    ai::net_state::mark_offline();
    rig.recorder->call = true;
    rig.tick();
    EXPECT_FALSE(offline->isHidden());
    EXPECT_FALSE(call->isHidden());
    ai::net_state::mark_online();
    settings::auto_quiet_in_call.set(rig.config, false);
    rig.tick();
    EXPECT_TRUE(offline->isHidden());
    EXPECT_TRUE(call->isHidden());
}

TEST(OnYourScreen, TheAppInFrontAndItsTime) {
    OverviewRig rig;
    OnYourScreenCard* card = rig.page()->on_your_screen_card();
    EXPECT_TRUE(card->app_label()->text().contains(QString::fromLatin1(NOTHING_FOCUSED)));
    rig.recorder->front = "chrome";
    rig.recorder->seconds = {{"chrome", 125.0}};
    rig.tick();
    EXPECT_EQ(card->app_label()->text(), QStringLiteral("Google Chrome"));
    EXPECT_EQ(card->time_label()->text(), QStringLiteral("2m 5s on this app"));
    // A window title that looks like markup stays text.
    rig.recorder->front = "<b>odd</b>";
    rig.clock.advance(3);
    rig.tick();
    EXPECT_EQ(card->app_label()->textFormat(), Qt::PlainText);
    rig.recorder->front.reset();
    rig.clock.advance(3);
    rig.tick();
    EXPECT_TRUE(card->app_label()->text().contains(QString::fromLatin1(NOTHING_FOCUSED)));
    EXPECT_TRUE(card->time_label()->text().isEmpty());
    // Without a monitor the card keeps its last state.
    rig.recorder->front = "chrome";
    rig.with_monitor = false;
    rig.clock.advance(3);
    rig.tick();
    EXPECT_TRUE(card->app_label()->text().contains(QString::fromLatin1(NOTHING_FOCUSED)));
}

// The time changes on every refresh: it repaints its line and lays nothing
// out around it (each relayout of the page repainted its wrapped labels);
// a line that needs more room still gets it.
TEST(OnYourScreen, ANewTimeRepaintsItsLineAndLaysNothingOut) {
    struct Requests : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++n;
            return false;
        }
    };
    // The shipped face, whose digits are of different widths.
    ASSERT_TRUE(theme::typography::load_app_fonts());
    QWidget host;
    const QFont face(theme::typography::resolve_family());
    auto* col = new QVBoxLayout(&host);
    auto* card = new OnYourScreenCard;
    col->addWidget(card);
    col->addStretch(1);
    card->time_label()->setFont(face);
    card->show_focused_app(QStringLiteral("chrome"), 125);
    host.resize(320, 400);
    host.show();
    QApplication::processEvents();
    Requests on_host, on_card;
    host.installEventFilter(&on_host);
    card->installEventFilter(&on_card);
    const QRect line = card->time_label()->geometry();
    card->show_focused_app(QStringLiteral("chrome"), 126);
    QApplication::processEvents();
    EXPECT_EQ(card->time_label()->text(), QStringLiteral("2m 6s on this app"));
    EXPECT_EQ(card->time_label()->geometry(), line);
    EXPECT_EQ(on_card.n, 0);
    EXPECT_EQ(on_host.n, 0);

    // Other digits, and a digit less once a minute: in a proportional font
    // each reading is a little wider or narrower, and the line keeps the
    // widest room it had.
    card->show_focused_app(QStringLiteral("chrome"), 131);  // two digits of seconds: new room
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();  // the card's request, then the host's
    on_card.n = on_host.n = 0;
    for (const double seconds : {177.0, 140.0, 159.0, 155.0, 180.0, 184.0, 170.0, 125.0, 138.0}) {
        card->show_focused_app(QStringLiteral("chrome"), seconds);
        QApplication::processEvents();
        EXPECT_GE(card->time_label()->width(), card->time_label()->sizeHint().width()) << seconds;
    }
    EXPECT_EQ(on_card.n, 0);
    EXPECT_EQ(on_host.n, 0);

    card->show_focused_app(QStringLiteral("chrome"), 6000);
    QApplication::processEvents();
    EXPECT_GT(on_card.n, 0);
    EXPECT_GE(card->time_label()->width(), card->time_label()->sizeHint().width());
    EXPECT_EQ(card->time_label()->height(), line.height());

    // Another app's time takes the room its own words need.
    QWidget* holder = card->time_label()->parentWidget();
    const int wide = holder->sizeHint().width();
    card->show_focused_app(QStringLiteral("slack"), 5);
    EXPECT_LT(holder->sizeHint().width(), wide);
    EXPECT_GE(holder->sizeHint().width(), card->time_label()->sizeHint().width());
}

TEST(OpenApps, FoldedToFiveKeptUnfoldedAcrossRebuilds) {
    OverviewRig rig;
    OpenAppsCard* card = rig.page()->open_apps_card();
    rig.recorder->visible = {"alpha", "beta", "chrome", "delta", "echo", "foxtrot", "golf"};
    rig.recorder->front = "chrome";
    rig.tick();
    EXPECT_EQ(card->count_label()->text(), QStringLiteral("7 open"));
    const QStringList five = rig.shown_rows();
    ASSERT_EQ(five.size(), 5);
    EXPECT_EQ(five[2], QStringLiteral("\u25cf  Google Chrome"));
    EXPECT_TRUE(five[0].startsWith(QStringLiteral("\u25cb  ")));
    EXPECT_FALSE(card->more_button()->isHidden());
    EXPECT_EQ(card->more_button()->text(), QStringLiteral("and 2 more"));
    EXPECT_EQ(card->more_button()->toolTip(), QStringLiteral("Show all 7 open apps"));
    QTest::mouseClick(card->more_button(), Qt::LeftButton);
    EXPECT_EQ(rig.shown_rows().size(), 7);
    EXPECT_EQ(card->more_button()->text(), QStringLiteral("Show fewer"));
    // The same apps again: the rows stay as they are, not built anew.
    const QPointer<QLabel> first_row = card->rows().front();
    rig.clock.advance(6);
    rig.tick();
    EXPECT_EQ(rig.shown_rows().size(), 7);
    EXPECT_EQ(card->rows().front(), first_row);
    // Another app in front: rebuilt, still unfolded.
    rig.recorder->front = "alpha";
    rig.clock.advance(6);
    rig.tick();
    EXPECT_EQ(rig.shown_rows().size(), 7);  // a rebuild keeps it unfolded
    EXPECT_TRUE(rig.shown_rows()[0].startsWith(QStringLiteral("\u25cf  ")));
    EXPECT_EQ(rig.shown_rows()[2], QStringLiteral("\u25cb  Google Chrome"));

    rig.recorder->visible = {"alpha", "beta", "chrome", "delta", "echo"};
    rig.clock.advance(6);
    rig.tick();
    EXPECT_EQ(rig.shown_rows().size(), 5);
    EXPECT_TRUE(card->more_button()->isHidden());

    rig.recorder->visible.clear();
    rig.clock.advance(6);
    rig.tick();
    EXPECT_TRUE(card->count_label()->text().isEmpty());
    ASSERT_TRUE(card->nothing_line());
    EXPECT_EQ(card->nothing_line()->text(), QString::fromLatin1(NOTHING_ELSE_OPEN));
}

TEST(OpenApps, WindowsListedOnEveryOtherTick) {
    OverviewRig rig;
    rig.recorder->visible = {"alpha"};
    for (int t : {0, 3, 6, 9}) {
        rig.clock.set_local(overview_local(8, 0).addSecs(t));
        rig.tick();
    }
    EXPECT_EQ(rig.recorder->listings, 2);  // at 0 s and 6 s
}

// Where the window system counts what changes on screen, the windows are
// listed again only after a change (a new window, a renamed one), at least
// once a minute, and after the window was hidden; the app in front, which
// the monitor knows, follows at every look all the same.
TEST(OpenApps, ListedAgainAfterAChangeOnScreen) {
    OverviewRig rig;
    // As the program's wiring does, each look gets a monitor of its own.
    rig.window->pause().monitor = [&rig]() -> std::shared_ptr<monitor::WindowMonitor> {
        return std::shared_ptr<monitor::WindowMonitor>(std::make_shared<int>(0), rig.recorder.get());
    };
    os::fake::FakeWindowStack& stack = rig.platform.fake.window_stack;
    stack.count_changes(true);
    rig.recorder->visible = {"alpha"};
    rig.recorder->front = "alpha";
    const auto look = [&](double seconds) {
        rig.clock.advance(seconds);
        rig.tick();
    };
    rig.tick();
    EXPECT_EQ(rig.recorder->listings, 1);

    // Nothing changed on screen: the last listing stands.
    rig.recorder->visible = {"alpha", "beta"};
    look(6);
    EXPECT_EQ(rig.recorder->listings, 1);
    EXPECT_EQ(rig.shown_rows(), QStringList{QStringLiteral("\u25cf  Alpha")});

    // A window opened (or was renamed): listed again, the new app shows.
    stack.changed();
    look(6);
    EXPECT_EQ(rig.recorder->listings, 2);
    EXPECT_EQ(rig.shown_rows(), (QStringList{QStringLiteral("\u25cf  Alpha"), QStringLiteral("\u25cb  Beta")}));

    // Another app in front, nothing opened or closed: no listing, the dot moves.
    rig.recorder->front = "beta";
    look(6);
    EXPECT_EQ(rig.recorder->listings, 2);
    EXPECT_EQ(rig.shown_rows(), (QStringList{QStringLiteral("\u25cb  Alpha"), QStringLiteral("\u25cf  Beta")}));

    // What the window system does not tell shows within a minute.
    rig.recorder->visible = {"beta"};
    for (int i = 0; i < 9; ++i) look(6);
    EXPECT_EQ(rig.recorder->listings, 3);
    EXPECT_EQ(rig.shown_rows(), QStringList{QStringLiteral("\u25cf  Beta")});

    // Hidden, the window stops the counting; shown again, it lists anew.
    rig.window->show();
    rig.window->hide();
    EXPECT_EQ(stack.counting_stops(), 1);
    const int before = rig.recorder->listings;
    rig.recorder->visible = {"alpha", "beta"};
    look(6);
    EXPECT_EQ(rig.recorder->listings, before + 1);
    EXPECT_EQ(rig.shown_rows().size(), 2);

    // A window system that cannot say: every look lists.
    stack.count_changes(false);
    look(6);
    look(6);
    EXPECT_EQ(rig.recorder->listings, before + 3);
}

TEST(TimeBlocksCard, RunningPlanAndTodaysOffer) {
    OverviewRig rig;
    TimeBlocksCard* card = rig.page()->tb_card();
    rig.tick();
    EXPECT_TRUE(card->isHidden());

    rig.recorder->blocks = json{{"active", true}, {"label", "Lunch \"break\""}, {"index", 3}, {"count", 3},
                                {"remaining_min", 0.6}, {"is_break", true}, {"next_label", ""}};
    rig.tick();
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->line()->text(),
              QStringLiteral("<b>Block 3 of 3:</b> Lunch &quot;break&quot; (break) \u00b7 under a minute left \u00b7 last "
                             "block"));
    EXPECT_TRUE(card->skip_button()->isHidden());
    EXPECT_FALSE(card->end_button()->isHidden());
    EXPECT_TRUE(card->start_button()->isHidden());

    rig.recorder->blocks = json{{"active", true}, {"label", "Write"}, {"index", 1}, {"count", 3},
                                {"remaining_min", 24.5}, {"is_break", false}, {"next_label", "<i>Mail</i>"}};
    rig.tick();
    EXPECT_EQ(card->line()->text(), QStringLiteral("<b>Block 1 of 3:</b> Write \u00b7 24 min left \u00b7 next: "
                                                   "&lt;i&gt;Mail&lt;/i&gt;"));
    EXPECT_FALSE(card->skip_button()->isHidden());
    QTest::mouseClick(card->skip_button(), Qt::LeftButton);
    QTest::mouseClick(card->end_button(), Qt::LeftButton);
    EXPECT_EQ(rig.recorder->calls, (std::vector<std::string>{"skip", "cancel:Today card"}));

    // Six blocks planned for today with a set start time, none running.
    rig.recorder->blocks = json{{"active", false}};
    json six = json::array();
    for (const char* label : {"Write", "Mail", "Calls", "Review", "Plan", "Read"})
        six.push_back({{"label", label}, {"minutes", 30}});
    set_planned(rig.config, "2026-12-16", six);
    ASSERT_TRUE(set_start_at(rig.config, "2026-12-16", 9, 0));
    rig.tick();
    EXPECT_EQ(card->line()->text(),
              QStringLiteral("<b>You planned 6 time blocks for today:</b> Write (30 min), then Mail (30 min), then Calls "
                             "(30 min), then Review (30 min), and 2 more. They start at 9:00."));
    EXPECT_FALSE(card->start_button()->isHidden());
    EXPECT_TRUE(card->skip_button()->isHidden());
    EXPECT_TRUE(card->end_button()->isHidden());
    int starts = 0;
    rig.live()->start_planned_blocks = [&] { ++starts; };
    QTest::mouseClick(card->start_button(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);

    // No monitor, nothing could run them: no offer, no card.
    rig.with_monitor = false;
    rig.tick();
    EXPECT_TRUE(card->isHidden());
}

TEST(TimeBlocksCard, FailuresAreLoggedByKindOnly) {
    OverviewRig rig;
    test::LogWatch log;
    rig.recorder->blocks = json{{"active", true}, {"label", "Write"}, {"index", 1}, {"count", 2},
                                {"remaining_min", 10}, {"next_label", "Mail"}};
    rig.recorder->fail_blocks = true;
    rig.tick();
    rig.live()->tb_skip_clicked();
    rig.live()->tb_end_clicked();
    EXPECT_FALSE(log.line_with("tb skip failed: std::runtime_error").empty());
    EXPECT_FALSE(log.line_with("tb end failed: std::runtime_error").empty());
    EXPECT_TRUE(log.line_with("private words").empty());

    // A start check failing on every tick: one line a run.
    rig.live()->start_check = [] { throw std::logic_error("boom"); };
    for (int i = 0; i < 4; ++i) rig.tick();
    int lines = 0;
    for (const std::string& l : log.lines())
        if (l.find("planned blocks start check failed") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(rig.live()->start_check_failed());
}

TEST(Overview, RunsOnTheWindowsRefreshOnlyWhileTheWindowIsShown) {
    OverviewRig rig;
    rig.recorder->visible = {"alpha"};
    rig.recorder->front = "chrome";
    OnYourScreenCard* card = rig.page()->on_your_screen_card();
    int checks = 0;
    rig.live()->start_check = [&checks] { ++checks; };
    // A window never shown (a start into the tray) runs no refresh: nothing
    // is checked or listed until it shows.
    EXPECT_FALSE(rig.window->refresh_timer()->isActive());
    QTest::qWait(50);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(rig.recorder->listings, 0);
    EXPECT_TRUE(card->app_label()->text().contains(QString::fromLatin1(NOTHING_FOCUSED)));
    rig.window->show();
    EXPECT_TRUE(rig.window->refresh_timer()->isActive());
    EXPECT_EQ(checks, 1);  // a show refreshes at once
    EXPECT_EQ(rig.recorder->listings, 1);
    EXPECT_EQ(card->app_label()->text(), QStringLiteral("Google Chrome"));
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.window->refresh_timer(), "timeout"));
    EXPECT_EQ(checks, 2);
    rig.window->hide();
    EXPECT_FALSE(rig.window->refresh_timer()->isActive());
}

}  // namespace
}  // namespace orvane::gui::today
