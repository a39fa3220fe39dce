// A month on the Calendar (target under 15 ms per month, one task-log read):
// summarize_days over the 42 days of a month grid with 10,000 task-log
// entries, 200 reminders, 40 alarms, 30 rule windows, 10 block schedules,
// 200 goals and a day record with tasks on every day of the grid.  The
// Calendar page redraws with exactly this call, so it must stay well inside
// a frame or two.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/config_manager.h"
#include "data/day_plans.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "planning/calendar_days.h"

namespace orvane {
namespace {

// Reads as the task log does: the entries shown in place, under one lock.
class CountingLog : public TaskLogReader {
public:
    std::vector<json> entries() const override {
        ++reads;
        return rows;
    }
    void visit_entries(const std::function<void(const json&)>& fn) const override {
        std::lock_guard lk(mu);
        ++reads;
        for (const json& e : rows) fn(e);
    }
    mutable std::mutex mu;
    std::vector<json> rows;
    mutable long long reads = 0;
};

class Goals : public GoalReader {
public:
    std::vector<json> all() const override { return goals; }
    std::vector<json> goals;
};

double epoch(const QDate& d, int h, int m) {
    return static_cast<double>(QDateTime(d, QTime(h, m), Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
}

struct Month {
    bench::WorkDir dir;
    QDate today = QDate::currentDate();
    std::vector<std::string> grid;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<ConfigManager> config;
    CountingLog log;
    Goals goals;
    RhythmReport rhythm;
    json alarms = json::array();

    Month() {
        for (const auto& week : planning::month_grid(today.year(), today.month()))
            for (const std::string& d : week) grid.push_back(d);

        for (const char* name : {"calendar_missions.json", "calendar_reminders.json", "calendar_config.json"})
            QFile::remove(QString::fromStdString(dir.file(name)));
        missions = std::make_unique<MissionStore>(dir.file("calendar_missions.json"));
        for (const std::string& d : grid) {
            DailyMission m;
            m.date = d;
            m.main_goal = "Ship the thing on " + d;
            for (int t = 0; t < 6; ++t) {
                Task task;
                task.title = "Task " + std::to_string(t) + " of " + d;
                task.status = t % 3 == 0 ? "completed" : "pending";
                task.goal_id = t == 0 ? "goal-" + std::to_string(d.back() - '0') : std::string();
                m.tasks.push_back(task);
            }
            missions->set_mission(m);
        }
        missions->flush();

        // 10,000 entries over the year up to today.
        for (int i = 0; i < 10000; ++i) {
            const QDate d = today.addDays(-(i % 365));
            static const char* states[] = {"open", "done", "skipped", "removed"};
            log.rows.push_back({{"id", "log-" + std::to_string(i)},
                                {"title", "Logged task " + std::to_string(i)},
                                {"date", iso(d)},
                                {"state", states[i % 4]}});
        }

        // 200 reminders: one-shots over the month, daily, weekdays, fired,
        // dismissed and snoozed ones.
        reminders = std::make_unique<ReminderStore>(dir.file("calendar_reminders.json"));
        std::vector<json> rs;
        for (int i = 0; i < 200; ++i) {
            const QDate d = today.addDays(i % 42 - 21);
            json r{{"id", "rem-" + std::to_string(i)},
                   {"content", "Reminder number " + std::to_string(i)},
                   {"fire_at", epoch(d, 7 + i % 12, (i * 7) % 60)},
                   {"created_at", epoch(d, 6, 0)},
                   {"status", "pending"}};
            switch (i % 6) {
                case 1: r["repeat"] = "daily"; break;
                case 2: r["repeat"] = "days:mon,tue,wed,thu,fri"; break;
                case 3:
                    r["status"] = "fired";
                    r["fired_at"] = epoch(d, 9, 5);
                    break;
                case 4: r["status"] = "dismissed"; break;
                case 5:
                    r["status"] = "snoozed";
                    r["snoozed_until"] = epoch(d, 20, 0);
                    break;
                default: break;
            }
            rs.push_back(std::move(r));
        }
        reminders->restore(rs);
        reminders->flush();

        // 40 alarms: 15 daily, 25 dated over the month, some of them rung.
        for (int i = 0; i < 40; ++i) {
            json a{{"id", "al" + std::to_string(i)}, {"label", "Alarm " + std::to_string(i)}, {"hh", 5 + i % 10},
                   {"mm", (i * 11) % 60}, {"repeat", i < 15}, {"enabled", true}, {"last_fired", ""},
                   {"tone", "bell"}, {"snooze_minutes", 0}};
            if (i >= 15) {
                const QDate d = today.addDays(i - 30);
                a["on"] = iso(d);
                if (d < today) a["last_fired"] = iso(d) + " 06:00";
            }
            alarms.push_back(std::move(a));
        }

        // 30 rule windows and 10 schedules.
        config = std::make_unique<ConfigManager>(dir.file("calendar_config.json"), json::object());
        const json weekdays = {"monday", "tuesday", "wednesday", "thursday", "friday"};
        json apps_blocked = json::array(), app_windows = json::object();
        json sites_blocked = json::array(), site_windows = json::object();
        json cats_blocked = json::array(), cat_windows = json::object();
        for (int i = 0; i < 15; ++i) {
            const std::string name = "app" + std::to_string(i) + ".exe";
            apps_blocked.push_back(name);
            app_windows[name] = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"days", weekdays}};
        }
        for (int i = 0; i < 10; ++i) {
            const std::string name = "site" + std::to_string(i) + ".example";
            sites_blocked.push_back(name);
            json w{{"enabled", true}, {"start", "20:00"}, {"end", "23:00"}};
            if (i % 2) w["on"] = iso(today.addDays(i));
            site_windows[name] = w;
        }
        for (const char* c : {"video_games", "shopping", "social_media", "streaming", "gambling"}) {
            cats_blocked.push_back(c);
            cat_windows[c] = {{"enabled", true}, {"days", {"saturday", "sunday"}}};
        }
        config->set({"apps"}, {{"blocked", apps_blocked}, {"block_windows", app_windows}});
        config->set({"websites"}, {{"blocked", sites_blocked}, {"block_windows", site_windows}});
        config->set({"categories"}, {{"blocked", cats_blocked}, {"block_windows", cat_windows}});
        json schedules = json::array();
        for (int i = 0; i < 10; ++i)
            schedules.push_back({{"id", "s" + std::to_string(i)}, {"name", "Schedule " + std::to_string(i)},
                                 {"days", {"monday", "wednesday", "friday"}}, {"start_time", "08:00"},
                                 {"end_time", "12:00"}, {"enabled", true}});
        config->set({"schedules"}, schedules);
        json planned = json::object();
        for (int i = 0; i < 10; ++i)
            planned[iso(today.addDays(i - 3))] = json::array({{{"label", "Deep work"}, {"minutes", 50}}});
        config->set({"state", "tb_planned"}, planned);

        for (int i = 0; i < 200; ++i)
            goals.goals.push_back({{"id", "goal-" + std::to_string(i % 10 == 0 ? i / 10 : i + 100)},
                                   {"title", "Goal " + std::to_string(i)},
                                   {"status", i % 5 ? "active" : "completed"},
                                   {"target_date", iso(today.addDays(i % 60 - 30))},
                                   {"parent_id", i % 3 ? json("goal-1") : json()}});
        rhythm.has_enough_data = true;
        rhythm.peak_focus_hours = {9, 10};
        rhythm.best_weekday = "Tuesday";
    }

    planning::DaySources sources() {
        planning::DaySources s;
        s.today = iso(today);
        s.now = QDateTime(today, QTime(13, 30));
        s.mission_store = missions.get();
        s.task_log = &log;
        s.goal_store = &goals;
        s.config = config.get();
        s.rhythm_report = &rhythm;
        s.reminder_store = reminders.get();
        s.alarms = &alarms;
        return s;
    }
};

void BM_CalendarMonthSummaries(benchmark::State& state) {
    static Month month;
    const planning::DaySources sources = month.sources();
    month.log.reads = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto days = planning::summarize_days(month.grid, sources);
        items = 0;
        for (const auto& d : days) items += d.timed.size() + d.tasks.size() + d.chips.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["days"] = static_cast<double>(month.grid.size());
    state.counters["shown"] = static_cast<double>(items);
    // Must be 1: the log is indexed once per call, never once per day.
    state.counters["log_reads_per_month"] =
        static_cast<double>(month.log.reads) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_CalendarMonthSummaries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
