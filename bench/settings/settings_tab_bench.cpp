// The whole Settings tab, offscreen, with every section the Settings area
// builds itself (Companion, Focus & wellbeing, Appearance, AI MODE and
// DIAGNOSTICS, PRIVACY, WHAT ORVANE REMEMBERS, RE-RUN ONBOARDING, BACKUP &
// RESTORE, ANTHROPIC API KEY, ABOUT) and a stub for each section another
// area owns (LOCAL AI, ACCOUNT, HISTORY, SYNC, DEVELOPER, AGENT ACCESS),
// over the OS layer's fake: building the tab (target under 250 ms) and
// one search keystroke over it (under 2 ms).  Each reports the median and
// the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/data_safety.h"
#include "dictation/microphones.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/settings/safety_window.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "oslayer/fake/fake_os.h"
#include "private_home.h"
#include "timed_samples.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;
QTemporaryDir* g_tab_home = nullptr;

// Every section handler the tab holds, made as the main window makes them
// (their window slots left empty, so each falls back to its default).
struct TabSections {
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    gs::SettingsServices services;

    explicit TabSections(ConfigManager& config) {
        services = orvane::test::settings_services(config);
        auto& s = services;
        s.core.is_dev_mode = [] { return true; };
        // The owners of other areas: a stub with a few lines each.
        for (const char* title : {"LOCAL AI (EXPERIMENTAL)", "ACCOUNT", "HISTORY", "SYNC ACROSS DEVICES", "DEVELOPER",
                                  "AGENT ACCESS (MCP)"}) {
            const QString t = QString::fromLatin1(title);
            s.sections[t] = [t](gs::SettingsPage&, QWidget* p) {
                auto* sec = new surf::CollapsibleSection(t, p, t == QLatin1String("HISTORY"));
                for (int i = 0; i < 6; ++i) {
                    auto* line = new QCheckBox(QStringLiteral("%1 line %2").arg(t.toLower()).arg(i));
                    line->setToolTip(QStringLiteral("What this line is for."));
                    sec->addWidget(line);
                }
                return sec;
            };
        }
        QObject* o = owner.get();
        static orvane::test::FakeUiPorts ui;
        (new gs::CompanionSettings(ui, gs::CompanionWindow{}, o))->install(s);
        gs::AiModeWindow ai = gs::ai_mode_services(&config);
        ai.config = &config;
        (new gs::AiModeDiagnostics(ui, std::move(ai), o))->install(s);
        (new gs::AppearanceSettings(ui, orvane::test::appearance_window(config), o))->install(s);
        gs::FocusWindow focus;
        focus.list_input_devices = [] { return std::vector<dictation::InputDevice>{}; };
        focus.on_whisper_model_changed = [](QComboBox*) {};
        (new gs::FocusSettings(ui, std::move(focus), o))->install(s);
        (new gs::MemoryProfileSettings(ui, gs::MemoryProfileWindow{}, o))->install(s);
        static std::vector<std::string> safety_steps;
        static orvane::test::SafetyWindow safety(safety_steps);
        const std::string root = g_tab_home->path().toStdString();
        (new gs::DataSafety(config, safety, ui, gs::DataSafetyPlaces{root, root + "/models"}, {}, o))->install(s);
        gs::PrivacyWindow privacy;
        privacy.config = &config;
        privacy.machine = gs::privacy_machine();
        privacy.pause.toggle = [] { return false; };
        privacy.pause.live_paused = [] { return false; };
        privacy.pause.everything_quiet = [] { return false; };
        privacy.pause.register_button = [](QAbstractButton*) {};
        (new gs::PrivacySettings(ui, std::move(privacy), o))->install(s);
        gs::AccountAboutWindow about;
        about.config = &config;
        about.autosave_api_key = [](gs::SettingsPage&, QLineEdit*) {};
        about.open_external_url = [](const QString&) {};
        about.open_feedback_dialog = [] {};
        (new gs::AccountAboutSettings(std::move(about), o))->install(s);
    }
};

void BM_SettingsWholeTabBuild(benchmark::State& state) {
    QTemporaryDir dir(g_tab_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    std::size_t sections = 0;
    orvane::bench::timed_samples(state, 12, [&] {
        TabSections all(config);
        gs::SettingsPage page(all.services);
        std::unique_ptr<QWidget> root(page.make_settings_tab());
        sections = page.settings_sections.size();
    });
    state.counters["sections"] = static_cast<double>(sections);
    state.SetLabel("target: < 250 ms");
}

void BM_SettingsWholeTabKeystroke(benchmark::State& state) {
    QTemporaryDir dir(g_tab_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    TabSections all(config);
    gs::SettingsPage page(all.services);
    std::unique_ptr<QWidget> root(page.make_settings_tab());
    root->resize(1280, 800);
    root->show();
    QCoreApplication::processEvents();
    // Alternating "backu" and "backup": each keystroke is one filter run.
    bool longer = false;
    orvane::bench::timed_samples(state, 400, [&] {
        page.settings_search->setText(longer ? QStringLiteral("backup") : QStringLiteral("backu"));
        longer = !longer;
    });
    state.counters["sections"] = static_cast<double>(page.settings_sections.size());
    state.SetLabel("target: < 2 ms");
}

BENCHMARK(BM_SettingsWholeTabBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsWholeTabKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The credential store, the log-on entry and the rest of the machine
    // are the fake's.
    os::fake::ScopedFakePlatform platform;
    return orvane::bench::run_at_private_home(argc, argv, &g_tab_home);
}
