// The PRIVACY section's two long actions, offscreen, on stores at their
// caps (500 dictations, 100 chat messages, a year of missions with events,
// five waiting plans): the time each keeps the GUI thread, with every
// question answered at once.
//   - the one-file export: the question, the choice of file, the readings
//     only the GUI thread may make and the hand-off to its thread (target
//     under 30 ms; the building and writing run on that thread);
//   - the encryption switch: the question, the write of the switch and the
//     hand-off of the rewrite to its thread (target under 50 ms).
// Each reports the median and the 95th percentile; the threads are waited
// for outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <memory>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/store_files.h"
#include "data/dictation_history.h"
#include "data/mission_store.h"
#include "data/plan_proposals.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "oslayer/fake/fake_os.h"
#include "private_home.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
QTemporaryDir* g_privacy_home = nullptr;

struct PrivacyBenchRig {
    // The data key lives in the fake credential store.
    os::fake::ScopedFakePlatform platform;
    QTemporaryDir dir{g_privacy_home->path() + QStringLiteral("/case-XXXXXX")};
    std::string root = dir.path().toStdString();
    ConfigManager config{root + "/config.json", default_config()};
    MissionStore missions{root + "/data/missions.json"};
    ai::ProfileStore profiles{root + "/data/profile.json"};
    ai::ConversationStore conversation{root + "/conversation.json"};
    DictationHistory history{root + "/data/dictation_history.json", nullptr, 0, 500};
    PlanProposalStore plans;
    // Every question answered yes, the export's ticked, the file chosen.
    struct Ports : orvane::test::FakeUiPorts {
        bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&, bool, bool) override {
            return true;
        }
        int run_dialog(QDialog&) override { return QDialog::Accepted; }
    } ui;
    std::unique_ptr<gs::SettingsPage> page;
    gs::PrivacySettings* section = nullptr;
    std::unique_ptr<QWidget> tab;

    PrivacyBenchRig() {
        configure(&config);
        for (int i = 0; i < 500; ++i)
            history.add("A dictated sentence of ordinary length, number " + std::to_string(i), 1.7e9 + i * 60.0);
        for (int i = 0; i < 100; ++i) conversation.add(i % 2 ? "assistant" : "user", std::string(300, 'w'));
        for (int d = 0; d < 365; ++d) {
            DailyMission m;
            m.date = QDate(2025, 12, 1).addDays(d).toString(Qt::ISODate).toStdString();
            m.main_goal = "Finish the chapter and send it";
            missions.set_mission(m);
        }
        for (int i = 0; i < 50; ++i) missions.log_event(ActivityEvent{});
        for (int i = 0; i < 5; ++i) plans.add("client-" + std::to_string(i), "Planner", json::array());
        gs::PrivacyWindow w;
        w.missions = &missions;
        w.profiles = &profiles;
        w.conversation = &conversation;
        w.window_history = [this] { return &history; };
        w.planning.plan_proposals = [this]() -> std::optional<std::vector<json>> { return plans.all(); };
        w.machine = gs::privacy_machine();
        w.config = &config;
        w.pause.toggle = [] { return false; };
        w.pause.live_paused = [] { return false; };
        w.pause.everything_quiet = [] { return false; };
        w.pause.register_button = [](QAbstractButton*) {};
        w.machine.crypto_available = [] { return true; };
        ui.saved = QString::fromStdString(root + "/export.json");
        section = new gs::PrivacySettings(ui, std::move(w));
        gs::SettingsServices s = orvane::test::settings_services(config);
        s.core.is_dev_mode = [] { return false; };
        section->install(s);
        page = std::make_unique<gs::SettingsPage>(std::move(s));
        section->setParent(page.get());
        tab.reset(page->make_settings_tab());
    }
    ~PrivacyBenchRig() {
        section->wait_for_workers();
        QCoreApplication::processEvents();
        tab.reset();
        page.reset();
        configure(nullptr);
    }
    void settle() {
        section->wait_for_workers();
        QCoreApplication::processEvents();
    }
};

void BM_PrivacyOneFileExport(benchmark::State& state) {
    PrivacyBenchRig rig;
    orvane::bench::timed_samples(
        state, 20, [&] { rig.section->_export_all_data(); }, [] {}, [&] { rig.settle(); });
    state.SetLabel("target: < 30 ms on the GUI thread");
}

void BM_PrivacyEncryptionSwitch(benchmark::State& state) {
    PrivacyBenchRig rig;
    QCheckBox* box = rig.section->controls().encrypt;
    orvane::bench::timed_samples(
        state, 20, [&] { box->click(); }, [] {}, [&] { rig.settle(); });
    state.SetLabel("target: < 50 ms on the GUI thread");
}

}  // namespace

BENCHMARK(BM_PrivacyOneFileExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrivacyEncryptionSwitch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_privacy_home); }
