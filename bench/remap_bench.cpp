// Recolouring the whole application stylesheet (base layer, design-system
// layer and high-contrast layer) for the rose accent.  The composed text is
// written to stylesheet.qss in the work folder, where the Python reference
// reads the same text.
#include <benchmark/benchmark.h>

#include <QFile>

#include "bench_util.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

using namespace orvane;
namespace theme = orvane::gui::theme;

static void BM_RemapRose(benchmark::State& state) {
    bench::WorkDir dir;
    ConfigManager config(dir.file("remap-config.json"), default_config());
    config.set({"settings", "high_contrast"}, true);
    const QString sheet = theme::stylesheets::composed_app_stylesheet(&config);
    QFile out(QString::fromStdString(dir.file("stylesheet.qss")));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(sheet.toUtf8());
    out.close();

    config.set({"settings", "ui_palette"}, "rose");
    theme::palettes::apply(&config);
    const auto& table = theme::palettes::current_table();
    for (auto _ : state) {
        QString recoloured = theme::palettes::remap(sheet, table);
        benchmark::DoNotOptimize(recoloured);
    }
    state.counters["chars"] = static_cast<double>(sheet.size());
}
BENCHMARK(BM_RemapRose)->Unit(benchmark::kMillisecond);
