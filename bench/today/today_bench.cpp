// The Today page's one repaint, offscreen, over a real mission store on a
// temporary folder with 50 and 200 tasks on today's list: a full rebuild
// (a title changed, every row is built again) and the counts-only path (a
// counter changed, as the monitor's tick causes up to ten times a second).
// Each case repaints 100 times (ten seconds of a counter changing every
// 100 ms) and reports the median and the 95th percentile of the repaint
// call, and as drawn_median_ms the median up to the end of the turn of the
// event loop that follows it (polish, layout and paint of what it built).  Targets: a full
// rebuild of 50 tasks under 16 ms, counts-only at 200 tasks under 2 ms.
// The repaint reads the store's memory only: the file is never read.
// Beside them: the rows built from nothing (the page's first repaint of a
// day; all_rows_median_ms until the rows past the first screenful, built a
// batch a turn, are there too), and how long the page keeps drawing after it is shown again with
// 50 tasks and a streak, nothing touched (the last paint of any of its
// widgets after show(); target: settled within 500 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/config_manager.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "gui/theme/palettes.h"
#include "gui/day/today/today_page.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 100;

// Three finished days before today: the streak chip shows.
void finished_days(MissionStore& store) {
    for (int back = 1; back <= 3; ++back) {
        DailyMission d;
        d.date = QDate::currentDate().addDays(-back).toString(Qt::ISODate).toStdString();
        d.main_goal = "An earlier day";
        d.status = "completed";
        store.set_mission(d);
    }
}

void fill_today(MissionStore& store, int tasks) {
    DailyMission d;
    d.main_goal = "Ship the quarterly report";
    for (int i = 0; i < tasks; ++i) {
        Task t;
        t.title = "Task number " + std::to_string(i) + " with a title of ordinary length";
        t.status = i % 5 == 0 ? "completed" : "pending";
        t.description = i % 3 == 0 ? "a note" : "";
        t.recurring = i % 7 == 0 ? "daily" : "";
        d.tasks.push_back(std::move(t));
    }
    store.set_mission(d);
}

// A Today page on a folder of its own with `tasks` tasks on today's list;
// `show()` makes the page at 1280x900 once the store holds what the case
// needs, and `drive_by_hand()` cuts the store's signals, so each sample
// times exactly the repaint the case asks for.
struct TodayCase {
    explicit TodayCase(int tasks) { fill_today(store, tasks); }
    gui::today::TodayPage& show() {
        w.config = &config;
        w.missions = &store;
        static gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
        page = std::make_unique<gui::today::TodayPage>(ports, w);
        page->resize(1280, 900);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    void drive_by_hand() { QObject::disconnect(&store, nullptr, page.get(), nullptr); }

    QTemporaryDir dir{g_home->path() + QStringLiteral("/case-XXXXXX")};
    ConfigManager config{dir.path().toStdString() + "/config.json", default_config()};
    MissionStore store{dir.path().toStdString() + "/missions.json"};
    gui::today::TodayWindow w;
    std::unique_ptr<gui::today::TodayPage> page;
};

void run_case(benchmark::State& state, bool full) {
    TodayCase c(static_cast<int>(state.range(0)));
    MissionStore& store = c.store;
    gui::today::TodayPage& page = c.show();
    c.drive_by_hand();

    std::vector<double> ms, framed;
    ms.reserve(kSamples);
    int round = 0;
    const int rebuilds_before = page.row_rebuilds();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            if (full)
                store.update(today_str(), [&](DailyMission& d) {
                    d.tasks[1].title = "Renamed " + std::to_string(++round);
                });
            else
                store.add_minutes("focused", 0.05);
            const auto t0 = std::chrono::steady_clock::now();
            page.refresh_today();
            const auto t1 = std::chrono::steady_clock::now();
            // What the rebuild left for the event loop: polish, layout and
            // paint, as the next turn of the program's loop runs them.
            QCoreApplication::processEvents();
            const auto t2 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            framed.push_back(orvane::bench::elapsed_ms(t0, t2));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kSamples);
    }
    orvane::bench::report_median_p95(state, framed);
    state.counters["drawn_median_ms"] = state.counters["median_ms"];
    orvane::bench::report_median_p95(state, ms);
    state.counters["rebuilds"] = page.row_rebuilds() - rebuilds_before;
    store.flush();
}

// Every row built anew: the rows are dropped before each repaint.
void BM_TodayRowsFromNothing(benchmark::State& state) {
    TodayCase c(static_cast<int>(state.range(0)));
    MissionStore& store = c.store;
    gui::today::TodayPage& page = c.show();
    c.drive_by_hand();
    std::vector<double> ms, framed, whole;
    for (auto _ : state) {
        for (int i = 0; i < kSamples / 2; ++i) {
            page.drop_rows_for_benchmark();
            QCoreApplication::processEvents();
            const auto t0 = std::chrono::steady_clock::now();
            page.refresh_today();
            const auto t1 = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            const auto t2 = std::chrono::steady_clock::now();
            // The rows past the first screenful follow in later turns.
            while (page.rows_to_build() > 0) QCoreApplication::processEvents();
            const auto t3 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            framed.push_back(orvane::bench::elapsed_ms(t0, t2));
            whole.push_back(orvane::bench::elapsed_ms(t0, t3));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / static_cast<double>(ms.size()));
    }
    orvane::bench::report_median_p95(state, whole);
    state.counters["all_rows_median_ms"] = state.counters["median_ms"];
    orvane::bench::report_median_p95(state, framed);
    state.counters["drawn_median_ms"] = state.counters["median_ms"];
    orvane::bench::report_median_p95(state, ms);
    state.SetLabel("target: 50 tasks < 16 ms");
    store.flush();
}

// Paints of the page's widgets, with the time of the last one.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* page) : page_(page) { clock_.start(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == page_ || page_->isAncestorOf(w)) {
                ++paints;
                last_ms = clock_.elapsed();
            }
        }
        return false;
    }
    int paints = 0;
    qint64 last_ms = 0;

private:
    QWidget* page_;
    QElapsedTimer clock_;
};

void BM_TodaySettlesAfterShow(benchmark::State& state) {
    TodayCase c(50);
    MissionStore& store = c.store;
    finished_days(store);
    store.add_minutes("focused", 25);
    store.add_minutes("distracted", 5);
    gui::today::TodayPage& page = c.show();
    std::vector<double> settled;
    int paints = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            page.hide();
            QCoreApplication::processEvents();
            // What changed while the page was away: the ring has to catch up.
            store.add_minutes("focused", 3);
            PaintWatch watch(&page);
            qApp->installEventFilter(&watch);
            page.show();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 8000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            qApp->removeEventFilter(&watch);
            settled.push_back(static_cast<double>(watch.last_ms));
            paints += watch.paints;
        }
        state.SetIterationTime(0.001);
    }
    orvane::bench::report_median_p95(state, settled);
    state.counters["paints"] = paints / 3;
    state.SetLabel("settled: median_ms after show; target < 500 ms");
    store.flush();
}
BENCHMARK(BM_TodayRowsFromNothing)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodaySettlesAfterShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TodayFullRebuild(benchmark::State& state) {
    run_case(state, true);
    state.SetLabel("target: 50 tasks < 16 ms");
}
void BM_TodayCountsOnly(benchmark::State& state) {
    run_case(state, false);
    state.SetLabel("target: 200 tasks < 2 ms");
}
BENCHMARK(BM_TodayFullRebuild)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayCountsOnly)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
