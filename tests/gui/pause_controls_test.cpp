// Pausing and quieting as the main window offers them: the Focus pill's
// wording, the Quiet panel's rows and entries, the pause operations with
// their listeners, monitor calls and toasts, the status word's resume form,
// and the honesty check-in, all on a fake clock and a recording monitor.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/icons.h"
#include "gui/theme/tokens.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::gui::dashboard;

namespace {

// Records what the pause operations ask of the monitor, in order.
struct PauseRecordingMonitor : monitor::WindowMonitor {
    std::vector<std::string> calls;
    bool own_flag = false;
    double idle = 0;
    bool paused() const override { return own_flag; }
    double idle_seconds() const override { return idle; }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    void clear_in_call() override { calls.push_back("clear_in_call"); }
};

QDateTime pause_local(int hour, int minute, int day = 16) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::LocalTime);
}

double pause_epoch(const QDateTime& t) { return t.toMSecsSinceEpoch() / 1000.0; }

struct PauseRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    ManualClock clock;
    ScopedClock scoped{clock};
    std::shared_ptr<PauseRecordingMonitor> recorder = std::make_shared<PauseRecordingMonitor>();
    // The usage events are the window's outreach's.
    orvane::test::BareFrame frame;
    std::vector<QString>& usage = frame.bare_outreach.usage;
    test::CountingToday today;
    int& overview_refreshes = today.ticks;
    std::vector<bool> heard;
    test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> window;

    explicit PauseRig(WindowStores stores = {}) {
        clock.set_local(pause_local(14, 0));
        window = std::make_unique<Dashboard>(ui, frame, &config, false, stores, orvane::test::placeholder_pages());
        today.attach(*window);
        auto m = recorder;
        pause().monitor = [m] { return m; };
    }
    PauseControls& pause() { return window->pause(); }
    controls::CollapsiblePill* pill() { return window->header_parts().dnd_btn; }
    // "kind: text" of the last toast asked for.
    std::string toast() const {
        return ui.toasts.empty() ? std::string() : ui.toasts.back().first + ": " + ui.toasts.back().second;
    }
    void mute(int n) {
        const auto& types = quiet::categories();
        for (int i = 0; i < n; ++i) quiet::set_muted(config, types[i], true);
    }
    void reset_quiet() {
        quiet::clear_mutes(config);
        config.update([](json& tree) {
            settings::pause_until.put(tree, 0.0);
            settings::pause_reason.put(tree, std::string());
            settings::monitoring_paused.put(tree, false);
        });
    }
};

QImage pause_icon_image(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

QStringList pause_menu_texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a)) out << a->text();
    return out;
}

QMenu* pause_submenu(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->menu()) return a->menu();
    return nullptr;
}

}  // namespace

TEST(FocusPill, WordingTable) {
    PauseRig rig;
    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    const QImage moon = pause_icon_image(theme::icons::icon_moon(muted));
    const QImage bell_off = pause_icon_image(theme::icons::icon_bell(muted, 16, true));
    struct Case {
        const char* name;
        std::function<void()> set;
        QString text;
        QString tip_line;  // the tooltip's first line, or empty for a whole tooltip below
        QString tip;
        bool moon;
    };
    const auto first_line = [](const QString& tip) { return tip.section(QLatin1Char('\n'), 0, 0); };
    const Case cases[] = {
        {"none muted", [] {}, "Focus", {}, DND_TIP, true},
        {"four off", [&] { rig.mute(4); }, "4 off", {}, DND_TIP, false},
        {"all five", [&] { rig.mute(5); }, "All quiet", {}, ALL_QUIET_TIP, false},
        {"timed pause, afternoon",
         [&] { settings::pause_until.set(rig.config, pause_epoch(pause_local(16, 15))); },
         "Paused till 4:15 PM", "Monitoring is paused until 4:15 PM: no tracking and no screenshots until then.", {},
         true},
        {"timed pause past midnight",
         [&] { settings::pause_until.set(rig.config, pause_epoch(pause_local(0, 5, 17))); },
         "Paused till 12:05 AM", {}, {}, true},
        {"timed pause with a reason",
         [&] {
             settings::pause_until.set(rig.config, pause_epoch(pause_local(16, 15)));
             settings::pause_reason.set(rig.config, "calm   down");
         },
         "Paused till 4:15 PM",
         "Monitoring is paused until 4:15 PM (calm down): no tracking and no screenshots until then.", {}, true},
        {"paused until turned back on", [&] { settings::monitoring_paused.set(rig.config, true); }, "Paused", {},
         PAUSED_TIP, true},
        {"only the monitor's own flag", [&] { rig.recorder->own_flag = true; }, "Focus", {}, DND_TIP, true},
    };
    for (const Case& c : cases) {
        rig.reset_quiet();
        rig.recorder->own_flag = false;
        c.set();
        rig.pause()._refresh_dnd_button();
        EXPECT_EQ(rig.pill()->label_text(), c.text) << c.name;
        if (!c.tip.isEmpty()) {
            EXPECT_EQ(rig.pill()->toolTip(), c.tip) << c.name;
        }
        if (!c.tip_line.isEmpty()) {
            EXPECT_EQ(first_line(rig.pill()->toolTip()), c.tip_line) << c.name;
        }
        EXPECT_EQ(pause_icon_image(rig.pill()->icon()), c.moon ? moon : bell_off) << c.name;
    }
}

TEST(FocusPill, AReasonFromOutsideIsShownNotObeyed) {
    PauseRig rig;
    settings::pause_until.set(rig.config, pause_epoch(pause_local(16, 15)));
    settings::pause_reason.set(rig.config, "<img src=x><a href='http://e'>click</a>");
    rig.pause()._refresh_dnd_button();
    const QString tip = rig.pill()->toolTip();
    EXPECT_FALSE(tip.contains(QStringLiteral("<img"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img src=x&gt;"))) << tip.toStdString();
}

TEST(FocusPill, RepaintsWithNothingChangedTouchNoWidget) {
    PauseRig rig;
    rig.mute(2);
    rig.pause()._refresh_dnd_button();
    const int after_first = rig.pause().widget_sets();
    for (int i = 0; i < 10; ++i) rig.pause()._refresh_dnd_button();
    EXPECT_EQ(rig.pause().widget_sets(), after_first);
    // A change is painted, once.
    rig.mute(3);
    rig.pause()._refresh_dnd_button();
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("3 off"));
    EXPECT_EQ(rig.pause().widget_sets(), after_first + 1);
}

TEST(FocusPill, FlippingToAllQuietRunsTheOverviewOnceOnTheNextTurn) {
    PauseRig rig;
    rig.pause()._refresh_dnd_button();
    QCoreApplication::processEvents();
    const int before = rig.overview_refreshes;
    rig.mute(5);
    rig.pause()._refresh_dnd_button();
    rig.pause()._refresh_dnd_button();
    EXPECT_EQ(rig.overview_refreshes, before);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.overview_refreshes, before + 1);
    EXPECT_TRUE(rig.pause()._everything_quiet());
}

TEST(QuietPanel, RowsSayHowLongATypeStaysQuiet) {
    PauseRig rig;
    std::unique_ptr<QMenu> menu(rig.pause().build_quiet_menu());
    ASSERT_EQ(rig.pause().quiet_rows().size(), 5u);
    const auto sub = [&](const char* type) { return rig.pause().quiet_rows().at(type).sub->text(); };
    rig.pause()._quiet_set(quiet::NUDGES, QuietChoice::Minutes30);
    EXPECT_EQ(sub(quiet::NUDGES), QStringLiteral("Quiet \u00b7 30m left"));
    EXPECT_FALSE(rig.pause().quiet_rows().at(quiet::NUDGES).toggle->isChecked());
    rig.pause()._quiet_set(quiet::REMINDERS, QuietChoice::Minutes120);
    EXPECT_EQ(sub(quiet::REMINDERS), QStringLiteral("Quiet \u00b7 2h left"));
    rig.pause()._quiet_set(quiet::LEARNING, QuietChoice::UntilTurnedOn);
    EXPECT_EQ(sub(quiet::LEARNING), QStringLiteral("Off"));
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("3 off"));

    // With 20 seconds left, rebuilt as a click would.
    rig.clock.advance(30 * 60 - 20);
    menu.reset(rig.pause().build_quiet_menu());
    EXPECT_EQ(sub(quiet::NUDGES), QStringLiteral("Quiet \u00b7 1m left"));
    EXPECT_TRUE(rig.pause().quiet_rows().at(quiet::SELF_CARE).sub->isHidden());
    EXPECT_EQ(rig.pause().quiet_rows().at(quiet::SELF_CARE).toggle->toolTip(), QStringLiteral("On, click to mute"));

    // Only the toggle counts as use; it mutes until turned back on.
    rig.usage.clear();
    rig.pause().quiet_rows().at(quiet::SELF_CARE).toggle->click();
    EXPECT_TRUE(quiet::is_muted(rig.config, quiet::SELF_CARE));
    EXPECT_EQ(rig.usage, std::vector<QString>{QStringLiteral("quiet_used")});
    EXPECT_EQ(sub(quiet::SELF_CARE), QStringLiteral("Off"));

    EXPECT_EQ(PauseControls::_fmt_dur(45), QStringLiteral("45m"));
    EXPECT_EQ(PauseControls::_fmt_dur(60), QStringLiteral("1h"));
    EXPECT_EQ(PauseControls::_fmt_dur(90), QStringLiteral("1h 30m"));
}

TEST(QuietPanel, EntriesFollowWhatIsMutedAndPaused) {
    PauseRig rig;
    std::unique_ptr<QMenu> menu(rig.pause().build_quiet_menu());
    EXPECT_FALSE(pause_menu_texts(menu.get()).contains(QStringLiteral("Turn all back on")));
    QMenu* pause = pause_submenu(menu.get());
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause_menu_texts(pause), (QStringList{"For 30 minutes", "For 1 hour", "For 2 hours",
                                                   "Until tomorrow morning", "Until I turn it back on"}));

    rig.mute(1);
    rig.pause()._set_dnd_minutes(30);
    menu.reset(rig.pause().build_quiet_menu());
    EXPECT_TRUE(pause_menu_texts(menu.get()).contains(QStringLiteral("Turn all back on")));
    EXPECT_EQ(pause_menu_texts(pause_submenu(menu.get())).value(0), QStringLiteral("Resume now"));

    // Turn all back on clears every mute and says so.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Turn all back on")) a->trigger();
    EXPECT_FALSE(quiet::any_muted(rig.config));
    EXPECT_EQ(rig.toast(), "info: Pop-ups back on");

    // The two switches: the check-in and nudges during calls.
    std::unique_ptr<QMenu> kebab(rig.pause().build_quiet_kebab_menu(quiet::NUDGES));
    EXPECT_EQ(pause_menu_texts(kebab.get()).value(0), QStringLiteral("Quiet for 30 minutes"));
    rig.mute(1);
    kebab.reset(rig.pause().build_quiet_kebab_menu(quiet::NUDGES));
    EXPECT_EQ(pause_menu_texts(kebab.get()).value(0), QStringLiteral("Turn back on now"));
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("Ask me if I stay quiet for hours")) {
            EXPECT_TRUE(a->isChecked());
            a->setChecked(false);
        }
    }
    EXPECT_FALSE(settings::quiet_checkin_enabled.get(rig.config));
}

TEST(PauseOperations, ToggleListenersMonitorAndToasts) {
    PauseRig rig;
    // Registered while paused: heard at once.
    rig.pause()._set_dnd_minutes(30);
    rig.pause().register_pause_listener([&](bool p) { rig.heard.push_back(p); });
    EXPECT_EQ(rig.heard, std::vector<bool>{true});
    EXPECT_EQ(settings::pause_reason.get(rig.config), "Do Not Disturb");
    EXPECT_DOUBLE_EQ(settings::pause_until.get(rig.config), orvane::now() + 1800);
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Paused till 2:30 PM"));

    // A timed pause counts as paused: the toggle resumes.
    rig.recorder->calls.clear();
    EXPECT_FALSE(rig.pause().toggle_monitoring_paused());
    EXPECT_EQ(rig.toast(), "info: Do Not Disturb off, nudges are back on");
    EXPECT_EQ(settings::pause_until.get(rig.config), 0.0);
    EXPECT_EQ(settings::pause_reason.get(rig.config), "");
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Focus"));
    // Running: the toggle pauses until turned back on.
    EXPECT_TRUE(rig.pause().toggle_monitoring_paused());
    EXPECT_TRUE(settings::monitoring_paused.get(rig.config));
    EXPECT_EQ(rig.toast(), "info: Do Not Disturb on, nudges silenced");
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Paused"));
    // A timed pause replaces the indefinite one.
    rig.pause()._set_dnd_minutes(60);
    EXPECT_FALSE(settings::monitoring_paused.get(rig.config));
    rig.pause()._clear_dnd();
    EXPECT_EQ(rig.recorder->calls, (std::vector<std::string>{"resume", "pause", "resume", "resume"}));
    // Each operation told the listener again (some twice: before and after).
    EXPECT_EQ(rig.heard.front(), true);
    EXPECT_EQ(rig.heard.back(), false);
    EXPECT_NE(std::find(rig.heard.begin() + 1, rig.heard.end(), true), rig.heard.end());

    // Through the window's own names too.
    EXPECT_FALSE(rig.window->_dnd_is_active());
    rig.window->set_monitoring_paused(true);
    EXPECT_TRUE(rig.window->_dnd_is_active());
    EXPECT_TRUE(rig.heard.back());
}

TEST(PauseOperations, UntilTomorrowMorningIsTheNextSevenOClock) {
    struct Case {
        QDateTime now;
        QDateTime until;
    };
    const Case cases[] = {
        {pause_local(23, 30), pause_local(7, 0, 17)},
        {pause_local(0, 30), pause_local(7, 0)},
        {pause_local(7, 0), pause_local(7, 0, 17)},
        {pause_local(6, 59), pause_local(7, 0)},
    };
    PauseRig rig;
    for (const Case& c : cases) {
        rig.clock.set_local(c.now);
        rig.pause()._set_dnd_until_tomorrow();
        EXPECT_DOUBLE_EQ(settings::pause_until.get(rig.config), pause_epoch(c.until)) << c.now.toString().toStdString();
        rig.pause()._quiet_set(quiet::REMINDERS, QuietChoice::TomorrowMorning);
        EXPECT_DOUBLE_EQ(quiet::timer_until(rig.config, quiet::REMINDERS), pause_epoch(c.until));
    }
}

TEST(PauseOperations, AllowingNudgesOnCallsEndsTheHoldAtOnce) {
    PauseRig rig;
    rig.pause()._set_allow_nudges_in_call(true);
    EXPECT_FALSE(settings::auto_quiet_in_call.get(rig.config));
    EXPECT_EQ(rig.recorder->calls, std::vector<std::string>{"clear_in_call"});
    EXPECT_EQ(rig.toast(), "info: Nudges will now fire during calls and OBS.");
    rig.pause()._set_allow_nudges_in_call(false);
    EXPECT_TRUE(settings::auto_quiet_in_call.get(rig.config));
    EXPECT_EQ(rig.recorder->calls.size(), 1u);
    EXPECT_EQ(rig.toast(), "info: Back to staying quiet during calls and OBS.");
}

TEST(PauseOperations, AFailedWriteLeavesEveryLabelOnWhatIsStored) {
    PauseRig rig;
    rig.pause().register_pause_listener([&](bool p) { rig.heard.push_back(p); });
    rig.pause()._refresh_dnd_button();
    // The settings level is no longer a mapping: every write throws.
    rig.config.update([](json& tree) { tree["settings"] = "broken"; });
    rig.pause()._set_dnd_minutes(30);
    rig.pause()._set_dnd_indefinite();
    EXPECT_FALSE(rig.pause()._dnd_is_active());
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Focus"));
    EXPECT_FALSE(rig.heard.back());
    EXPECT_EQ(rig.toast(), "info: Do Not Disturb off, nudges are back on");
}

TEST(StatusWord, ResumeFormResumesOnALeftClickOnly) {
    PauseRig rig;
    rig.window->resize(1280, 700);
    rig.window->show();
    rig.pause()._set_dnd_minutes(30);
    auto* word = rig.window->header_parts().status_dot.data();
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(rig.pause()._dnd_button_says_paused());
    rig.pause()._status_word_as_resume(QStringLiteral("On break, 30 min left."));
    EXPECT_EQ(word->text(), QStringLiteral("Resume now"));
    EXPECT_EQ(word->toolTip(), QStringLiteral("On break, 30 min left. Click to resume now."));
    EXPECT_EQ(word->cursor().shape(), Qt::PointingHandCursor);
    const int sets = rig.pause().widget_sets();
    rig.pause()._status_word_as_resume(QStringLiteral("On break, 30 min left."));
    EXPECT_EQ(rig.pause().widget_sets(), sets);

    QTest::mouseClick(word, Qt::RightButton);
    EXPECT_TRUE(rig.pause()._dnd_is_active());
    const int before = rig.overview_refreshes;
    QTest::mouseClick(word, Qt::LeftButton);
    EXPECT_FALSE(rig.pause()._dnd_is_active());
    EXPECT_EQ(rig.overview_refreshes, before + 1);
    EXPECT_EQ(rig.toast(), "success: Nudges resumed");
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Focus"));

    // Visibility is touched only on a change.
    const int shown = rig.pause().widget_sets();
    rig.pause()._show_status_word(true);
    EXPECT_EQ(rig.pause().widget_sets(), shown);
    rig.pause()._show_status_word(false);
    rig.pause()._show_status_word(false);
    EXPECT_TRUE(word->isHidden());
    EXPECT_EQ(rig.pause().widget_sets(), shown + 1);
}

TEST(HonestyCheckin, AsksAfterHoursOfQuietAndSaysHowLong) {
    struct Case {
        double quiet_hours;
        double setting;
        const char* says;
    };
    const Case cases[] = {{2.5, 2, "about 2 hours now."}, {1.4, 1, "about 1 hour now."}};
    for (const Case& c : cases) {
        PauseRig rig;
        settings::quiet_checkin_hours.set(rig.config, c.setting);
        rig.mute(5);
        const double now = orvane::now();
        settings::quiet_streak_started_at.set(rig.config, now - c.quiet_hours * 3600);
        settings::quiet_streak_last_tick.set(rig.config, now - 60);
        rig.pause()._maybe_quiet_checkin();
        const auto& shown = rig.ui.capsules;
        ASSERT_EQ(shown.size(), 1u) << c.quiet_hours;
        EXPECT_TRUE(shown[0].first.contains(QString::fromLatin1(c.says))) << shown[0].first.toStdString();
        EXPECT_EQ(shown[0].second.duration_ms, QUIET_CHECKIN_MS);
        EXPECT_EQ(shown[0].second.action_label, QStringLiteral("Turn nudges back on"));
        EXPECT_EQ(shown[0].second.secondary_label, QStringLiteral("Do nothing"));
        EXPECT_EQ(rig.usage.back(), QStringLiteral("quiet_checkin_shown"));
        EXPECT_DOUBLE_EQ(settings::quiet_checkin_asked_at.get(rig.config), now);
        // Asked once in this stretch.
        rig.clock.advance(60);
        rig.pause()._maybe_quiet_checkin();
        EXPECT_EQ(rig.ui.capsules.size(), 1u);
    }
}

TEST(HonestyCheckin, AwayIdleDeclinedOrSwitchedOffAsksNothing) {
    PauseRig rig;
    settings::quiet_checkin_hours.set(rig.config, 1);
    rig.mute(5);
    const auto stretch = [&](double hours) {
        settings::quiet_streak_started_at.set(rig.config, orvane::now() - hours * 3600);
        settings::quiet_streak_last_tick.set(rig.config, orvane::now() - 60);
    };
    stretch(2);
    settings::away_active.set(rig.config, true);
    rig.pause()._maybe_quiet_checkin();
    settings::away_active.set(rig.config, false);
    rig.recorder->idle = 301;
    rig.pause()._maybe_quiet_checkin();
    EXPECT_TRUE(rig.ui.capsules.empty());
    rig.recorder->idle = 1;

    // Switched off: nothing asked, and the stretch does not advance.
    settings::quiet_checkin_enabled.set(rig.config, false);
    const double last = settings::quiet_streak_last_tick.get(rig.config);
    rig.clock.advance(60);
    rig.pause()._maybe_quiet_checkin();
    EXPECT_TRUE(rig.ui.capsules.empty());
    EXPECT_DOUBLE_EQ(settings::quiet_streak_last_tick.get(rig.config), last);
    settings::quiet_checkin_enabled.set(rig.config, true);

    // "Do nothing" holds off a day, across a new stretch of quiet.
    rig.pause()._maybe_quiet_checkin();
    ASSERT_EQ(rig.ui.capsules.size(), 1u);
    ASSERT_TRUE(rig.ui.capsules[0].second.on_secondary);
    rig.ui.capsules[0].second.on_secondary();
    EXPECT_EQ(rig.usage.back(), QStringLiteral("quiet_checkin_declined"));
    rig.clock.advance(20 * 3600);
    stretch(9);
    rig.pause()._maybe_quiet_checkin();
    EXPECT_EQ(rig.ui.capsules.size(), 1u);
    rig.clock.advance(5 * 3600);
    stretch(9);
    rig.pause()._maybe_quiet_checkin();
    EXPECT_EQ(rig.ui.capsules.size(), 2u);
}

TEST(HonestyCheckin, TurningNudgesBackOnEndsAnIndefinitePause) {
    PauseRig rig;
    rig.mute(2);
    rig.pause()._set_dnd_indefinite();
    rig.pause().register_pause_listener([&](bool p) { rig.heard.push_back(p); });
    rig.recorder->calls.clear();
    rig.pause()._quiet_checkin_resume();
    ASSERT_EQ(rig.ui.said.size(), 1u);
    EXPECT_EQ(rig.ui.said[0].first, QStringLiteral("Welcome back. Let's get one small thing done."));
    EXPECT_EQ(rig.ui.said[0].second.kind, QStringLiteral("success"));
    EXPECT_EQ(rig.recorder->calls, std::vector<std::string>{"resume"});
    EXPECT_FALSE(settings::monitoring_paused.get(rig.config));
    EXPECT_FALSE(quiet::any_muted(rig.config));
    EXPECT_EQ(rig.pill()->label_text(), QStringLiteral("Focus"));
    EXPECT_EQ(rig.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.usage.back(), QStringLiteral("quiet_checkin_resumed"));
}
