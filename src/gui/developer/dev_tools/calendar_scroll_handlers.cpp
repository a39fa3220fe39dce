// The developer handlers of calendar and planned blocks; scroll and wheel.
//
// The Calendar buttons write only through the day-plan, time-block, goal,
// reminder and alarm operations the Calendar's own day uses, each kind only
// where nothing of it is yet, after the sample question.  The scroll and
// wheel buttons write nothing.
#include <QDialog>
#include <QPointer>
#include <exception>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "data/day_plans.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "data/time_blocks.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/developer/dev_tools/calendar_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/developer/dev_tools/scroll_probes.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/planned_blocks.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::dev_tools {

namespace {

using calendar_view::CalendarPage;
using dashboard::Dashboard;

CalendarTargets targets(Dashboard& w) {
    const auto& st = w.stores();
    return {st.mission_store, st.goal_store, w.config(), st.rhythm_store, st.reminder_store, w.clock_engine()};
}

// The Calendar page, built now when nobody has opened it yet.
CalendarPage* calendar_page(Dashboard& w) {
    w.build_page(QStringLiteral("Calendar"));
    return w.findChild<CalendarPage*>();
}

void redraw_calendar(Dashboard& w) {
    try {
        w.refresh_calendar();
    } catch (...) {
        log_caught("developer calendar redraw");
    }
}

std::shared_ptr<today::PlannedBlocks> planned_blocks(Dashboard& w) { return today::planned_blocks_of(w); }

// What holds today's blocks back: without the day side nothing can run
// them; a failure to read counts as nothing.
std::string hold_reason(Dashboard& w) {
    std::string reason;
    if (const auto blocks = planned_blocks(w)) {
        try {
            reason = blocks->hold_reason();
        } catch (...) {
            log_caught("developer blocks hold");
        }
    } else {
        reason = "not_watching";
    }
    return w.config() ? blocks_hold(*w.config(), reason) : reason;
}

json monitor_blocks_status(Dashboard& w) {
    try {
        return monitor::window_monitor_of(w.monitor())->time_blocks_status();
    } catch (...) {
        return json();
    }
}

void refresh_today_blocks(Dashboard& w) {
    try {
        if (auto* live = today::live_overview_of(w)) live->refresh_time_blocks_card();
    } catch (...) {
        log_caught("developer Today blocks card");
    }
}

// ---------------------------------------------------------------- the Calendar buttons

void sample_fortnight(DevTools& dev) {
    Dashboard& w = dev.window();
    if (!w.stores().mission_store) return;
    SampleQuestion ask;
    ask.title = QStringLiteral("Calendar: fill a sample fortnight");
    ask.writes = {QStringLiteral("Five sample days gone by, each with tasks done and not done and focused minutes, on "
                                 "any of the last six days that has nothing on it."),
                  QStringLiteral("Four planned days ahead (missions and tasks) on days that have nothing planned yet."),
                  QStringLiteral("Three sample goals with dates, one with a step put on a day, in your goals."),
                  QStringLiteral("A weekday \"Deep work\" block schedule that blocks nothing, in your schedules, and a "
                                 "rhythm report if you have none yet. These two stay on this computer.")};
    ask.synced = true;
    ask.undo = QStringLiteral(
        "Nothing already there is overwritten. Clear a day from its own panel on the Calendar, delete a goal from "
        "its Edit, and the schedule from Apps & Sites, Schedules.");
    if (!dev_confirm_samples(dev, ask)) return;
    const FortnightWritten written = write_sample_fortnight(targets(w));
    if (written.schedule) {
        try {
            w.refresh_all_lists();
        } catch (...) {
            log_caught("developer schedules refresh");
        }
    }
    redraw_calendar(w);
    dev.dev_result(QStringLiteral("Sample fortnight"), fortnight_words(written));
}

void open_calendar(DevTools& dev) {
    Dashboard& w = dev.window();
    CalendarPage* page = calendar_page(w);
    if (!page) {
        dev.dev_result(QStringLiteral("Calendar"), QStringLiteral("The Calendar is not built."), true);
        return;
    }
    w.switch_to_tab(QStringLiteral("Calendar"));
    page->go_today();
}

void calendar_report(DevTools& dev) {
    Dashboard& w = dev.window();
    CalendarPage* page = calendar_page(w);
    if (!page) {
        dev.dev_result(QStringLiteral("Calendar"), QStringLiteral("The Calendar is not built."), true);
        return;
    }
    std::optional<RhythmReport> rhythm;
    if (RhythmStore* store = w.stores().rhythm_store) rhythm = store->latest();
    dev.dev_result(QStringLiteral("What each day holds"), calendar_week_words(*page, rhythm ? &*rhythm : nullptr));
}

void sample_timed(DevTools& dev) {
    Dashboard& w = dev.window();
    SampleQuestion ask;
    ask.title = QStringLiteral("Calendar: fill a sample week of reminders, alarms and blocks");
    ask.writes = {QStringLiteral("Five sample reminders in your reminders, four on the next four days and \"Take a "
                                 "short walk\" at 15:00 every weekday. They are real: they show at their times."),
                  QStringLiteral("Two one-time alarms on the Clock tab, with the Silent tone. They ring at their "
                                 "times. Alarms stay on this computer."),
                  QStringLiteral("Two days of time blocks planned ahead, which stay on this computer too.")};
    ask.synced = true;
    ask.undo = QStringLiteral(
        "None is added twice. Remove any of them from its day on the Calendar, or the reminders from the Reminders "
        "tab.");
    if (!dev_confirm_samples(dev, ask)) return;
    const TimedWritten written = write_sample_timed(targets(w));
    redraw_calendar(w);
    dev.dev_result(QStringLiteral("Sample week"), timed_words(written));
}

void check_firing(DevTools& dev) {
    Dashboard& w = dev.window();
    const FiringReport r = firing_check(w.stores().reminder_store, w.clock_engine());
    dev.dev_result(r.title, r.message, r.error);
}

void start_planned(DevTools& dev) {
    Dashboard& w = dev.window();
    const QString title = QStringLiteral("Planned blocks");
    const std::string today = today_str();
    if (!w.config() || planned_for(*w.config(), today).empty()) {
        dev.dev_result(
            title, QStringLiteral("Nothing is planned for today. Put blocks on today's day on the Calendar first."));
        return;
    }
    int started = 0;
    if (const auto blocks = planned_blocks(w)) {
        try {
            started = blocks->start(today, true);
        } catch (...) {
            log_caught("developer planned blocks start");
            started = 0;
        }
    }
    if (started > 0)
        dev.dev_result(title, QStringLiteral("Started %1 blocks and took them off today's day.").arg(started));
    else
        dev.dev_result(title, QStringLiteral("They did not start: I run blocks only while the monitor is running."),
                       true);
}

void start_in_a_minute(DevTools& dev) {
    Dashboard& w = dev.window();
    const QString title = QStringLiteral("Start by themselves");
    ConfigManager* config = w.config();
    if (!config) {
        dev.dev_result(title, QStringLiteral("The time was not set."), true);
        return;
    }
    const double now = orvane::now();
    const StartMinute minute = blocks_start_minute(now);
    if (minute.tomorrow) {
        dev.dev_result(
            title, QStringLiteral("It is too close to midnight to try this today. Try again after midnight."), true);
        return;
    }
    const std::string today = iso(local_from_epoch(now).date());
    bool put_sample = false;
    if (planned_for(*config, today).empty()) put_sample = !set_planned(*config, today, blocks_sample()).empty();
    const bool set =
        set_start_at(*config, today, json(minute.at.time().hour()), json(minute.at.time().minute()), now).has_value();
    refresh_today_blocks(w);
    redraw_calendar(w);
    if (!set) {
        dev.dev_result(title, QStringLiteral("The time was not set."), true);
        return;
    }
    dev.dev_result(title, in_a_minute_words(*config, minute, now, put_sample, hold_reason(w)));
}

void blocks_today_report(DevTools& dev) {
    Dashboard& w = dev.window();
    if (!w.config()) {
        dev.dev_result(QStringLiteral("Today's planned blocks"), QStringLiteral("There is no configuration."), true);
        return;
    }
    dev.dev_result(QStringLiteral("Today's planned blocks"),
                   blocks_today_words(*w.config(), monitor_blocks_status(w), hold_reason(w), orvane::now()));
}

void tomorrow_morning(DevTools& dev) {
    Dashboard& w = dev.window();
    MissionStore* missions = w.stores().mission_store;
    if (!missions) return;
    const std::string day = tomorrow();
    std::optional<DailyMission> record = missions->mission_for(day);
    bool planned = false;
    if (!record || (record->main_goal.empty() && record->tasks.empty())) {
        const PlannedDay& plan = dev_tomorrow_plan();
        SampleQuestion ask;
        ask.title = QStringLiteral("Calendar: pretend it is tomorrow morning");
        ask.writes = {QStringLiteral(
            "Nothing is planned for tomorrow, so first a small sample plan for tomorrow: the mission \"Write the "
            "calendar changelog and send it to the beta testers\" and three tasks. That plan is real and stays on "
            "tomorrow; the preview page itself saves nothing.")};
        ask.synced = true;
        ask.undo = QStringLiteral("Clear this day on tomorrow's panel on the Calendar takes it off.");
        if (!dev_confirm_samples(dev, ask)) return;
        set_plan_mission(*missions, day, plan.mission.toStdString());
        for (const QString& title : plan.tasks) add_plan_task(*missions, day, title.toStdString());
        record = missions->mission_for(day);
        planned = record.has_value();
    }
    try {
        day_page::DayPages* pages = day_page::day_pages_of(w);
        if (!pages) throw std::runtime_error("the day page is not built");
        day_page::OpenRequest open;
        open.mode = QStringLiteral("new");
        open.takeover = true;
        open.preview_plan = record ? record->to_json() : json::object();
        if (!pages->open_day_page(open)) throw std::runtime_error("the day page did not open");
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Tomorrow morning"),
                       QStringLiteral("Could not open it: ") + QString::fromStdString(e.what()), true);
    }
    if (planned)
        dev.dev_toast(QStringLiteral("Nothing was planned for tomorrow, so I planned a small sample day first."));
    redraw_calendar(w);
}

// ---------------------------------------------------------------- scroll and wheel

void mission_prompt_many_tasks(DevTools& dev) {
    Dashboard& w = dev.window();
    try {
        std::shared_ptr<ai::MissionEngine> engine;
        if (auto ai = std::dynamic_pointer_cast<ai::AIEngine>(w.get_ai())) engine = ai::mission_engine_of(ai);
        daily_mission::DailyMissionPrompt prompt(w.ui(), engine, w.stores().profile_store, {}, &w, false,
                                                 presets::sample_mission_many_tasks());
        prompt.setWindowTitle(QString::fromLatin1(presets::DEV_PROMPT_TITLE));
        // Nothing listens to created: confirming or saving here writes nothing.
        w.ui().run_dialog(prompt);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Mission prompt"),
                       QStringLiteral("Could not open it: ") + QString::fromStdString(e.what()));
    }
}

void wheel_playground(DevTools& dev) {
    QPointer<QDialog> dialog(make_wheel_playground(&dev.window()));
    dev.window().ui().run_dialog(*dialog);
    delete dialog.data();
}

void smooth_scroll_switch(DevTools& dev) {
    const QString said = toggle_smooth_scroll();
    try {
        dev.window().ui().toast(&dev.window(), QStringLiteral("info"), said);
    } catch (...) {
        log_caught("developer smooth scrolling toast");
    }
}

}  // namespace

void register_calendar_scroll_handlers(HandlerRegistry& r) {
    r.add("_dev_calendar_sample_fortnight", [](DevTools& dev, const json&) { sample_fortnight(dev); });
    r.add("_dev_open_calendar", [](DevTools& dev, const json&) { open_calendar(dev); });
    r.add("_dev_calendar_report", [](DevTools& dev, const json&) { calendar_report(dev); });
    r.add("_dev_calendar_sample_timed", [](DevTools& dev, const json&) { sample_timed(dev); });
    r.add("_dev_calendar_firing_check", [](DevTools& dev, const json&) { check_firing(dev); });
    r.add("_dev_start_planned_blocks", [](DevTools& dev, const json&) { start_planned(dev); });
    r.add("_dev_blocks_start_in_a_minute", [](DevTools& dev, const json&) { start_in_a_minute(dev); });
    r.add("_dev_blocks_today_report", [](DevTools& dev, const json&) { blocks_today_report(dev); });
    r.add("_dev_blocks_start_preview",
          [](DevTools& dev, const json&) { preview_blocks_capsules(dev.window().ui(), dev.window().config()); });
    r.add("_dev_pretend_tomorrow_morning", [](DevTools& dev, const json&) { tomorrow_morning(dev); });

    r.add("_dev_mission_prompt_many_tasks", [](DevTools& dev, const json&) { mission_prompt_many_tasks(dev); });
    r.add("_dev_wheel_guard_playground", [](DevTools& dev, const json&) { wheel_playground(dev); });
    r.add("_dev_toggle_smooth_scroll", [](DevTools& dev, const json&) { smooth_scroll_switch(dev); });
}

}  // namespace orvane::gui::dev_tools
