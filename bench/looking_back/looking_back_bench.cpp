// The share-my-week report over a full store: 60 days of 20 tasks with
// their counters, 1,000 brain-dump captures and a rhythm report with
// insights; and the History page's refresh on "Last 30 days" over 30 day
// records and 500 applications, offscreen.  Reports the median and the
// 95th percentile.  Targets: the report under 20 ms, the refresh under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "data/brain_dump_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "fakes/ui_ports.h"
#include "gui/day/looking_back/history_page.h"
#include "gui/day/looking_back/week_report.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 40;

void fill_days(MissionStore& missions, int days) {
    const QDate today = QDate::currentDate();
    for (int n = 0; n < days; ++n) {
        DailyMission d;
        d.date = today.addDays(-n).toString(Qt::ISODate).toStdString();
        d.main_goal = "Goal of day " + std::to_string(n);
        d.why = "Because the week should end calm and the report should be read on Friday";
        d.status = n % 3 == 0 ? "completed" : "active";
        for (int i = 0; i < 20; ++i) {
            Task t;
            t.title = "Task " + std::to_string(i) + " of day " + std::to_string(n);
            t.status = i % 2 ? "completed" : "pending";
            d.tasks.push_back(t);
        }
        missions.set_mission(d);
    }
    missions.add_minutes("focused", 95);
    missions.add_minutes("distracted", 20);
}

void BM_BuildWeekReport(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    const std::string folder = dir.path().toStdString();
    MissionStore missions(folder + "/missions.json");
    fill_days(missions, 60);
    BrainDumpStore dump(folder + "/brain_dump.json");
    const char* cats[] = {"idea", "note", "task", "question", "link"};
    for (int i = 0; i < 1000; ++i) {
        const auto item = dump.add("Capture number " + std::to_string(i), cats[i % 5]);
        if (i % 4 == 0) dump.mark_done(item.id);
    }
    RhythmStore rhythm(folder + "/rhythm.json");
    RhythmReport rep = RhythmReport::fresh();
    rep.has_enough_data = true;
    rep.peak_focus_hours = {9, 10, 11};
    rep.best_weekday = "Tuesday";
    rep.drift_weekday = "Friday";
    rep.top_drift_apps = {{"firefox", 12}, {"slack", 9}, {"spotify", 3}};
    rep.insights = {"You start strong.", "Fridays drift after lunch.", "Short blocks finish more often."};
    rhythm.replace(rep);
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::string text =
                gui::looking_back::build_week_report({.missions = &missions, .rhythm = &rhythm, .brain_dump = &dump});
            const auto t1 = std::chrono::steady_clock::now();
            bytes = text.size();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    orvane::bench::report_median_p95(state, ms);
    state.counters["report_bytes"] = static_cast<double>(bytes);
    state.SetLabel("target: < 20 ms");
}
BENCHMARK(BM_BuildWeekReport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HistoryRefresh30Days(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    const std::string folder = dir.path().toStdString();
    MissionStore missions(folder + "/missions.json");
    fill_days(missions, 30);
    gui::looking_back::AppSecondsList apps;
    for (int i = 0; i < state.range(0); ++i) apps.emplace_back("app" + std::to_string(i) + ".exe", 60.0 * (i % 97 + 1));
    gui::looking_back::HistorySources s;
    s.missions = &missions;
    s.usage = [&apps](int) -> std::optional<gui::looking_back::AppSecondsList> { return apps; };
    orvane::test::FakeUiPorts ui;
    gui::looking_back::HistoryPage page(ui, s);
    std::unique_ptr<QWidget> widget(page.make_history_tab(true));
    widget->resize(900, 800);
    page.range()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            page.refresh_history();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            QCoreApplication::processEvents();
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    orvane::bench::report_median_p95(state, ms);
    state.SetLabel("target: 30 days and 500 apps < 50 ms");
}
BENCHMARK(BM_HistoryRefresh30Days)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
