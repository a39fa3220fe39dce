// Applying a focus profile in the main window, offscreen: a profile with
// 200 blocked sites (and a mission) and then one with none, in turns, over
// a temporary configuration and a hosts file on the fake OS layer.  Each
// apply writes the ten blocking entries, today's mission and the hosts
// lines, and repaints the Today page.  Reports the median and the 95th
// percentile of 40 applies, and how many configuration saves and hosts
// reconciles one apply made.  Target: under 50 ms, one save, one reconcile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <vector>

#include "gui/window/dashboard/real_ui_ports.h"
#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/mission_store.h"
#include "data/preset_stores.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/monitor_adapter.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/presets/presets.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "oslayer/fake/fake_os.h"
#include "timed_samples.h"
#include "private_home.h"
#include "fakes/frame_parts.h"
#include "fakes/placeholder_pages.h"

namespace {

using namespace orvane;
QTemporaryDir* g_presets_home = nullptr;
constexpr int kPresetSamples = 40;

// The dispatcher's monitor view, counting the reconciles it is asked for.
class PresetsCountingMonitor final : public gui::companion::CompanionMonitor {
public:
    explicit PresetsCountingMonitor(std::shared_ptr<gui::companion::MonitorAdapter> inner) : inner_(std::move(inner)) {}
    bool present() const override { return true; }
    void sync_blocked_sites() override {
        ++syncs;
        inner_->sync_blocked_sites();
    }
    int syncs = 0;

private:
    std::shared_ptr<gui::companion::MonitorAdapter> inner_;
};

void BM_ApplyFocusProfile(benchmark::State& state) {
    os::fake::ScopedFakePlatform fake;
    QTemporaryDir dir(g_presets_home->path() + QStringLiteral("/case-XXXXXX"));
    const std::string folder = dir.path().toStdString();
    ConfigManager config(folder + "/config.json", default_config());
    MissionStore missions(folder + "/data/missions.json");
    FocusProfileStore profiles(folder + "/data/focus_profiles.json");
    const std::string hosts = folder + "/hosts";
    {
        QFile f(QString::fromStdString(hosts));
        f.open(QIODevice::WriteOnly);
        f.write("127.0.0.1 localhost\n");
    }
    SystemEnforcer::Options o;
    o.hosts_path = hosts;
    o.backup_path = folder + "/hosts.backup.txt";
    auto enforcer = std::make_shared<SystemEnforcer>(config, o);
    auto monitor = std::make_shared<PresetsCountingMonitor>(std::make_shared<gui::companion::MonitorAdapter>(
        config, enforcer, std::make_shared<block_modes::BlockController>()));

    json sites = json::array();
    for (int i = 0; i < state.range(0); ++i) sites.push_back("site" + std::to_string(i) + ".example");
    json tasks = json::array();
    for (int i = 0; i < 8; ++i) tasks.push_back(json{{"title", "Step " + std::to_string(i)}, {"estimated_minutes", 25}});
    const FocusProfile many = profiles.add("Deep work", json{{"mission_goal", "Ship the release notes"},
                                                            {"mission_tasks", tasks},
                                                            {"blocked_sites", sites}});
    const FocusProfile none = profiles.add("Open");

    gui::dashboard::WindowStores stores;
    stores.mission_store = &missions;
    stores.focus_profile_store = &profiles;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    gui::presets::Presets* presets = nullptr;
    pages.today = [&presets](gui::dashboard::Dashboard& w) {
        QWidget* tab = gui::today::make_today_tab(w);
        presets = gui::presets::install_presets(w, static_cast<gui::today::TodayPage*>(tab));
        return tab;
    };
    static orvane::gui::dashboard::RealUiPorts ports;  // the program's own boxes and steps
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, true, stores, std::move(pages));
    window.dispatcher().set_monitor(monitor);

    int saves = 0;
    const int listener = add_save_listener(config, [&saves](SaveOutcome) { ++saves; });
    std::vector<double> ms;
    int applies = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPresetSamples; ++i) {
            const QString id = QString::fromStdString(i % 2 == 0 ? many.id : none.id);
            const auto t0 = std::chrono::steady_clock::now();
            presets->apply_focus_profile(id);
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(orvane::bench::elapsed_ms(t0, t1));
            ++applies;
            QCoreApplication::processEvents();
        }
        double total = 0;
        for (double v : ms) total += v;
        state.SetIterationTime(total / 1000.0 / kPresetSamples);
    }
    remove_save_listener(listener);
    orvane::bench::report_median_p95(state, ms);
    state.counters["saves_per_apply"] = static_cast<double>(saves) / applies;
    state.counters["reconciles_per_apply"] = static_cast<double>(monitor->syncs) / applies;
    state.SetLabel("target: 200 blocked sites < 50 ms, 1 save, 1 reconcile");
}
BENCHMARK(BM_ApplyFocusProfile)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_presets_home); }
