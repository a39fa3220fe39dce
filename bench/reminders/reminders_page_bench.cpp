// The Reminders page's repaint, offscreen, over a real reminder store in a
// temporary folder holding 500 reminders of every status: the list rebuilt
// with its first 25 cards (target under 20 ms).  Reports the median and the
// 95th percentile of 200 samples.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <string>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/reminders.h"
#include "gui/calendar_clock/reminders/reminders_page.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;
constexpr int kSamples = 200;

void BM_RemindersRepaint(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    ReminderStore store(dir.path().toStdString() + "/reminders.json");
    const double base = 2'000'000'000.0;
    for (int i = 0; i < 500; ++i) {
        const Reminder r = store.add({.content = "Reminder number " + std::to_string(i) + " with a few words",
                                      .fire_at = base + 60.0 * i});
        if (i % 4 == 1) store.snooze(r.id, 30);
        if (i % 4 == 2) store.mark_fired(r.id);
        if (i % 4 == 3) store.dismiss(r.id);
    }
    store.flush();
    gui::reminders::RemindersPage page(&config, &store);
    page.resize(780, 900);
    page.show();
    QCoreApplication::processEvents();
    orvane::bench::timed_samples(state, kSamples, [&] {
        page.refresh_reminders();
        // The old cards go at the next turn of the event loop, as they do
        // in the running program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    state.counters["cards"] = static_cast<double>(page.cards().size());
    state.SetLabel("target: < 20 ms with 500 held, 25 cards");
}

BENCHMARK(BM_RemindersRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
