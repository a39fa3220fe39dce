// The Roadmap page's rebuild with 300 goals over four levels (4 years, 16
// quarters, 64 months, 216 weeks; a third of the weeks done), offscreen:
// the whole tree drawn again from the goal store and laid out, the old tree
// gone.  Reports the median and the 95th percentile.  Target: under 80 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <vector>

#include "data/goal_store.h"
#include "fakes/ui_ports.h"
#include "gui/day/goals_view/goals_view.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 30;

int fill_goals(GoalStore& store) {
    int made = 0;
    const auto add = [&](const std::string& title, const char* horizon, const std::optional<std::string>& parent) {
        NewGoal more;
        more.horizon = horizon;
        more.parent_id = parent;
        ++made;
        return store.add(title, more).id;
    };
    int month_no = 0;
    for (int y = 0; y < 4; ++y) {
        const std::string year = add("A year-long goal worth doing well, number " + std::to_string(y), "year", std::nullopt);
        for (int q = 0; q < 4; ++q) {
            const std::string quarter = add("Quarter " + std::to_string(q) + " of goal " + std::to_string(y), "quarter", year);
            for (int m = 0; m < 4; ++m, ++month_no) {
                const std::string month = add("Month step " + std::to_string(month_no), "month", quarter);
                const int weeks = month_no < 24 ? 4 : 3;
                for (int w = 0; w < weeks; ++w) {
                    const std::string week = add("Week task " + std::to_string(w) + " toward month " +
                                                     std::to_string(month_no),
                                                 "week", month);
                    if (w % 3 == 0) store.set_status(week, GOAL_COMPLETED);
                }
            }
        }
    }
    return made;
}

void BM_RoadmapRebuild(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    GoalStore store(dir.path().toStdString() + "/goals.json");
    const int goals = fill_goals(store);
    gui::goals_view::RoadmapParts parts;
    parts.store = &store;
    parts.send_to_today = [](const QString&, const QString&) {};
    orvane::test::FakeUiPorts ui;
    gui::goals_view::GoalsView view(ui, parts);
    view.resize(900, 800);
    view.show();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            view.rebuild();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    orvane::bench::report_median_p95(state, ms);
    state.counters["goals"] = goals;
    state.SetLabel("target: 300 goals over four levels < 80 ms");
}
BENCHMARK(BM_RoadmapRebuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
