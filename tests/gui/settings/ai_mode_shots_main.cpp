// Screenshots of AI MODE, DIAGNOSTICS and the offline model's download
// question on a private X display with openbox, in <build>/screenshots:
// the Companion category with AI MODE open (ai-mode.png); the Advanced
// category with DIAGNOSTICS open after a health run over the fake platform,
// a prompt-cache hit and a month of usage (diagnostics.png); the question
// asked when medium.en is picked and not on this computer
// (download-model.png).  Exits 77 (skipped) where Xvfb or openbox is
// missing.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "dictation/microphones.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

void shots_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("%s\n", what);
    ++shots::failures();
}

// A month of model usage: a few working days, one heavier.
void seed_usage(const std::string& path) {
    ManualClock clock;
    ScopedClock scoped(clock);
    const int days[] = {1, 2, 4, 7, 8, 9, 11, 14, 15, 16};
    for (int d : days) {
        clock.set_local(QDateTime(QDate(2026, 12, d), QTime(11, 0)));
        const int calls = d == 9 ? 9 : 2 + d % 4;
        for (int i = 0; i < calls; ++i)
            ai::usage_stats::record_usage(path, "claude-sonnet-5-5", json{{"input_tokens", 2400 + 40 * d},
                                                                    {"output_tokens", 320},
                                                                    {"cache_read_input_tokens", 3100},
                                                                    {"cache_creation_input_tokens", i == 0 ? 3100 : 0}});
        ai::usage_stats::record_usage(path, "claude-haiku-5-5", json{{"input_tokens", 900}, {"output_tokens", 60}});
    }
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("ai-mode-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x2400x24", "AI mode settings")) return 77;

    os::fake::ScopedFakePlatform fake;
    fake.fake.system.free_bytes = static_cast<std::uint64_t>(7.6 * 1073741824.0);
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped_audio(&audio);
    audio.set_devices({os::AudioDevice{2, "USB Headset", os::host_api::kAlsa, 1, 16000},
                       os::AudioDevice{5, "Laptop Microphone", os::host_api::kAlsa, 2, 48000}},
                      2);

    QApplication app(argc, argv);
    const std::string root_path = home.path().toStdString();
    ConfigManager config(root_path + "/config.json", default_config());
    shots::product_look(app, config);
    seed_usage(root_path + "/usage_stats.json");
    // A data folder with one damaged store beside the healthy ones.
    const QString data = home.path() + QStringLiteral("/data");
    QDir().mkpath(data);
    for (const char* name : {"missions.json", "goals.json", "notes.json", "reminders.json"})
        test::write_bytes((data + "/" + name).toStdString(), "{}");
    test::write_bytes((data + "/timers.json").toStdString(), "{\"timers\": [");

    gs::AiModeWindow w = gs::ai_mode_services(&config);
    w.config = &config;
    w.invalidate_ai_clients = [] {};
    w.refresh_privacy_status = [] {};
    w.ensure_local_model_for_fully_local_mode = [] {};
    w.admin = [] { return false; };
    w.data_folder = [data] { return data.toStdString(); };
    w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
    w.model_is_downloaded = [](const std::string& model) { return model == "small.en"; };
    w.prewarm_whisper = [](const ConfigManager*) {};
    // The program's own boxes: the download question is photographed.
    static orvane::test::FakeUiPorts ui;
    ui.real_boxes = true;
    auto* ai = new gs::AiModeDiagnostics(ui, std::move(w));
    gs::FocusWindow f;
    f.list_input_devices = [] { return std::vector<dictation::InputDevice>{{2, "USB Headset"}}; };
    f.on_whisper_model_changed = [ai](QComboBox* list) { ai->_on_whisper_model_changed(list); };
    auto* focus = new gs::FocusSettings(ui, std::move(f));

    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.shell.switch_to_tab = [](const QString&) { return true; };
    ai->install(s);
    focus->install(s);
    gs::SettingsPage page(std::move(s));
    ai->setParent(&page);
    focus->setParent(&page);
    QWidget* root = page.make_settings_tab();
    shots_surface(root);
    root->move(20, 20);
    root->resize(1280, 900);
    root->show();
    shots::settle(300);

    // AI MODE, open at the top of the Companion category.
    const auto& c = ai->controls();
    for (const auto& section : page.settings_cat_sections["companion"])
        section->setExpanded(section->header()->text().contains(QLatin1String("AI MODE")));
    shots::settle(500);
    check(c.modes.at(QStringLiteral("balanced"))->isChecked(), "Balanced is not ticked");
    shots::save_window(root, QStringLiteral("ai-mode"));

    // DIAGNOSTICS after a health run, with a cache hit shown.
    check(page.open_settings_category(QStringLiteral("advanced")), "the Advanced category did not open");
    c.diagnostics->setExpanded(true);
    shots::settle(400);
    c.health_button->click();
    for (int i = 0; i < 200 && !c.health_button->isEnabled(); ++i) shots::settle(20);
    check(c.health_result->text().contains(QLatin1String("timers.json")), "the damaged store is not named");
    ai->_on_cache_diagnostic_done(json{
        {"ok", true},
        {"summary",
         "Cache hit confirmed: 3104 tokens read from cache on the second call (vs 12 normal input tokens).  Prompt "
         "caching is live."},
        {"first", {{"input", 12}, {"output", 2}, {"cache_creation", 3104}, {"cache_read", 0}}},
        {"second", {{"input", 12}, {"output", 2}, {"cache_creation", 0}, {"cache_read", 3104}}},
        {"error", nullptr}});
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        clock.set_local(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
        ai->_refresh_usage_panel();
    }
    root->resize(1280, 1500);
    shots::settle(500);
    page.settings_scroll->ensureWidgetVisible(c.usage_refresh, 0, 40);
    shots::save_window(root, QStringLiteral("diagnostics"));

    // The question before a download.
    root->resize(1280, 900);
    check(page.open_settings_category(QStringLiteral("focus")), "the Focus category did not open");
    for (const auto& section : page.settings_cat_sections["focus"])
        section->setExpanded(section->header()->text().contains(QLatin1String("VOICE")));
    shots::settle(500);
    bool asked = false;
    auto* poll = new QTimer(&app);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<gui::controls::ZuveveModal*>(top); m && m->isVisible()) {
                poll->stop();
                shots::save_window(m, QStringLiteral("download-model"));
                asked = true;
                m->reject();
                return;
            }
    });
    poll->start();
    QComboBox* list = focus->controls().offline_model;
    list->setCurrentIndex(list->findData(QStringLiteral("medium.en")));
    check(asked, "the download question was never asked");
    check(list->currentData().toString() == QLatin1String("small.en"), "Never mind did not put the list back");
    delete root;
    return shots::finish("AI mode settings");
}
