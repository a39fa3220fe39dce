// Opening the companion activity window over a full applied-changes log
// (300 entries over ten days, the 200 newest drawn), offscreen: building
// the window with its list and its first layout (target under 150 ms).
// Reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ai/action_log.h"
#include "core/clock.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;

void BM_ActivityWindowOpen(benchmark::State& state) {
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 6, 4), QTime(8, 0)));
    ai::AIActionLog log(g_home->path().toStdString() + "/ai_actions.json");
    const char* actions[] = {"add_task", "set_setting", "set_reminder", "add_blocked_app", "complete_task"};
    for (int i = 0; i < 300; ++i) {
        clock.advance(2880);  // ten days of entries
        log.log(actions[i % 5], "Change number " + std::to_string(i) + " the companion made for you today.", "chat",
                i % 3 ? json::array({{{"action", "remove_task"}, {"id", std::to_string(i)}}}) : json::array());
    }
    orvane::test::FakeUiPorts ui;
    std::unique_ptr<gui::companion_activity::CompanionActivityDialog> w;
    orvane::bench::timed_samples(
        state, 20,
        [&] {
            w = std::make_unique<gui::companion_activity::CompanionActivityDialog>(ui, &log, nullptr,
                                                                                   [](const json&) {});
            w->resize(580, 640);
            w->show();
            QApplication::processEvents();
        },
        [] {}, [&] { w.reset(); QApplication::processEvents(); });
    state.counters["rows"] = 200;
}

BENCHMARK(BM_ActivityWindowOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
