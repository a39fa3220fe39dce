// The planned blocks' set-time check as the window's 3000 ms refresh runs
// it, over a configuration, co-work and timer stores in a temporary folder:
// with no start time on any day (plans on fourteen days ahead), and with
// today's time passed while a co-work session and its mirror run (the
// check waits).  2000 checks each; reports the median and the 95th
// percentile.  Targets: median under 0.05 ms without a start time (the one
// configuration read), under 0.5 ms waiting on a session.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/cowork.h"
#include "data/time_blocks.h"
#include "data/timers.h"
#include "gui/day/today/planned_blocks.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_blocks_home = nullptr;
constexpr int kChecks = 2000;

double local_at(const QDate& d, int h, int m) {
    return static_cast<double>(QDateTime(d, QTime(h, m)).toMSecsSinceEpoch()) / 1000.0;
}

void BM_BlocksCheck(benchmark::State& state) {
    const bool session = state.range(0) != 0;
    QTemporaryDir dir(g_blocks_home->path() + QStringLiteral("/case-XXXXXX"));
    const std::string folder = dir.path().toStdString();
    ConfigManager config(folder + "/config.json", default_config());
    CoworkStore cowork(folder + "/cowork.json");
    TimerStore timers(folder + "/timers.json");
    const QDate today = QDate::currentDate();
    ManualClock clock;
    clock.set_local(QDateTime(today, QTime(8, 0)));
    ScopedClock use(clock);
    const json plan = json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Review"}, {"minutes", 25}}});
    for (int d = 0; d < 14; ++d) set_planned(config, today.addDays(d).toString(Qt::ISODate).toStdString(), plan);
    if (session) {
        set_start_at(config, today.toString(Qt::ISODate).toStdString(), 9, 0);
        const CoworkSession s = cowork.start("Write the report", 50);
        timers.start({.preset = "cowork", .label = s.intent, .length_sec = 3000});
    }
    gui::today::PlannedBlocks::Parts parts;
    parts.config = &config;
    parts.has_monitor = [] { return true; };
    parts.arm = [](const json& b, bool) { return static_cast<int>(b.size()); };
    parts.hold = [&] {
        return gui::today::read_blocks_hold({.config = &config, .cowork = &cowork, .timers = &timers, .watching = true},
                                            orvane::now());
    };
    gui::today::PlannedBlocks blocks(parts);
    const double now = local_at(today, 9, 5);
    clock.set(now);
    const std::string expected = session ? "wait:cowork" : "";
    int wrong = 0;
    orvane::bench::timed_samples(state, kChecks, [&] { wrong += blocks.check(now) != expected; });
    state.counters["wrong_answers"] = wrong;
    state.SetLabel(session ? "waiting on a co-work session; target: median < 0.5 ms"
                           : "no start time; target: median < 0.05 ms");
}
BENCHMARK(BM_BlocksCheck)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::run_at_private_home(argc, argv, &g_blocks_home, orvane::bench::Widgets::No);
}
