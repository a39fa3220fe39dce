// The Clock tab, the header timer pill and the clock capsule, offscreen, on
// this machine's clock and the shared clock both held by the test.
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "core/clock.h"
#include "core/clock_settings.h"
#include "core/config_manager.h"
#include "core/sync_clock.h"
#include "data/clock_engine.h"
#include "data/timers.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/calendar_clock/clock_panel/alarm_ringer.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui {
namespace {

using clock_panel::ClockPanel;
using timer_pill::TimerPill;

constexpr double kStart = 1'765'000'000.0;

struct ClockTest : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    test::FakeUiPorts ui;
    ManualClock clock{kStart};
    ScopedClock scoped{clock};
    OffsetSyncClock shared{12.0};
    ScopedSyncClock scoped_shared{shared};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    TimerStore store{dir.file("data/timers.json")};
    std::vector<std::string>& played = ui.sounds;

    ~ClockTest() override {
        clock_capsule::close_all();
        for (auto* c : surfaces::capsule_stack()) c->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Timer countdown(long long seconds, const std::string& label = {}) {
        return store.start({.mode = "countdown", .label = label, .length_sec = seconds});
    }
    static QStringList texts(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return out;
    }
    static QAction* action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

// ------------------------------------------------------------------ Clock tab

struct ClockTab : ClockTest {
    ClockEngine engine{&config};
    int local_changes = 0;
    std::unique_ptr<ClockPanel> panel;
    ClockTab() {
        clock_panel::ClockWindow w;
        w.timer_changed_locally = [this] { ++local_changes; };
        panel = std::make_unique<ClockPanel>(ui, &config, &engine, nullptr, &store, w);
        panel->show();
    }
    QString row_name(QWidget* row) { return row->findChild<QLabel*>(QStringLiteral("clockRowName"))->text(); }
    QString row_time(QWidget* row) { return row->findChild<QLabel*>(QStringLiteral("clockRowTime"))->text(); }
    QLabel* laps_of(QWidget* row) { return row->findChild<QLabel*>(QStringLiteral("clockRowLaps")); }
};

TEST_F(ClockTab, StartsCountdownsSideBySideAndNamesThem) {
    panel->minutes_box()->setValue(0);
    panel->seconds_box()->setValue(0);
    panel->timer_start_button()->click();
    EXPECT_TRUE(store.all().empty());  // 0:00 starts nothing
    EXPECT_EQ(local_changes, 0);

    panel->seconds_box()->setValue(30);
    for (int i = 0; i < 3; ++i) panel->timer_start_button()->click();
    const std::vector<Timer> live = store.active_all();
    ASSERT_EQ(live.size(), 3u);
    std::vector<long long> lanes;
    for (const Timer& t : store.all()) lanes.push_back(t.lane);
    std::sort(lanes.begin(), lanes.end());
    EXPECT_EQ(lanes, (std::vector<long long>{0, 1, 2}));
    EXPECT_EQ(local_changes, 3);
    QWidget* row = panel->countdown_row(live[0].id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row_name(row), "Timer");
    EXPECT_EQ(row_time(row), "00:30");
    EXPECT_TRUE(panel->timers_empty_line()->isHidden());

    panel->timer_label_field()->setText("  Tea ");
    QTest::keyClick(panel->timer_label_field(), Qt::Key_Return);
    EXPECT_EQ(store.active_all().back().label, "Tea");
    EXPECT_TRUE(panel->timer_label_field()->text().isEmpty());
    EXPECT_EQ(panel->seconds_box()->value(), 30);  // the length stays

    // A countdown shows 00:00 until the pill's settle ends it; then it
    // leaves the running list for the finished one.
    clock.advance(40);
    panel->repaint_clocks();
    EXPECT_EQ(row_time(panel->countdown_row(live[0].id)), "00:00");
    const int built = panel->rows_built();
    store.settle();
    EXPECT_EQ(panel->countdown_row(live[0].id), nullptr);
    ASSERT_EQ(panel->finished_rows().size(), 4u);
    EXPECT_EQ(panel->finished_rows()[0]->findChild<QLabel*>()->text().count(QStringLiteral("  \u00b7  finished")), 1);
    EXPECT_FALSE(panel->finished_heading()->isHidden());
    EXPECT_EQ(panel->rows_built(), built);
}

TEST_F(ClockTab, PresetsAndTheStopwatch) {
    panel->start_preset(1);
    panel->start_preset(45);
    std::vector<std::string> labels;
    for (const Timer& t : store.active_all()) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1 minute", "45 minutes"}));

    panel->stopwatch_start_button()->click();
    const std::optional<Timer> watch = store.active_by_preset("flow");
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->label, "Stopwatch");
    EXPECT_EQ(watch->mode, "countup");
    QWidget* row = panel->stopwatch_row(watch->id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row_name(row), "Stopwatch");
    EXPECT_TRUE(laps_of(row)->isHidden());

    clock.advance(12);
    panel->lap(watch->id);
    clock.advance(18);
    panel->lap(watch->id);
    EXPECT_EQ(laps_of(row)->text(), "Lap 1: 00:12   Lap 2: 00:30");
    EXPECT_FALSE(laps_of(row)->isHidden());
    EXPECT_EQ(row_time(row), "00:30");
    panel->stop(watch->id);
    EXPECT_EQ(panel->laps().count(watch->id), 0u);
    EXPECT_EQ(panel->stopwatch_row(watch->id), nullptr);
    EXPECT_EQ(store.get(watch->id)->outcome, "stopped");
}

TEST_F(ClockTab, PauseFreezesTheRowAndRemoveLeavesATombstone) {
    const Timer t = countdown(600, "Tea");
    panel->full_redraw();
    QWidget* row = panel->countdown_row(t.id);
    ASSERT_TRUE(row);
    panel->toggle_pause(t.id);
    clock.advance(100);
    panel->repaint_clocks();
    EXPECT_EQ(row_time(row), "10:00");
    auto* pause = row->findChildren<QPushButton*>()[0];
    EXPECT_EQ(pause->text(), "Resume");
    EXPECT_EQ(pause->accessibleName(), "Resume Tea");
    panel->toggle_pause(t.id);
    panel->stop(t.id);
    ASSERT_EQ(panel->finished_rows().size(), 1u);
    panel->remove_finished(t.id);
    EXPECT_TRUE(panel->finished_rows().empty());
    EXPECT_EQ(store.tombstones().size(), 1u);
}

TEST_F(ClockTab, SnoozeMenuPagesAndTheSoundHint) {
    settings::alarm_snooze_minutes.set(config, 12);
    ClockPanel fresh(ui, &config, &engine, nullptr, &store);
    QComboBox* box = fresh.snooze_box();
    EXPECT_EQ(box->count(), 8);
    EXPECT_EQ(box->itemText(7), "12 minutes");
    EXPECT_EQ(box->currentIndex(), 7);
    EXPECT_EQ(box->itemText(0), "1 minute");

    EXPECT_TRUE(fresh.show_page(" ALARMS "));
    EXPECT_EQ(fresh.current_page(), "alarms");
    EXPECT_FALSE(fresh.show_page("reminders"));
    EXPECT_FALSE(fresh.show_page("calendar"));
    EXPECT_EQ(fresh.current_page(), "alarms");
    auto* reminders = new QWidget;  // the tab takes it
    ClockPanel with(ui, &config, &engine, reminders, &store);
    EXPECT_EQ(with.tabs()->count(), 4);
    EXPECT_TRUE(with.show_page("Reminders"));
    EXPECT_EQ(with.tabs()->currentWidget(), reminders);

    // Alarm sounds on (the default): no hint and the preview plays.
    EXPECT_TRUE(fresh.sound_hint()->isHidden());
    QPushButton* preview = nullptr;
    for (auto* b : fresh.findChildren<QPushButton*>())
        if (b->accessibleName() == "Hear the tone you picked") preview = b;
    ASSERT_TRUE(preview);
    preview->click();
    EXPECT_EQ(played, (std::vector<std::string>{"alarm_bell"}));
    settings::alarm_sounds_enabled.set(config, false);
    fresh.full_redraw();
    EXPECT_FALSE(fresh.sound_hint()->isHidden());
    preview->click();
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(ClockTab, AlarmsRingWithACardOrElseTheBellAndACapsule) {
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(6, 59, 50)));
    panel->alarm_label_field()->setText("Standup");
    panel->alarm_time_field()->setTime(QTime(7, 0));
    panel->alarm_daily_box()->setChecked(true);
    panel->add_alarm();
    ASSERT_EQ(panel->alarm_rows().size(), 1u);
    EXPECT_TRUE(panel->alarm_label_field()->text().isEmpty());
    EXPECT_EQ(panel->alarm_rows()[0]->findChild<QLabel*>(QStringLiteral("alarmFace"))->text(), "7:00 AM");
    EXPECT_EQ(panel->alarm_rows()[0]->findChild<QLabel*>(QStringLiteral("alarmMeta"))->text(), "Standup  \u00b7  daily");

    // The ring is the program's ringer's, not the panel's: it rings
    // whether or not a panel was built.
    int cards = 0;
    QWidget card;
    clock_panel::AlarmRinger ringer(ui, &engine, &config);
    ringer.show_card = [&](const json&, int snooze) -> QWidget* {
        ++cards;
        EXPECT_EQ(snooze, 9);
        return &card;
    };
    const int builds = panel->alarm_builds();
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(7, 0, 1)));
    engine.tick();
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(panel->alarm_builds(), builds);  // a daily ring rebuilds no row
    EXPECT_TRUE(played.empty());

    // No card could be built: the bell and a 12-second capsule.
    ringer.show_card = [](const json&, int) -> QWidget* { return nullptr; };
    ringer.ring(engine.alarms()[0]);
    EXPECT_EQ(played, (std::vector<std::string>{"reminder_bell"}));
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, "Alarm: Standup");
    EXPECT_EQ(ui.capsules[0].second.duration_ms, 12000);

    // Switching it off rebuilds the list; the face dims.
    engine.toggle_alarm(get_str(engine.alarms()[0], "id"));
    EXPECT_EQ(panel->alarm_builds(), builds + 1);
    EXPECT_TRUE(panel->alarm_rows()[0]->findChild<QLabel*>(QStringLiteral("alarmFace"))->property("off").toBool());
}

TEST_F(ClockTab, AStoreOfItsOwnWhenGivenNoneAndARepaintOnlyOnScreen) {
    ClockPanel bare(ui, &config, &engine, nullptr, nullptr);
    EXPECT_FALSE(bare.repaint_timer()->isActive());
    bare.show();
    EXPECT_TRUE(bare.repaint_timer()->isActive());
    bare.hide();
    EXPECT_FALSE(bare.repaint_timer()->isActive());
    ASSERT_TRUE(bare.timer_store());
    bare.start_preset(5);
    EXPECT_EQ(bare.timer_store()->active_all().size(), 1u);
    EXPECT_TRUE(store.all().empty());
}

// The alarm form proposes the time it opens at, not the program's start;
// a time the person set stays.
TEST_F(ClockTab, TheAlarmFormStartsFromTheTimeItOpens) {
    ClockPanel later(ui, &config, &engine, nullptr, &store);
    const QTime built = later.alarm_time_field()->time();
    clock.advance(3 * 3600 + 17 * 60);
    later.show();
    EXPECT_EQ(later.alarm_time_field()->time().hour(), local_now().time().hour());
    EXPECT_EQ(later.alarm_time_field()->time().minute(), local_now().time().minute());
    EXPECT_NE(later.alarm_time_field()->time().hour(), built.hour());
    later.hide();
    later.alarm_time_field()->setTime(QTime(6, 45));
    clock.advance(3600);
    later.show();
    EXPECT_EQ(later.alarm_time_field()->time(), QTime(6, 45));
}

// ------------------------------------------------------------------ pill

struct Pill : ClockTest {};

// The header's buttons beside the pill must not move as the seconds tick:
// in the window's own font (Inter, whose digits differ in width) the
// clock keeps one width while it keeps its shape, and grows only when an
// hour digit joins.
TEST_F(Pill, KeepsItsWidthAsTheDigitsChange) {
    if (!theme::typography::load_app_fonts() || !theme::typography::is_inter_loaded())
        GTEST_SKIP() << "the Inter font files are not here";
    countdown(20 * 60, "Write");
    TimerPill pill(ui, &store);
    pill.setStyleSheet(QStringLiteral("QWidget { font-family: \"%1\"; }").arg(theme::typography::resolve_family()));
    pill.refresh();
    std::set<int> widths;
    QStringList seen;
    // 20:00, 19:11, 18:48, 11:11, 10:00, 09:59, 01:10 on the clock.
    for (double step : {0.0, 49.0, 23.0, 457.0, 71.0, 1.0, 529.0}) {
        clock.advance(step);
        pill.tick();
        QLabel* label = pill.clock_label();
        seen << label->text();
        // The room the pill's row gives the clock.
        widths.insert(std::max(label->sizeHint().width(), label->minimumWidth()));
    }
    EXPECT_EQ(widths.size(), 1u) << seen.join(QStringLiteral(", ")).toStdString();
}

TEST_F(Pill, IdleMenuStartsPresetsAndAnyNumberOfMinutes) {
    TimerPill pill(ui, &store);
    EXPECT_TRUE(pill.idle_button()->isVisibleTo(&pill));
    std::unique_ptr<QMenu> menu(pill.build_idle_menu());
    EXPECT_EQ(texts(menu.get()),
              (QStringList{"Pomodoro  (25 min)", "Break  (5 min)", "Flow  (counts up)", "50 minutes  (50 min)", "--",
                           "Other...", "All my timers (Clock tab)", "--", "Orvane on your phone..."}));
    QSignalSpy local(&pill, &TimerPill::changed_locally);
    std::optional<int> answer = 7;
    // The card's minutes box answered by the test; a cancel rejects it.
    ui.dialog_with = [&](QDialog& card) {
        if (!answer) return int(QDialog::Rejected);
        auto* minutes = card.findChild<QSpinBox*>();
        if (!minutes) return int(QDialog::Rejected);
        minutes->setValue(*answer);
        return int(QDialog::Accepted);
    };
    action(menu.get(), "Other...")->trigger();
    std::optional<Timer> t = store.active();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->label, "7 minutes");
    EXPECT_EQ(t->length_sec, 420);
    EXPECT_EQ(t->lane, 0);
    EXPECT_EQ(local.count(), 1);
    answer.reset();
    action(menu.get(), "Other...")->trigger();  // cancelled
    EXPECT_EQ(local.count(), 1);
    answer = 1;
    clock.advance(1);
    action(menu.get(), "Other...")->trigger();
    EXPECT_EQ(store.active_all().size(), 2u);
    EXPECT_EQ(store.all()[0].label, "1 minute");

    QString opened;
    pill.open_clock_tab = [&](const QString& page) { opened = page; };
    action(menu.get(), "All my timers (Clock tab)")->trigger();
    EXPECT_EQ(opened, "timers");
    action(menu.get(), "Flow  (counts up)")->trigger();
    EXPECT_EQ(store.active_by_preset("flow")->mode, "countup");
}

TEST_F(Pill, LeadsWithTheTimerThatEndsNext) {
    const Timer paused = countdown(120, "Steep");
    store.pause(paused.id);
    const Timer running = countdown(1200, "Write");
    TimerPill pill(ui, &store);
    EXPECT_FALSE(pill.idle_button()->isVisibleTo(&pill));
    EXPECT_EQ(pill.name_label()->text(), "Write");
    EXPECT_EQ(pill.clock_label()->text(), "20:00");
    EXPECT_EQ(pill.more_chip()->text(), "and 1 more");
    EXPECT_EQ(pill.running_pill()->toolTip(), "Write, ends next of 2 timers running");
    EXPECT_EQ(pill.running_pill()->accessibleName(), "Write, ends next of 2 timers running, 20:00");
    EXPECT_EQ(pill.pause_button()->accessibleName(), "Pause Write");
    EXPECT_FALSE(pill.pause_button()->property("paused").toBool());

    std::unique_ptr<QMenu> menu(pill.build_running_menu());
    EXPECT_EQ(texts(menu.get()), (QStringList{"Write   20:00", "    Pause Write", "    Stop Write", "--",
                                              "Steep   02:00", "    Resume Steep", "    Stop Steep", "--",
                                              "Open the Clock tab"}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    action(menu.get(), "    Resume Steep")->trigger();
    EXPECT_FALSE(store.get(paused.id)->paused());

    // The pill's own buttons act on the timer it shows at that moment.
    pill.pause_button()->click();
    EXPECT_TRUE(store.get(paused.id)->paused());  // Steep ends next now
    EXPECT_FALSE(store.get(running.id)->paused());
    pill.set_collapsed(true);
    EXPECT_FALSE(pill.name_label()->isVisibleTo(&pill));
    EXPECT_TRUE(pill.clock_label()->isVisibleTo(&pill));
    pill.stop_button()->click();
    EXPECT_EQ(store.get(running.id)->outcome, "stopped");
    store.stop(paused.id);
    pill.refresh();
    EXPECT_TRUE(pill.idle_button()->isVisibleTo(&pill));
    EXPECT_TRUE(pill.idle_button()->text().isEmpty());  // collapsed: the icon alone
}

TEST_F(Pill, TheTickSettlesAndRingsOnlyWhatRanOutJustNow) {
    TimerPill pill(ui, &store);
    QSignalSpy local(&pill, &TimerPill::changed_locally);
    QSignalSpy rang(&pill, &TimerPill::timer_finished);
    for (int i = 0; i < 3; ++i) countdown(60);
    clock.advance(60.5);
    pill.tick();
    EXPECT_EQ(local.count(), 1);
    EXPECT_EQ(rang.count(), 3);
    EXPECT_TRUE(pill.idle_button()->isVisibleTo(&pill));

    // Noticed five minutes after its end (the computer slept): settled, no bell.
    countdown(60);
    clock.advance(60 + 300);
    pill.tick();
    EXPECT_EQ(local.count(), 2);
    EXPECT_EQ(rang.count(), 3);
    EXPECT_EQ(store.recent_ended(1)[0].outcome, "finished");
    pill.tick();
    EXPECT_EQ(local.count(), 2);  // each ends once
}

TEST_F(Pill, TheFirstTickReachesNoConnectedSlot) {
    const Timer t = countdown(60);
    clock.advance(61);
    int heard = 0;
    TimerPill pill(ui, &store);
    QObject::connect(&pill, &TimerPill::changed_locally, [&] { ++heard; });
    QObject::connect(&pill, &TimerPill::timer_finished, [&](const json&) { ++heard; });
    QCoreApplication::processEvents();
    EXPECT_EQ(store.get(t.id)->outcome, "finished");
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(pill.tick_timer()->isActive());
}

TEST(PillTexts, SummaryAndMore) {
    EXPECT_EQ(timer_pill::running_summary(1, "Break"), "Break");
    EXPECT_EQ(timer_pill::running_summary(3, "Break"), "Break, ends next of 3 timers running");
    EXPECT_EQ(timer_pill::running_summary(2, " "), "Timer, ends next of 2 timers running");
    EXPECT_EQ(timer_pill::more_label(2), "and 1 more");
    EXPECT_EQ(timer_pill::more_label(4), "and 3 more");
    EXPECT_EQ(timer_pill::more_label(0), "and 0 more");
}

// ------------------------------------------------------------------ capsule

struct Capsule : ClockTest {};

TEST_F(Capsule, OneWindowPerTimerPlacedByCount) {
    const Timer watch = store.start({.preset = "flow", .mode = "countup"});
    clock_capsule::ClockCapsule* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        clock_capsule::ClockCapsule* c = clock_capsule::pop_capsule(&store, watch.id);
        ASSERT_TRUE(c);
        if (!first) first = c;
        EXPECT_EQ(c, first);
    }
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<clock_capsule::ClockCapsule*>(w) && w->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(first->title_label()->text(), "STOPWATCH");

    const Timer timer = countdown(300);
    clock_capsule::ClockCapsule* second = clock_capsule::pop_capsule(&store, timer.id);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title_label()->text(), "TIMER");
    EXPECT_EQ(second->time_label()->text(), "05:00");
    EXPECT_EQ(second->x() + second->width(), first->x() + first->width() - 24);
    EXPECT_EQ(second->y(), first->y() + 24);

    const Timer cowork = store.start({.preset = "cowork", .mode = "countdown", .label = "Deep work", .length_sec = 60});
    clock_capsule::ClockCapsule* third = clock_capsule::pop_capsule(&store, cowork.id);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->title_label()->text(), "CO-WORK: DEEP WORK");
    EXPECT_EQ(third->accessibleName(), "Co-work: Deep work, 01:00");

    EXPECT_EQ(clock_capsule::pop_capsule(&store, ""), nullptr);
    EXPECT_EQ(clock_capsule::pop_capsule(&store, "nobody"), nullptr);
    EXPECT_EQ(clock_capsule::close_all(), 3);
    EXPECT_TRUE(store.get(watch.id)->active());
    EXPECT_EQ(clock_capsule::popped_out(watch.id), nullptr);
}

TEST_F(Capsule, FollowsItsTimerToTheEnd) {
    const Timer t = countdown(30, "Tea");
    int changes = 0, back = 0;
    clock_capsule::ClockCapsule* c = clock_capsule::pop_capsule(
        &store, t.id, [&] { ++back; }, [&] { ++changes; });
    ASSERT_TRUE(c);
    c->pause_button()->click();
    EXPECT_TRUE(store.get(t.id)->paused());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->pause_button()->text(), "Resume");
    EXPECT_EQ(c->pause_button()->accessibleName(), "Resume Tea");
    c->pause_button()->click();
    clock.advance(31);
    store.settle();
    EXPECT_EQ(c->time_label()->text(), "done");
    EXPECT_FALSE(c->pause_button()->isEnabled());

    // Removed from the store: the capsule closes at once.
    QPointer<clock_capsule::ClockCapsule> alive(c);
    store.remove(t.id);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(clock_capsule::popped_out(t.id), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    const Timer u = countdown(30);
    clock_capsule::ClockCapsule* d = clock_capsule::pop_capsule(&store, u.id, [&] { ++back; });
    d->pop_in_button()->click();
    EXPECT_EQ(back, 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(store.get(u.id)->active());
}

TEST_F(Capsule, PoppedFromTheTabComesBackOnItsPage) {
    ClockEngine engine(&config);
    QString asked;
    clock_panel::ClockWindow w;
    w.open_clock_tab = [&](const QString& page) {
        asked = page;
        return true;
    };
    ClockPanel panel(ui, &config, &engine, nullptr, &store, w);
    panel.start_stopwatch();
    const Timer watch = *store.active();
    panel.pop_out(watch.id);
    clock_capsule::ClockCapsule* c = clock_capsule::popped_out(watch.id);
    ASSERT_TRUE(c);
    c->pop_back_in();
    EXPECT_EQ(asked, "stopwatch");
    // Without the window's way the tab turns to the page itself.
    ClockPanel alone(ui, &config, &engine, nullptr, &store);
    alone.pop_out(watch.id);
    clock_capsule::popped_out(watch.id)->pop_back_in();
    EXPECT_EQ(alone.current_page(), "stopwatch");
}

}  // namespace
}  // namespace orvane::gui
