// A connected app's largest plan on a full year (targets: check under 50 ms,
// apply under 250 ms, undo under 250 ms): 120 changes over 31 days (a
// mission and two tasks a day, 16 reminders, 6 alarms, 5 days of time
// blocks) on a mission store holding a day record for each of the 365 days
// before today, with six tasks each.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <memory>
#include <string>

#include "bench_util.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "planning/planning.h"

namespace orvane {
namespace {

std::string iso_day(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

struct Year {
    bench::WorkDir dir;
    QDate today = QDate::currentDate();
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<ClockEngine> engine;
    json plan = json::array();

    Year() {
        for (const char* name : {"plan_missions.json", "plan_goals.json", "plan_reminders.json", "plan_config.json"})
            QFile::remove(QString::fromStdString(dir.file(name)));
        missions = std::make_unique<MissionStore>(dir.file("plan_missions.json"));
        for (int i = 1; i <= 365; ++i) {
            DailyMission m;
            m.date = iso_day(today.addDays(-i));
            m.main_goal = "What day " + std::to_string(i) + " was for";
            for (int t = 0; t < 6; ++t) {
                Task task;
                task.title = "Task " + std::to_string(t) + " of " + m.date;
                task.status = t % 2 ? "completed" : "pending";
                m.tasks.push_back(task);
            }
            missions->set_mission(m);
        }
        missions->flush();
        goals = std::make_unique<GoalStore>(dir.file("plan_goals.json"));
        reminders = std::make_unique<ReminderStore>(dir.file("plan_reminders.json"));
        config = std::make_unique<ConfigManager>(dir.file("plan_config.json"), json::object());
        engine = std::make_unique<ClockEngine>(config.get());

        for (int d = 0; d < 31; ++d) {
            const std::string day = iso_day(today.addDays(d));
            plan.push_back({{"kind", "set_mission"}, {"date", day}, {"mission", "Day " + std::to_string(d) + " of the push"}});
            plan.push_back({{"kind", "add_task"}, {"date", day}, {"title", "First thing on day " + std::to_string(d)}});
            plan.push_back({{"kind", "add_task"}, {"date", day}, {"title", "Second thing on day " + std::to_string(d)}});
        }
        for (int r = 0; r < 16; ++r)
            plan.push_back({{"kind", "add_reminder"},
                            {"at", iso_day(today.addDays(1 + r)) + "T09:00"},
                            {"text", "Reminder " + std::to_string(r)}});
        for (int a = 0; a < 6; ++a)
            plan.push_back({{"kind", "add_alarm"}, {"at", iso_day(today.addDays(2 + a)) + "T07:00"}, {"label", "Up"}});
        for (int b = 0; b < 5; ++b)
            plan.push_back({{"kind", "set_blocks"},
                            {"date", iso_day(today.addDays(10 + b))},
                            {"blocks", json::array({json{{"label", "Deep work"}, {"minutes", 90}},
                                                    json{{"label", "Email"}, {"minutes", 30}}})}});
    }

    planning::Stores stores() {
        planning::Stores s;
        s.mission_store = missions.get();
        s.goal_store = goals.get();
        s.reminder_store = reminders.get();
        s.clock_engine = [this] { return engine.get(); };
        s.config = config.get();
        return s;
    }
};

Year& year() {
    static Year y;
    return y;
}

void BM_PlanCheck120(benchmark::State& state) {
    Year& y = year();
    std::size_t kept = 0;
    for (auto _ : state) {
        const planning::Check c = planning::check(y.stores(), y.plan);
        if (!c.ok) state.SkipWithError(c.problems.front().c_str());
        kept = c.changes.size();
    }
    state.counters["changes"] = static_cast<double>(kept);
}
BENCHMARK(BM_PlanCheck120)->Unit(benchmark::kMillisecond);

void BM_PlanApply120(benchmark::State& state) {
    Year& y = year();
    for (auto _ : state) {
        const planning::Applied a = planning::apply(y.stores(), y.plan);
        state.PauseTiming();
        if (!a.ok) state.SkipWithError(a.problems.front().c_str());
        planning::undo(y.stores(), a.undo);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlanApply120)->Unit(benchmark::kMillisecond);

void BM_PlanUndo120(benchmark::State& state) {
    Year& y = year();
    int undone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const planning::Applied a = planning::apply(y.stores(), y.plan);
        if (!a.ok) state.SkipWithError(a.problems.front().c_str());
        state.ResumeTiming();
        undone = planning::undo(y.stores(), a.undo).first;
    }
    state.counters["undone"] = undone;
}
BENCHMARK(BM_PlanUndo120)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
