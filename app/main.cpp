// Orvane: the main program's entry and its start-up order.
#include <QApplication>
#include <QFont>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ai/ai_engine.h"
#include "ai/usage_ledger.h"
#include "core/config_manager.h"
#include "core/crash_report.h"
#include "core/log.h"
#include "core/store_files.h"
#include "data/mission_store.h"
#include "gui/shell/crash_dialog.h"
#include "gui/surfaces/capsule.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "orvane_application.h"
#include "oslayer/os.h"

namespace {

std::atomic<bool> g_quit_requested{false};

extern "C" void on_quit_signal(int) { g_quit_requested.store(true); }

bool has_flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// The look, before any store or window exists: the UI font, then the accent.
void start_look(orvane::ConfigManager& config) {
    using namespace orvane;
    using namespace gui::theme;
    try {
        const bool loaded = typography::load_app_fonts();
        QFont font = typography::app_default_font();
        if (look::readable_font(&config)) font.setFamily(QStringLiteral("Verdana"));
        QApplication::setFont(font);
        log::infof("Fonts: family=%s inter_loaded=%s", typography::resolve_family().toStdString(), loaded);
    } catch (const std::exception& e) {
        log::infof("Font loading skipped: %s", e.what());
    }
    try {
        log::infof("Palette: accent applied (%s)", palettes::apply(&config).toStdString());
    } catch (const std::exception& e) {
        log::infof("Palette apply skipped: %s", e.what());
    }
    try {
        motion::set_reduce_motion(look::reduce_motion(&config));
    } catch (const std::exception& e) {
        log::infof("reduce-motion init skipped: %s", e.what());
    }
    gui::surfaces::configure(&config);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvane;

    // The log comes first, then crash reporting and the failure handlers,
    // all before the application object exists.
    log::get_logger();
    crash::init_sentry(ORVANE_VERSION);
    crash::install_excepthook();

    // Without any display the program still runs (headless sessions).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    app::OrvaneApplication application(argc, argv);
    gui::install_crash_dialog();
    // [start-up] the wheel guard, smooth scrolling and the frameless chrome
    // filter go here, each in its own guarded step.

    // The program itself may change the machine (hosts file, DNS cache,
    // closing applications).  Tests that run the whole program say
    // ORVANE_NO_SYSTEM_CHANGES=1 so a run can never touch the machine.
    const char* no_changes = std::getenv("ORVANE_NO_SYSTEM_CHANGES");
    os::set_system_changes_allowed(!(no_changes && *no_changes && std::strcmp(no_changes, "0") != 0));

    auto config = std::make_unique<ConfigManager>();
    configure(config.get());
    // [start-up] the dialog entrance and interaction filters and the keyboard
    // focus ring go here (after the single-instance check, before the splash).
    start_look(*config);
    const std::string root = app_data_root();
    make_private_folder(root + "/data");

    // The AI engine: its usage ledger beside config.json, and the engine the
    // monitor builds for itself.
    ai::usage_stats::set_path(
        (std::filesystem::path(config->path()).parent_path() / ai::usage_stats::FILE_NAME).string());
    set_ai_engine_factory(ai::make_engine);

    // The day's records, then the activity monitor over them with the
    // program's tick steps.  The monitor starts suppressed and is let go
    // once start-up is done.
    auto missions = std::make_unique<MissionStore>(root + "/data/missions.json");
    MonitorThread::Options options;
    options.mission_store = missions.get();
    auto monitor = std::make_unique<MonitorThread>(*config, options);
    monitor_steps::install_program_steps(*monitor);
    monitor->suppress();
    log::infof("Orvane %s started", ORVANE_VERSION);

    if (has_flag(argc, argv, "--selftest")) {
        // The assembled program must run the real engine, not the stand-in.
        std::puts(dynamic_cast<ai::AIEngine*>(monitor->ai_ptr().get()) ? "SELFTEST OK" : "SELFTEST: no AI engine");
        monitor.reset();  // never started: nothing to save
        configure(nullptr);
        return 0;
    }

    monitor->start();
    monitor->unsuppress();

    // Ctrl+C and a polite kill end the run cleanly.
    std::signal(SIGINT, on_quit_signal);
    std::signal(SIGTERM, on_quit_signal);
    QTimer quit_watch;
    QObject::connect(&quit_watch, &QTimer::timeout, &application, [] {
        if (g_quit_requested.load()) QCoreApplication::quit();
    });
    quit_watch.start(200);

    const int rc = application.exec();
    // Stop the monitor (it saves today's application time) before the
    // stores and the configuration it writes to go away; then every store
    // writes what its writer still holds.
    monitor->stop(true);
    monitor.reset();
    missions->flush();
    missions.reset();
    log::info("Orvane stopped");
    gui::surfaces::configure(nullptr);
    configure(nullptr);
    return rc;
}
