// The Brain Dump page, offscreen, over a real store of 2000 captures in a
// temporary folder: one repaint of the list (25 cards built; target under
// 30 ms), the month view's count over the 2000 (target under 2 ms), and a
// bulk archive and a bulk delete of all 2000 ticked (target under 200 ms on
// the GUI thread, one toast, one undo entry).
// Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "core/clock.h"
#include "core/handover.h"
#include "fakes/ui_ports.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/brain_dump_store.h"
#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/capture_actions.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/notes/capture/month_model.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_home = nullptr;

const char* const kCategories[] = {"task", "reminder", "idea", "note", "question"};

// The fake ports with the program's own toasts, so a bulk delete still
// pays for its toast with the Undo button.
class ToastingPorts final : public orvane::test::FakeUiPorts {
public:
    void toast(QWidget* over, const QString& kind, const QString& text) override {
        gui::surfaces::show_toast(over, text, kind);
    }
    void toast_with(QWidget* over, const QString& kind, const QString& text,
                    const gui::surfaces::ToastOptions& options) override {
        gui::surfaces::show_toast(over, text, kind, options);
    }
};

// 2000 open captures over the last 120 days, a topic on half of them.
void seed(BrainDumpStore& store) {
    std::vector<json> items;
    const double now = orvane::now();
    for (int i = 0; i < 2000; ++i)
        items.push_back({{"id", "c" + std::to_string(i)},
                         {"content", "A thought worth keeping, number " + std::to_string(i)},
                         {"category", kCategories[i % 5]},
                         {"topic", i % 2 ? "Topic " + std::to_string(i % 9) : ""},
                         {"created_at", now - i * 5184.0},
                         {"updated_at", now - i * 5184.0},
                         {"extra", i % 7 ? json::object() : json{{"when", "Friday"}}}});
    store.restore(items);
}

void BM_BrainDumpRepaint(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    BrainDumpStore store(dir.path().toStdString() + "/brain_dump.json");
    seed(store);
    gui::capture::TabServices s;
    s.store = &store;
    s.config = &config;
    s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
    orvane::test::FakeUiPorts ui;
    gui::capture::BrainDumpTab tab(ui, std::move(s));
    tab.resize(1000, 800);
    tab.show();
    QCoreApplication::processEvents();
    orvane::bench::timed_samples(state, 200, [&] {
        tab.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    state.counters["cards"] = static_cast<double>(tab.visible_ids().size());
    state.SetLabel("target: < 30 ms");
}

void BM_MonthModelSetItems(benchmark::State& state) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    BrainDumpStore store(dir.path().toStdString() + "/brain_dump.json");
    seed(store);
    const auto items = store.all(std::nullopt);
    const QDate today = local_now().date();
    gui::capture::MonthModel model(today.year(), today.month());
    orvane::bench::timed_samples(state, 1000, [&] { model.set_items(items); });
    state.counters["total"] = model.total();
    state.SetLabel("target: < 2 ms");
}

void bulk(benchmark::State& state, const char* action) {
    QTemporaryDir dir(g_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    BrainDumpStore store(dir.path().toStdString() + "/brain_dump.json");
    QWidget window;
    window.resize(1000, 800);
    gui::capture::BrainDumpTab* tab = nullptr;
    int entries = 0;
    gui::capture::ActionServices a;
    a.store = &store;
    a.window = &window;
    a.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
    a.tab = [&tab] { return tab; };
    a.push_undo = [&entries](const QString&, std::function<void()>, std::function<void()>) { ++entries; };
    a.confirm_reminder = [](auto&&...) { return false; };
    ToastingPorts ui;
    gui::capture::CaptureActionsController actions(ui, a);
    gui::capture::TabServices s;
    s.store = &store;
    s.config = &config;
    s.run_on_main = [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); };
    s.actions = actions.hooks();
    tab = new gui::capture::BrainDumpTab(ui, std::move(s), &window);
    tab->resize(1000, 800);
    window.show();
    int toasts = 0;
    orvane::bench::timed_samples(
        state, 5, [&] { actions.bulk_act(QString::fromLatin1(action)); },
        [&] {
            store.clear();
            seed(store);
            tab->set_select_mode(true);
            for (const auto& c : store.all()) tab->toggle_selected(c.id, true);
            entries = 0;
            for (auto* t : window.findChildren<gui::surfaces::Toast*>()) delete t;
        },
        [&] {
            toasts = static_cast<int>(window.findChildren<gui::surfaces::Toast*>().size());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    state.counters["toasts"] = toasts;
    state.counters["undo_entries"] = entries;
    state.SetLabel("target: < 200 ms");
}

void BM_BulkArchive2000(benchmark::State& state) { bulk(state, "archive"); }
void BM_BulkDelete2000(benchmark::State& state) { bulk(state, "delete"); }

BENCHMARK(BM_BrainDumpRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthModelSetItems)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulkArchive2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkDelete2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
