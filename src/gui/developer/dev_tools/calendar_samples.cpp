#include "gui/developer/dev_tools/calendar_samples.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/day_records.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/time_blocks.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/day/today/planned_blocks.h"
#include "planning/calendar_days.h"

namespace orvane::gui::dev_tools {

namespace {

std::string s(const QString& t) { return t.toStdString(); }

std::string lower_trim(std::string text) {
    text = collapse_white(text);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

QDate today_date() { return local_now().date(); }
std::string day_from_today(int days) { return iso(today_date().addDays(days)); }

json block_rows(const std::vector<SampleBlock>& rows) {
    json out = json::array();
    for (const SampleBlock& b : rows) out.push_back(json{{"label", s(b.label)}, {"minutes", b.minutes}});
    return out;
}

int past_days(MissionStore& missions) {
    int written = 0;
    const double now = orvane::now();
    for (const PastDay& sample : dev_cal_past()) {
        const std::string date = day_from_today(-sample.days_ago);
        if (missions.mission_for(date)) continue;
        DailyMission day;
        day.date = date;
        day.main_goal.clear();
        day.no_goal_day = true;
        day.status = "active";
        // Made on its own date, so the day does not read as planned ahead.
        day.created_at = now - sample.days_ago * 86400.0;
        for (const SampleTask& t : sample.tasks) {
            Task task;
            task.title = s(t.title);
            task.status = t.done ? "completed" : "skipped";
            task.mission_date = date;
            day.tasks.push_back(std::move(task));
        }
        if (missions.add_day_gone_by(std::move(day), sample.focused_minutes)) ++written;
    }
    return written;
}

int ahead_days(MissionStore& missions) {
    int written = 0;
    for (const AheadDay& sample : dev_cal_ahead()) {
        const std::string date = day_from_today(sample.days_ahead);
        if (missions.mission_for(date)) continue;
        bool any = false;
        if (!sample.plan.mission.isEmpty()) any = set_plan_mission(missions, date, s(sample.plan.mission)).has_value();
        for (const QString& title : sample.plan.tasks)
            if (add_plan_task(missions, date, s(title))) any = true;
        if (any) ++written;
    }
    return written;
}

int sample_goals(GoalStore& goals, MissionStore& missions) {
    std::set<std::string> have;
    for (const Goal& g : goals.goals()) have.insert(lower_trim(g.title));
    int written = 0;
    for (const SampleGoal& sample : dev_cal_goals()) {
        if (have.count(lower_trim(s(sample.title)))) continue;
        NewGoal more;
        more.target_date = day_from_today(sample.target_days);
        more.horizon = horizon_for(more.target_date);
        const Goal goal = goals.add(s(sample.title), more);
        have.insert(lower_trim(goal.title));
        ++written;
        if (!sample.step.isEmpty())
            put_step_on_day(&goals, missions, goal.id, s(sample.step), day_from_today(sample.step_days));
    }
    return written;
}

bool sample_schedule(ConfigManager& config) {
    json schedule = {{"id", new_uuid4()},
                     {"name", kSampleScheduleName},
                     {"enabled", true},
                     {"days", json::array({"monday", "tuesday", "wednesday", "thursday", "friday"})},
                     {"start_time", "09:00"},
                     {"end_time", "12:00"},
                     {"apps_blocked", json::array()},
                     {"apps_moderated", json::array()},
                     {"websites_blocked", json::array()},
                     {"websites_moderated", json::array()}};
    // One change of the list, and none when the schedule is there already.
    return config.update_if([&](json& tree) {
        json& list = tree["schedules"];
        if (!list.is_array()) list = json::array();
        for (const json& e : list)
            if (e.is_object() && e.value("name", json()) == json(kSampleScheduleName)) return false;
        list.push_back(schedule);
        return true;
    });
}

bool sample_rhythm(RhythmStore& rhythm) {
    const std::optional<RhythmReport> latest = rhythm.latest();
    if (latest && latest->has_enough_data) return false;
    RhythmReport report = RhythmReport::fresh();
    report.has_enough_data = true;
    report.peak_focus_hours = {9, 10};
    report.best_weekday = "Tuesday";
    report.drift_weekday = "Friday";
    rhythm.replace(report);
    return true;
}

// "Today, Tuesday, September 23 at 9:05".
QString when_text(const QDateTime& at) {
    return q(planning::day_heading(iso(at.date()), iso(today_date()), true)) +
           QStringLiteral(" at %1:%2").arg(at.time().hour()).arg(at.time().minute(), 2, 10, QLatin1Char('0'));
}

QString hold_words(const std::string& reason) { return blocks_hold_words(reason); }

QString blocks_line(const json& blocks) {
    QStringList parts;
    for (const json& b : blocks)
        parts << QStringLiteral("%1 (%2)").arg(q(b.value("label", std::string())),
                                               q(length_text(b.value("minutes", 0.0))));
    return parts.join(QStringLiteral(", then "));
}

QString underscores_out(const std::string& word) { return q(word).replace(QLatin1Char('_'), QLatin1Char(' ')); }

}  // namespace

// ---------------------------------------------------------------- the fortnight

FortnightWritten write_sample_fortnight(const CalendarTargets& to) {
    FortnightWritten w;
    if (!to.missions) return w;
    w.past = past_days(*to.missions);
    w.ahead = ahead_days(*to.missions);
    if (to.goals) w.goals = sample_goals(*to.goals, *to.missions);
    if (to.config) w.schedule = sample_schedule(*to.config);
    if (to.rhythm) w.rhythm = sample_rhythm(*to.rhythm);
    return w;
}

QString fortnight_words(const FortnightWritten& w) {
    QString text =
        QStringLiteral("Wrote %1 days back, %2 days ahead and %3 goals").arg(w.past).arg(w.ahead).arg(w.goals);
    if (w.schedule) text += QStringLiteral(", a Deep work schedule");
    if (w.rhythm) text += QStringLiteral(" and a rhythm report");
    return text + QStringLiteral(". Anything already there was left alone.");
}

// ---------------------------------------------------------------- the timed week

TimedWritten write_sample_timed(const CalendarTargets& to) {
    TimedWritten w;
    w.has_engine = to.engine != nullptr;
    if (to.reminders) {
        std::set<std::string> waiting;
        for (const Reminder& r : to.reminders->all())
            if (r.status == REMINDER_PENDING || r.status == REMINDER_SNOOZED) waiting.insert(lower_trim(r.content));
        for (const SampleReminder& r : dev_cal_reminders()) {
            const std::string text = s(r.text);
            if (waiting.count(lower_trim(text))) continue;
            if (add_reminder_on(to.reminders, day_from_today(r.days_ahead), text, r.hour, r.minute)) {
                waiting.insert(lower_trim(text));
                ++w.reminders;
            }
        }
        const SampleReminder& walk = dev_cal_weekday_reminder();
        if (!waiting.count(lower_trim(s(walk.text))) &&
            add_reminder_on(to.reminders, day_from_today(1), s(walk.text), walk.hour, walk.minute,
                            "days:mon,tue,wed,thu,fri"))
            ++w.reminders;
    }
    if (to.engine) {
        std::set<std::pair<std::string, std::string>> have;
        for (const json& a : to.engine->alarms())
            if (a.is_object()) have.insert({lower_trim(a.value("label", std::string())), a.value("on", std::string())});
        for (const SampleReminder& a : dev_cal_alarms()) {
            const std::string day = day_from_today(a.days_ahead);
            if (have.count({lower_trim(s(a.text)), day})) continue;
            const std::optional<json> made = add_alarm_on(to.engine, day, s(a.text), a.hour, a.minute);
            if (!made) continue;
            to.engine->set_alarm_tone(made->value("id", std::string()), "silent");
            ++w.alarms;
        }
    }
    if (to.config)
        for (const auto& [days, rows] : dev_cal_blocks()) {
            const std::string day = day_from_today(days);
            if (!planned_for(*to.config, day).empty()) continue;
            if (!set_planned(*to.config, day, block_rows(rows)).empty()) ++w.block_days;
        }
    return w;
}

QString timed_words(const TimedWritten& w) {
    QString text = QStringLiteral("Wrote %1 reminders, %2 alarms (silent) and time blocks for %3 days.")
                       .arg(w.reminders)
                       .arg(w.alarms)
                       .arg(w.block_days);
    if (!w.has_engine) text += QStringLiteral(" No alarms: the Clock tab is not built.");
    return text + QStringLiteral(
                      " They are real, so they go off at their times. Remove any of them from its day. Anything "
                      "already there was left alone.");
}

// ---------------------------------------------------------------- when things go off

FiringReport firing_check(const ReminderStore* reminders, const ClockEngine* engine) {
    const double now = orvane::now();
    QStringList lines;
    int bad = 0;
    auto line = [&](bool ok, const QString& kind, const QDateTime& at, const QString& what) {
        if (!ok) ++bad;
        lines << QStringLiteral("%1  %2, %3: %4")
                     .arg(ok ? QStringLiteral("Yes") : QStringLiteral("NO"), kind, when_text(at), what);
    };
    auto due_at = [&](const std::string& id, double t) {
        for (const Reminder& r : reminders->due(t))
            if (r.id == id) return true;
        return false;
    };
    if (reminders) {
        // all() is newest created first.
        for (const Reminder& r : reminders->all()) {
            if (r.status != REMINDER_PENDING || !r.times_readable() || r.fire_at <= now) continue;
            const bool ok = !due_at(r.id, r.fire_at - 60.0) && due_at(r.id, r.fire_at);
            line(ok, QStringLiteral("reminder"), local_from_epoch(r.fire_at), q(r.content));
        }
    }
    if (engine) {
        const QDateTime local = local_from_epoch(now);
        const QDateTime this_minute(local.date(), QTime(local.time().hour(), local.time().minute()));
        for (const json& a : engine->alarms()) {
            if (!a.is_object()) continue;
            const std::string on = a.value("on", std::string());
            const json enabled = a.value("enabled", json(true));
            if (on.empty() || !(enabled.is_boolean() && enabled.get<bool>()) || on < iso(local.date())) continue;
            const QDate date = QDate::fromString(q(on), Qt::ISODate);
            const json hh = a.value("hh", json()), mm = a.value("mm", json());
            if (!date.isValid() || !hh.is_number_integer() || !mm.is_number_integer()) continue;
            const QDateTime at(date, QTime(hh.get<int>() % 24, mm.get<int>() % 60));
            if (at < this_minute) continue;
            const bool ok =
                alarm_due(a, at).due && !alarm_due(a, at.addSecs(-60)).due && !alarm_due(a, at.addDays(-1)).due;
            line(ok, QStringLiteral("alarm"), at, q(a.value("label", std::string())));
        }
    }
    const QString title = QStringLiteral("When things go off");
    if (lines.isEmpty())
        return {title, QStringLiteral("Nothing is waiting: no reminder still to come and no alarm set for a date."),
                false};
    const QString head = bad == 0
                             ? QStringLiteral("Every one goes off at its time on its day, and not a minute before.")
                             : QStringLiteral("%1 would not go off on time.").arg(bad);
    return {title, head + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')), bad > 0};
}

// ---------------------------------------------------------------- planned blocks

json blocks_sample() {
    for (const auto& [days, rows] : dev_cal_blocks())
        if (days == 0) return clean_blocks(block_rows(rows));
    return json::array();
}

StartMinute blocks_start_minute(double now) {
    const double minute = std::floor(now / 60.0) * 60.0;
    const double start = minute + (now > minute ? 120.0 : 60.0);
    StartMinute out;
    out.at = local_from_epoch(start);
    out.at.setTime(QTime(out.at.time().hour(), out.at.time().minute()));
    out.tomorrow = out.at.date() != local_from_epoch(now).date();
    return out;
}

std::string blocks_hold(const ConfigManager& config, const std::string& day_side_reason) {
    if (!day_side_reason.empty()) return day_side_reason;
    try {
        if (is_running(config)) return "running";
    } catch (...) {
        log_caught("developer blocks hold");
    }
    return {};
}

QString hold_sentence_or_nothing(const std::string& reason) {
    return reason.empty() ? QStringLiteral("nothing") : hold_words(reason);
}

QString in_a_minute_words(const ConfigManager& config, const StartMinute& minute, double now, bool put_sample,
                          const std::string& reason) {
    const std::string today = iso(local_from_epoch(now).date());
    const json blocks = planned_for(config, today);
    const long long seconds = std::llround(minute.at.toSecsSinceEpoch() - now);
    QString text = QStringLiteral("Today's %1 planned blocks start by themselves at %2, about %3 seconds from now.")
                       .arg(blocks.size())
                       .arg(minute.at.toString(QStringLiteral("H:mm")))
                       .arg(seconds);
    if (put_sample) text += QStringLiteral(" I put the sample plan on today first, since nothing was planned.");
    if (!reason.empty())
        text += QStringLiteral(
                    " Right now they would wait: %1. Once that clears, within ten minutes of the time they start, "
                    "and after that I ask first.")
                    .arg(hold_words(reason));
    else text += QStringLiteral(" Nothing is in the way, so at that time the notice shows with Not now and Stop.");
    return text;
}

QString blocks_today_words(const ConfigManager& config, const json& status, const std::string& reason, double now) {
    const QDateTime local = local_from_epoch(now);
    const std::string today = iso(local.date());
    QStringList out;
    out << QStringLiteral("Today, %1. It is %2.").arg(q(today), local.toString(QStringLiteral("H:mm"))) << QString();

    const json blocks = planned_for(config, today);
    if (blocks.empty()) out << QStringLiteral("Waiting to start: nothing planned for today.");
    else
        out << QStringLiteral("Waiting to start: %1 blocks, %2: %3")
                   .arg(blocks.size())
                   .arg(q(length_text(static_cast<double>(total_minutes(blocks)))), blocks_line(blocks));

    const std::string at = start_at(config, today);
    out << (at.empty() ? QStringLiteral("Start time: none, so nothing starts by itself today")
                       : QStringLiteral("Start time: %1, set on this day only").arg(q(clock_text(at))));

    const json active = status.is_object() ? status.value("active", json()) : json();
    if (active.is_boolean() && active.get<bool>()) {
        const json left = status.value("remaining_min", json());
        const json index = status.value("index", json()), count = status.value("count", json());
        const json label = status.value("label", json());
        out << QStringLiteral("Running now: block %1 of %2, %3, %4 min left.")
                   .arg(QString::number(index.is_number() ? index.get<long long>() : 0),
                        QString::number(count.is_number() ? count.get<long long>() : 0),
                        label.is_string() ? q(label.get<std::string>()) : QString(),
                        QString::number(left.is_number() ? std::llround(left.get<double>()) : 0));
    } else if (const json ran = ran_on(config, today); !ran.empty()) {
        out << QStringLiteral("Ran today: %1 blocks, not running now.").arg(ran.size());
    } else {
        out << QStringLiteral("Running now: nothing.");
    }

    out << QStringLiteral("In the way right now: ") + hold_sentence_or_nothing(reason);

    const StartCall call = start_due(config, now, reason);
    QString said;
    if (call.what == START) {
        said = QStringLiteral("start them (%1 min after the time)").arg(call.late_minutes);
    } else if (call.what == ASK) {
        said =
            QStringLiteral("ask first (%1 min after the time, more than %2)").arg(call.late_minutes).arg(GRACE_MINUTES);
    } else if (call.what == WAIT) {
        said = QStringLiteral("wait, since ") + hold_words(call.held.empty() ? reason : call.held);
    } else if (!at.empty()) {
        const QTime t = QTime::fromString(q(at), QStringLiteral("HH:mm"));
        const QDateTime start(local.date(), t);
        const long long minutes = std::max<long long>(0, (start.toSecsSinceEpoch() - static_cast<long long>(now)) / 60);
        said = QStringLiteral("nothing yet, due in %1 min").arg(minutes);
    } else {
        said = QStringLiteral("nothing, no start time today");
    }
    out << QStringLiteral("What the tick would do this minute: %1.").arg(said);

    QStringList ahead;
    for (const std::string& day : planned_days(config)) {
        if (day <= today) continue;
        const std::string t = start_at(config, day);
        if (!t.empty()) ahead << QStringLiteral("%1 at %2").arg(q(day), q(clock_text(t)));
    }
    if (!ahead.isEmpty())
        out << QString() << QStringLiteral("Days ahead that start by themselves: ") + ahead.join(QStringLiteral(", "));
    return out.join(QLatin1Char('\n'));
}

std::pair<QString, QString> preview_blocks_capsules(controls::UiPorts& ui, const ConfigManager* config) {
    const std::string today = iso(today_date());
    json blocks = config ? planned_for(*config, today) : json::array();
    if (blocks.empty()) blocks = blocks_sample();
    std::string at = config ? start_at(*config, today) : std::string();
    if (at.empty()) at = "09:00";
    StartCall on_time{START, today, at, 0, {}};
    StartCall late{ASK, today, at, 40, "away"};
    const QString started = q(today::blocks_started_text(on_time, blocks));
    const QString ask = q(today::blocks_ask_text(late, blocks, "away"));
    surfaces::CapsuleOptions notice;
    notice.duration_ms = kPreviewCapsuleMs;
    notice.action_label = QStringLiteral("Not now");
    notice.secondary_label = QStringLiteral("Stop");
    ui.capsule(started, notice);
    surfaces::CapsuleOptions question;
    question.duration_ms = kPreviewCapsuleMs;
    question.action_label = QStringLiteral("Start now");
    question.secondary_label = QStringLiteral("Not now");
    ui.capsule(ask, question);
    return {started, ask};
}

// ---------------------------------------------------------------- what each day holds

QString calendar_week_words(calendar_view::CalendarPage& page, const RhythmReport* rhythm) {
    std::vector<QDate> days = page.visible_days();
    if (page.mode() == QLatin1String("month")) {
        days.clear();
        for (const std::string& d : planning::week_of(iso(page.selected())))
            days.push_back(QDate::fromString(q(d), Qt::ISODate));
    }
    QStringList out;
    const std::vector<planning::DayItem> weekly = page.weekly();
    const QString focus = q(planning::focus_line(rhythm));
    if (!weekly.empty() || !focus.isEmpty()) {
        out << QStringLiteral("Every week (said once, not on each day)");
        for (const planning::DayItem& item : weekly)
            out << QStringLiteral("  [%1] %2, %3 %4")
                       .arg(q(item.kind), q(item.text), q(item.repeat), q(item.time_text()))
                       .trimmed()
                       .prepend(QStringLiteral("  "));
        if (!focus.isEmpty()) out << QStringLiteral("  ") + focus;
        out << QString();
    }
    std::vector<planning::DaySummary> summaries = page.summarize(days);
    std::sort(summaries.begin(), summaries.end(),
              [](const planning::DaySummary& a, const planning::DaySummary& b) { return a.date < b.date; });
    const std::string today = iso(today_date());
    for (const planning::DaySummary& day : summaries) {
        QString heading = q(planning::day_heading(day.date, today, true));
        if (day.planned_ahead && !day.is_past) heading += QStringLiteral("  (planned ahead)");
        out << heading;
        if (!day.mission.empty()) out << QStringLiteral("  Mission: ") + q(day.mission);
        for (const planning::DayTask& t : day.tasks) {
            QString row = QStringLiteral("  %1: %2").arg(underscores_out(t.state), q(t.title));
            if (!t.goal_title.empty()) row += QStringLiteral(" (for %1)").arg(q(t.goal_title));
            out << row;
        }
        for (const planning::DayItem& item : day.timed) {
            const std::string time = item.time_text();
            QString row = QStringLiteral("  %1 %2: %3")
                              .arg(time.empty() ? QStringLiteral("any time") : q(time), q(item.kind), q(item.text));
            QStringList extra;
            if (!item.repeat.empty()) extra << q(item.repeat);
            if (item.state != planning::ITEM_COMING) extra << underscores_out(item.state);
            if (!extra.isEmpty()) row += QStringLiteral(" (%1)").arg(extra.join(QStringLiteral(", ")));
            out << row;
        }
        if (day.blocks.is_array() && !day.blocks.empty()) {
            QString starts;
            if (!day.blocks_start.empty())
                starts = QStringLiteral(", start by themselves at ") + q(clock_text(day.blocks_start));
            out << QStringLiteral("  Time blocks (%1%2): %3")
                       .arg(underscores_out(day.blocks_state), starts, blocks_line(day.blocks));
        }
        for (const planning::DayGoal& g : day.goals)
            out << (g.done ? QStringLiteral("  Goal done: ") : QStringLiteral("  Goal due: ")) + q(g.title);
        if (day.focused_minutes > 0)
            out << QStringLiteral("  ") + q(planning::minutes_text(static_cast<double>(day.focused_minutes)));
        if (!day.best_day.empty()) out << QStringLiteral("  ") + q(day.best_day);
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace orvane::gui::dev_tools
