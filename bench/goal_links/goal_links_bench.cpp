// The task-to-goal direction as it runs on every change of today's record
// (target under 1 ms): 20 linked tasks on today's list over 500 goals, every
// pair already agreeing, so the run only reads and writes no goal.  The
// goal-store writes made while it runs are counted and reported.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "gui/day/goal_links/goal_links.h"
#include "private_home_dir.h"

namespace orvane {
namespace {

struct LinkedDay {
    bench::WorkDir dir;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<gui::goal_links::GoalLinks> links;
    int goal_writes = 0;

    LinkedDay() {
        QFile::remove(QString::fromStdString(dir.file("links_goals.json")));
        QFile::remove(QString::fromStdString(dir.file("links_missions.json")));
        goals = std::make_unique<GoalStore>(dir.file("links_goals.json"));
        missions = std::make_unique<MissionStore>(dir.file("links_missions.json"));
        std::vector<std::string> ids;
        for (int r = 0; r < 25; ++r) {
            const Goal root = goals->add("Goal " + std::to_string(r), {.horizon = "year"});
            ids.push_back(root.id);
            for (int s = 0; s < 19; ++s)
                ids.push_back(goals->add("Step " + std::to_string(s), {.horizon = "month", .parent_id = root.id}).id);
        }
        DailyMission day;
        day.main_goal = "Linked day";
        for (int i = 0; i < 20; ++i) {
            Task t;
            t.title = "Linked task " + std::to_string(i);
            t.goal_id = ids[static_cast<std::size_t>(i) * 25 + 3];
            if (i % 2 == 0) {
                t.status = "completed";
                goals->set_status(t.goal_id, GOAL_COMPLETED);
            }
            day.tasks.push_back(t);
        }
        missions->set_mission(day);
        gui::goal_links::GoalLinksParts parts;
        parts.missions = missions.get();
        parts.goals = goals.get();
        links = std::make_unique<gui::goal_links::GoalLinks>(std::move(parts));
        QObject::connect(goals.get(), &GoalStore::changed, [this] { ++goal_writes; });
    }
};

void BM_GoalLinksTasksToGoalsAgreeing(benchmark::State& state) {
    static LinkedDay day;
    day.goal_writes = 0;
    for (auto _ : state) day.links->sync_roadmap_from_tasks();
    state.counters["goals"] = static_cast<double>(day.goals->goals().size());
    state.counters["linked"] = 20;
    state.counters["goal_writes"] = day.goal_writes;
}
BENCHMARK(BM_GoalLinksTasksToGoalsAgreeing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
