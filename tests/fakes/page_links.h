// Pages' links as a test hands them to a main window (Dashboard::attach_today,
// ...) in place of the page: each counts what the window asked of it.  A
// QObject each, so the window lets go of one the test destroys first; a test
// hands one over with `attach(window)`.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/page_links.h"

namespace orvane::test {

class CountingToday final : public QObject, public gui::dashboard::TodayLink {
public:
    int repaints = 0;
    int ticks = 0;
    void refresh_today() override { ++repaints; }
    void refresh_overview() override { ++ticks; }
    void attach(gui::dashboard::Dashboard& window) { window.attach_today(*this, *this); }
};

class CountingDayWatch final : public QObject, public gui::dashboard::DayWatchLink {
public:
    int started = 0;
    int shown = 0;
    void setup_day_watch() override { ++started; }
    void day_watch_window_shown() override { ++shown; }
    void attach(gui::dashboard::Dashboard& window) { window.attach_day_watch(*this, *this); }
};

class CountingCalendar final : public QObject, public gui::dashboard::CalendarLink {
public:
    int redraws = 0;
    int button_refreshes = 0;
    void refresh() override { ++redraws; }
    void refresh_claude_button() override { ++button_refreshes; }
    void attach(gui::dashboard::Dashboard& window) { window.attach_calendar(*this, *this); }
};

class CountingRules final : public QObject, public gui::dashboard::RulesLink {
public:
    int list_refreshes = 0;
    std::vector<bool> tabs_shown;  // true: Schedules
    void refresh_all_lists() override { ++list_refreshes; }
    void show_tab(bool schedules) override { tabs_shown.push_back(schedules); }
    void attach(gui::dashboard::Dashboard& window) { window.attach_rules(*this, *this); }
};

// Keeps the Clock sub-pages asked for and gives `answer`; `seen` (may be
// empty) is told each one as it is asked.
class ClockPages final : public QObject, public gui::dashboard::ClockLink {
public:
    std::vector<QString> asked;
    bool answer = true;
    std::function<void(const QString&)> seen;
    bool show_page(const QString& page) override {
        asked.push_back(page);
        if (seen) seen(page);
        return answer;
    }
    void attach(gui::dashboard::Dashboard& window) { window.attach_clock(*this, *this); }
};

// Keeps the ids of the templates applied; each becomes today's mission.
class TemplatesSeen final : public QObject, public gui::dashboard::TemplatesLink {
public:
    std::vector<QString> applied;
    bool apply_mission_template(const QString& id) override {
        applied.push_back(id);
        return true;
    }
    void attach(gui::dashboard::Dashboard& window) { window.attach_templates(*this, *this); }
};

}  // namespace orvane::test
