// The planning brief on a full history (target: under 30 ms, one task-log
// read): a day record for each of the 365 days before today with six tasks
// each, 25 goals of 12 steps each, and a task log of 10,000 entries
// attached to the mission store as the program attaches it.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bench_util.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/task_log_reads.h"
#include "planning/planning.h"
#include "planning/planning_brief.h"

namespace orvane {
namespace {

std::string brief_iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// A task log as the mission store holds it, counting its reads.
class BriefCountingLog : public TaskLogObserver, public TaskLogReader {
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

struct BriefYear {
    bench::WorkDir dir;
    QDate today = QDate::currentDate();
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<ClockEngine> engine;
    BriefCountingLog log;

    BriefYear() {
        for (const char* name : {"brief_missions.json", "brief_goals.json", "brief_reminders.json", "brief_config.json"})
            QFile::remove(QString::fromStdString(dir.file(name)));
        missions = std::make_unique<MissionStore>(dir.file("brief_missions.json"));
        for (int i = 1; i <= 365; ++i) {
            DailyMission m;
            m.date = brief_iso(today.addDays(-i));
            m.main_goal = "What day " + std::to_string(i) + " was for";
            for (int t = 0; t < 6; ++t) {
                Task task;
                task.title = "Task " + std::to_string(t % 4) + (t == 5 ? " again" : "");
                task.status = t % 2 ? "completed" : "pending";
                m.tasks.push_back(task);
            }
            missions->set_mission(m);
        }
        missions->flush();
        for (int i = 0; i < 10'000; ++i) {
            const std::string date = brief_iso(today.addDays(-1 - (i % 365)));
            log.rows.push_back(json{{"id", "t" + std::to_string(i)},
                                    {"title", "Logged task " + std::to_string(i % 700)},
                                    {"date", date},
                                    {"state", i % 3 ? "done" : "open"}});
        }
        missions->attach_task_log(&log);
        goals = std::make_unique<GoalStore>(dir.file("brief_goals.json"));
        for (int g = 0; g < 25; ++g) {
            const Goal root = goals->add("Goal " + std::to_string(g), NewGoal{.target_date = brief_iso(today.addDays(30 + g))});
            for (int s = 0; s < 12; ++s) goals->add("Step " + std::to_string(s), NewGoal{.parent_id = root.id});
        }
        reminders = std::make_unique<ReminderStore>(dir.file("brief_reminders.json"));
        config = std::make_unique<ConfigManager>(dir.file("brief_config.json"), json::object());
        engine = std::make_unique<ClockEngine>(config.get());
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

void BM_PlanningBrief(benchmark::State& state) {
    static BriefYear y;
    std::size_t goals = 0;
    const long long before = y.log.reads;
    for (auto _ : state) {
        const json brief = planning::planning_brief(y.stores());
        goals = brief["goals"].size();
        benchmark::DoNotOptimize(brief);
    }
    state.counters["goals"] = static_cast<double>(goals);
    state.counters["log_reads_per_brief"] =
        static_cast<double>(y.log.reads - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanningBrief)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
