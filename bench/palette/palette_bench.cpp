// The main window's search palette, offscreen, over real stores holding
// 30 open captures, 30 waiting reminders, 20 templates and 15 lines said
// to the companion: for each keystroke of a 12-character query, the index
// built afresh and the list filtered and redrawn (target under 5 ms per
// keystroke); and a keystroke alone, filtering the index already held.
// Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gui/window/dashboard/real_ui_ports.h"
#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/brain_dump_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/palette/palette_index.h"
#include "timed_samples.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"
#include "fakes/page_links.h"

namespace {

using namespace orvane;
namespace dash = orvane::gui::dashboard;
namespace pal = orvane::gui::palette;

QTemporaryDir* g_palette_home = nullptr;
const QString kPaletteQuery = QStringLiteral("go calendar ");

struct PaletteRig {
    std::string dir = g_palette_home->path().toStdString();
    ConfigManager config{dir + "/config.json", default_config()};
    BrainDumpStore captures{dir + "/brain_dump.json"};
    ReminderStore reminders{dir + "/reminders.json"};
    MissionTemplateStore templates{dir + "/templates.json"};
    ai::ConversationStore chat{dir + "/conversation.json"};
    orvane::test::TemplatesSeen templates_seen;
    std::unique_ptr<dash::Dashboard> window;

    PaletteRig() {
        for (int i = 0; i < 30; ++i) {
            captures.add("an open capture about the quarterly report, item " + std::to_string(i), "task");
            reminders.add({.content = "call back about the invoice number " + std::to_string(i), .fire_at = 2e9});
        }
        for (int i = 0; i < 20; ++i) templates.add("Template " + std::to_string(i), "write the chapter");
        for (int i = 0; i < 15; ++i) {
            chat.add("user", "what should I work on next, take " + std::to_string(i));
            chat.add("assistant", "the report");
        }
        dash::WindowStores stores;
        stores.brain_dump_store = &captures;
        stores.reminder_store = &reminders;
        stores.template_store = &templates;
        stores.conversation = &chat;
        static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
        window = std::make_unique<dash::Dashboard>(ports, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
        templates_seen.attach(*window);
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();
    }
};

template <class F>
void palette_sample(benchmark::State& state, F&& keystroke) {
    std::vector<double> ms;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < 20; ++round)
            for (int n = 1; n <= kPaletteQuery.size(); ++n) {
                const auto t0 = std::chrono::steady_clock::now();
                keystroke(kPaletteQuery.left(n));
                const auto t1 = std::chrono::steady_clock::now();
                ms.push_back(orvane::bench::elapsed_ms(t0, t1));
                total += ms.back();
            }
        state.SetIterationTime(total / 1000.0 / static_cast<double>(ms.size()));
    }
    orvane::bench::report_median_p95(state, ms);
}

void BM_PaletteRebuildAndFilterPerKeystroke(benchmark::State& state) {
    PaletteRig rig;
    pal::CommandPalette* palette = pal::palette_of(*rig.window);
    std::size_t entries = 0;
    palette_sample(state, [&](const QString& text) {
        auto items = pal::build_command_palette_index(*rig.window);
        entries = items.size();
        palette->set_items(std::move(items));
        palette->input()->setText(text);
    });
    state.counters["entries"] = static_cast<double>(entries);
    state.SetLabel("target: < 5 ms per keystroke");
}

void BM_PaletteFilterPerKeystroke(benchmark::State& state) {
    PaletteRig rig;
    pal::CommandPalette* palette = pal::palette_of(*rig.window);
    palette->set_items(pal::build_command_palette_index(*rig.window));
    palette_sample(state, [&](const QString& text) { palette->input()->setText(text); });
}

BENCHMARK(BM_PaletteRebuildAndFilterPerKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteFilterPerKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_palette_home); }
