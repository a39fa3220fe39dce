// The Calendar tests' fixture: real stores in a temporary folder, Berlin's
// clock with today held on Wednesday, December 16 2026, and the page built
// over them with its today and now fixed.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/planning_time.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "fakes/test_util.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/toolkit/controls/elided_label.h"

namespace orvane::gui::calendar_testing {

using calendar_view::CalendarOptions;
using calendar_view::CalendarPage;

inline const QDate kToday(2026, 12, 16);  // a Wednesday
inline const QDate kTomorrow(2026, 12, 17);
inline const QDate kFriday(2026, 12, 18);

inline std::string calendar_iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// Every text a widget shows, the whole text of an eliding label included.
inline QStringList calendar_texts(const QWidget* w) {
    QStringList out;
    if (!w) return out;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        if (const auto* e = qobject_cast<const controls::ElidedLabel*>(l))
            out << e->full_text();
        else
            out << l->text();
    }
    // A timed row draws its words itself.
    if (const auto* t = qobject_cast<const calendar_view::TimedLines*>(w)) out << t->texts();
    for (const auto* t : w->findChildren<calendar_view::TimedLines*>()) out << t->texts();
    return out;
}

// The widget's own tree holds a label with exactly this text.
inline bool calendar_shows(const QWidget* w, const QString& text) { return calendar_texts(w).contains(text); }

inline QPushButton* calendar_button(const QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text && !(b->testAttribute(Qt::WA_WState_ExplicitShowHide) && b->isHidden())) return b;
    return nullptr;
}

// A clock engine whose listeners can be counted.
struct CalendarCountedEngine : ClockEngine {
    using ClockEngine::ClockEngine;
    int listeners() const { return receivers(SIGNAL(changed())); }
};

struct CalendarTest : ::testing::Test {
    test::BerlinTime berlin;
    ManualClock clock{test::local_epoch(2026, 12, 16, 10, 0)};
    ScopedClock scoped{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    MissionStore missions{dir.file("data/missions.json")};
    GoalStore goals{dir.file("data/goals.json")};
    RhythmStore rhythm{dir.file("data/rhythm.json")};
    ReminderStore reminders{dir.file("data/reminders.json")};
    std::vector<QString> opened_rules;
    std::vector<QString> opened_clock;
    std::function<ClockEngine*()> engine_getter;
    // Every save of the mission store, whatever day it wrote.
    std::shared_ptr<int> save_owner = std::make_shared<int>(0);
    int saves = 0;
    std::function<void()> on_save;
    // The page's clock on today; tests move it.
    // Today's local time on the program clock.
    void clock_at(QTime t) { clock.set_local(QDateTime(kToday, t)); }

    CalendarTest() {
        missions.add_sync_listener(save_owner, [this] {
            ++saves;
            if (on_save) on_save();
        });
    }

    CalendarOptions options() {
        CalendarOptions o;
        o.mission_store = &missions;
        o.goal_store = &goals;
        o.config = &config;
        o.rhythm_store = &rhythm;
        o.reminder_store = &reminders;
        o.clock_engine = [this] { return engine_getter ? engine_getter() : nullptr; };
        o.on_open_rules = [this](const QString& kind) { opened_rules.push_back(kind); };
        o.on_open_clock = [this](const QString& page) { opened_clock.push_back(page); };
        return o;
    }
    std::unique_ptr<CalendarPage> make(CalendarOptions o) {
        auto page = std::make_unique<CalendarPage>(std::move(o));
        page->resize(1200, 900);
        return page;
    }
    std::unique_ptr<CalendarPage> make() { return make(options()); }
    std::unique_ptr<CalendarPage> shown(CalendarOptions o) {
        auto page = make(std::move(o));
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return page;
    }
    std::unique_ptr<CalendarPage> shown() { return shown(options()); }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void plan(const QDate& day, const std::string& mission, const std::vector<std::string>& tasks) {
        if (!mission.empty()) set_plan_mission(missions, calendar_iso(day), mission, calendar_iso(kToday));
        for (const auto& t : tasks) add_plan_task(missions, calendar_iso(day), t, {}, calendar_iso(kToday));
    }
    void reminder_on(const QDate& day, int hour, const std::string& text) {
        reminders.add({.content = text, .fire_at = test::local_epoch(day.year(), day.month(), day.day(), hour, 0)});
    }
    void daily_alarm(const std::string& label) {
        config.set({"clock", "alarms"}, json::array({{{"id", "a1"}, {"label", label}, {"hh", 7}, {"mm", 30},
                                                      {"repeat", true}, {"enabled", true}, {"last_fired", ""}}}));
    }
    ~CalendarTest() override { settle(); }
};

}  // namespace orvane::gui::calendar_testing
