// The teleprompter's 30 ms tick on a 10,000-word script, offscreen: the
// read head's advance, the scroll and the lit-words marker laid over the
// document, then the view's repaint.  Target: under 3 ms a tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/anywhere/teleprompter/teleprompter.h"
#include "private_home.h"

namespace {

QTemporaryDir* g_home = nullptr;

// 10,000 words in paragraphs of 100.
std::string ten_thousand_words() {
    static const char* const kWords[] = {"today", "we",    "look", "at",   "the",  "plan", "for",  "next",
                                         "month", "and",   "how",  "each", "team", "will", "ship", "its",
                                         "part",  "of",    "it",   "with", "care", "so",   "that", "nobody",
                                         "waits", "on",    "a",    "late", "review", "again"};
    QStringList paragraphs;
    int n = 0;
    for (int p = 0; p < 100; ++p) {
        QStringList words;
        for (int w = 0; w < 100; ++w) words << QString::fromLatin1(kWords[n++ % 30]);
        paragraphs << words.join(QLatin1Char(' ')) + QLatin1Char('.');
    }
    return paragraphs.join(QStringLiteral("\n\n")).toStdString();
}

// paint: whether each tick also repaints the view (as the screen would).
void tick_bench(benchmark::State& state, bool paint) {
    orvane::ConfigManager config(g_home->path().toStdString() + "/config.json", orvane::default_config());
    config.set({"teleprompter"}, {{"speed_scale_v2", true},
                                  {"countdown", false},
                                  {"script", ten_thousand_words()},
                                  {"geo", orvane::json::array({40, 40, 760, 560})}});
    orvane::gui::teleprompter::TeleprompterOverlay overlay(&config);
    overlay.show_prompter();
    QCoreApplication::processEvents();
    overlay.change_speed(5);
    overlay.set_playing(true);
    // Half-way through, where the marker dims most of the script.
    for (int i = 0; i < 20000 && overlay.read_pos() < overlay.read_end() / 2; ++i) overlay.tick();
    QWidget* viewport = overlay.script_view()->viewport();
    for (auto _ : state) {
        overlay.tick();
        if (paint) viewport->repaint();
        if (!overlay.playing()) {
            state.PauseTiming();
            overlay.scroll_to_top();
            overlay.set_playing(true);
            state.ResumeTiming();
        }
    }
}
void BM_TeleprompterTick(benchmark::State& state) { tick_bench(state, false); }
void BM_TeleprompterTickAndRepaint(benchmark::State& state) { tick_bench(state, true); }
BENCHMARK(BM_TeleprompterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeleprompterTickAndRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
