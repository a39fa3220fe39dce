// The Settings page, offscreen, with the sections built so far (the real
// Local AI section) and a stand-in for each other row, bound to settings
// as real controls are: building the tab (target under 150 ms), one search
// keystroke (under 2 ms), and one idle refresh of the window, the notes
// poll with the controls' re-sync when nothing changed (under 0.2 ms, no
// control touched).  Each reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/config_manager.h"
#include "core/handover.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "timed_samples.h"
#include "private_home.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;
QTemporaryDir* g_settings_home = nullptr;

int g_notes_polls = 0;

gs::SettingsServices settings_bench_services(ConfigManager& config) {
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.hooks.poll_notes = [] { ++g_notes_polls; };
    for (const auto& row : gs::section_rows()) {
        const QString title = row.title;
        s.sections[title] = [title](gs::SettingsPage& page, QWidget* p) {
            auto* sec = new surf::CollapsibleSection(title, p);
            for (int i = 0; i < 4; ++i) {
                auto* box = new QCheckBox(QStringLiteral("%1 switch %2").arg(title.toLower()).arg(i));
                box->setToolTip(QStringLiteral("What this switch does, in a sentence."));
                sec->addWidget(box);
                page.bind(settings::high_contrast, box);
            }
            auto* every = gs::minutes_combo({5, 10, 30, 60}, QVariant(), QStringLiteral(" s"));
            sec->addWidget(every);
            page.bind(settings::check_interval_seconds, every);
            sec->addWidget(gs::time_combo(QStringLiteral("21:00")));
            auto* field = new QLineEdit;
            field->setPlaceholderText(QStringLiteral("A colour such as #18C8C8"));
            sec->addWidget(field);
            page.bind(settings::ui_accent, field);
            return sec;
        };
    }
    s.sections[QString::fromLatin1(gs::kSectionTitle)] = [&config](gs::SettingsPage&, QWidget* p) {
        auto* card = new surf::CollapsibleSection(QString::fromLatin1(gs::kSectionTitle), p);
        gs::LocalAiWindow w;
        w.config = &config;
        w.section = card;
        w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        static orvane::test::FakeUiPorts ui;
        auto* local = new gs::LocalAiSection(ui, std::move(w), gs::default_local_ai_seams(ui), card);
        card->setContentLayout(local->_build_local_ai_body());
        return card;
    };
    return s;
}

void BM_SettingsBuildTab(benchmark::State& state) {
    QTemporaryDir dir(g_settings_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    std::size_t sections = 0;
    orvane::bench::timed_samples(state, 20, [&] {
        gs::SettingsPage page(settings_bench_services(config));
        std::unique_ptr<QWidget> root(page.make_settings_tab());
        sections = page.settings_sections.size();
    });
    state.counters["sections"] = static_cast<double>(sections);
    state.SetLabel("target: < 150 ms");
}

void BM_SettingsSearchKeystroke(benchmark::State& state) {
    QTemporaryDir dir(g_settings_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    gs::SettingsPage page(settings_bench_services(config));
    std::unique_ptr<QWidget> root(page.make_settings_tab());
    root->resize(1280, 800);
    root->show();
    QCoreApplication::processEvents();
    // Alternating "nudge" and "nudges": each keystroke is one filter run.
    bool longer = false;
    orvane::bench::timed_samples(state, 500, [&] {
        page.settings_search->setText(longer ? QStringLiteral("nudges") : QStringLiteral("nudge"));
        longer = !longer;
    });
    state.SetLabel("target: < 2 ms");
}

void BM_SettingsIdleRefresh(benchmark::State& state) {
    QTemporaryDir dir(g_settings_home->path() + QStringLiteral("/case-XXXXXX"));
    ConfigManager config(dir.path().toStdString() + "/config.json", default_config());
    gs::SettingsPage page(settings_bench_services(config));
    std::unique_ptr<QWidget> root(page.make_settings_tab());
    int touched = 0;
    // What the window's 3000 ms refresh asks of the page: the notes poll
    // and the controls' re-sync.
    orvane::bench::timed_samples(state, 2000, [&] {
        page.services().hooks.poll_notes();
        touched += page.refresh_controls();
    });
    state.counters["controls_touched"] = touched;
    state.counters["bindings"] = static_cast<double>(page.binding_count());
    state.SetLabel("target: < 0.2 ms, no control touched");
}

BENCHMARK(BM_SettingsBuildTab)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsSearchKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsIdleRefresh)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_settings_home); }
