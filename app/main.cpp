// Orvane: the main program's entry and its start-up order.
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/config_manager.h"
#include "core/crash_report.h"
#include "core/log.h"
#include "core/store_files.h"
#include "gui/shell/crash_dialog.h"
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
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    app::OrvaneApplication application(argc, argv);
    gui::install_crash_dialog();

    // The program itself may change the machine (hosts file, DNS cache,
    // closing applications); tests and tools never turn this on.
    os::set_system_changes_allowed(true);

    auto config = std::make_unique<ConfigManager>();
    configure(config.get());
    const std::string root = app_data_root();
    make_private_folder(root + "/data");
    log::infof("Orvane %s started", ORVANE_VERSION);

    if (has_flag(argc, argv, "--selftest")) {
        std::puts("SELFTEST OK");
        configure(nullptr);
        return 0;
    }

    // Ctrl+C and a polite kill end the run cleanly.
    std::signal(SIGINT, on_quit_signal);
    std::signal(SIGTERM, on_quit_signal);
    QTimer quit_watch;
    QObject::connect(&quit_watch, &QTimer::timeout, &application, [] {
        if (g_quit_requested.load()) QCoreApplication::quit();
    });
    quit_watch.start(200);

    const int rc = application.exec();
    log::info("Orvane stopped");
    configure(nullptr);
    return rc;
}
