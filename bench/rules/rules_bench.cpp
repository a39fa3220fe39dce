// The Block & limit page's full repaint of its conflict marks, offscreen,
// with 200 entries on each of the seven rule lists (some of them fighting
// each other) and 50 schedules: every list refilled, the banner and the
// setting notes, from one reading of the conflict finder.  Each case
// repaints 30 times and reports the median and the 95th percentile, and how
// many times the finder was read per repaint.  Target: under 50 ms, one
// finder call.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/rules/plain_rules_window.h"
#include "oslayer/fake/fake_os.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
QTemporaryDir* g_rules_home = nullptr;
constexpr int kRulesSamples = 30;

void fill_rules_config(ConfigManager& config, int per_list, int schedules) {
    auto names = [&](const char* stem, int offset) {
        json out = json::array();
        for (int i = 0; i < per_list; ++i) out.push_back(std::string(stem) + std::to_string(i + offset));
        return out;
    };
    auto sites = [&](const char* stem, int offset) {
        json out = json::array();
        for (int i = 0; i < per_list; ++i) out.push_back(std::string(stem) + std::to_string(i + offset) + ".example");
        return out;
    };
    // Overlapping ranges make real clashes between the lists.
    config.set({"apps", "blocked"}, names("app", 0));
    config.set({"apps", "moderated"}, names("app", per_list - 20));
    config.set({"apps", "fullscreen_only"}, names("app", per_list / 2));
    config.set({"never_block", "apps"}, names("app", per_list - 10));
    config.set({"websites", "blocked"}, sites("site", 0));
    config.set({"websites", "moderated"}, sites("site", per_list - 20));
    config.set({"never_block", "websites"}, sites("site", per_list - 10));
    json all = json::array();
    for (int i = 0; i < schedules; ++i)
        all.push_back({{"id", "s" + std::to_string(i)},
                       {"name", "Schedule " + std::to_string(i)},
                       {"enabled", true},
                       {"days", {"monday", "wednesday"}},
                       {"start_time", "09:00"},
                       {"end_time", "11:00"},
                       {"apps_blocked", {"app" + std::to_string(i), "app" + std::to_string(per_list - 1 - i)}},
                       {"apps_moderated", json::array()},
                       {"websites_blocked", {"site" + std::to_string(i) + ".example"}},
                       {"websites_moderated", json::array()}});
    config.set({"schedules"}, all);
}

void BM_RulesConflictMarks(benchmark::State& state) {
    os::fake::ScopedFakePlatform fake;
    QTemporaryDir dir(g_rules_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    fill_rules_config(config, static_cast<int>(state.range(0)), 50);
    gui::rules::test::PlainRulesWindow w(&config);
    gui::rules::RulesPage page(w);
    int reads = 0;
    page.read_conflicts = [&reads](const ConfigManager& c) {
        ++reads;
        return rule_conflicts::find_conflicts(c);
    };
    page.resize(1280, 900);
    page.show();
    QCoreApplication::processEvents();

    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < kRulesSamples; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            page.refresh_conflict_marks();
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kRulesSamples);
    }
    orvane::bench::report_median_p95(state, ms);
    state.counters["finder_reads_per_repaint"] = static_cast<double>(reads) / kRulesSamples;
    state.counters["conflicts"] = static_cast<double>(rule_conflicts::find_conflicts(config).size());
    state.SetLabel("target: 200 per list, 50 schedules < 50 ms, 1 finder read");
}
BENCHMARK(BM_RulesConflictMarks)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_rules_home); }
