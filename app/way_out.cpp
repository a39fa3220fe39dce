#include "way_out.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <QCoreApplication>
#include <algorithm>

#include "core/credential_service.h"
#include "core/log.h"
#include "core/shell_services.h"
#include "core/shutdown_bound.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "core/run_marker.h"
#include "core/worker_threads.h"
#include "gui/window/dashboard/window_sync.h"

namespace orvane::app {

std::chrono::milliseconds bound_at_quit(std::chrono::milliseconds own) {
    return std::max(quit_time_left(own), std::chrono::milliseconds(1000));
}

void release_at_quit(QCoreApplication& application, HotkeyService& hotkeys) {
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [h = &hotkeys] {
        ShutdownBound bound("the hotkey thread", bound_at_quit(std::chrono::seconds(2)), 0);
        h->stop_all();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] {
        if (const int running = gui::daily_mission::wait_for_live_workers())
            log::infof("Quit: %d mission worker(s) still running", running);
    });
}

std::unique_ptr<CredentialService> start_the_credentials(QCoreApplication& application) {
    auto service = std::make_unique<CredentialService>();
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [s = service.get()] { s->stop(std::chrono::milliseconds(200)); });
    return service;
}

std::function<void()> final_steps_of(std::optional<safety::local_wipe::FinalPass> pass) {
    return [pass = std::move(pass)] {
        if (pass) {
            try {
                safety::local_wipe::run_final_pass(*pass);
            } catch (const std::exception& e) {
                log::warningf("wipe final pass skipped: %s", e.what());
            }
        }
        run_marker().note_shutdown_complete();
        log::info("Orvane stopped");
    };
}

void leave_now_if_threads_run(int rc, const std::function<void()>& save, const std::function<void()>& final_steps,
                              const std::vector<std::string>& also_running) {
    const int busy = workers::wait(std::chrono::milliseconds(0)) + gui::sync::live_sync_workers() +
                     static_cast<int>(also_running.size());
    if (busy <= 0) return;
    std::string names;
    for (const std::string& name : workers::running_names()) names += (names.empty() ? "" : ", ") + name;
    if (gui::sync::live_sync_workers() > 0) names += names.empty() ? "sync-worker" : ", sync-worker";
    for (const std::string& name : also_running) names += (names.empty() ? "" : ", ") + name;
    log::infof("Quit: %d thread(s) still running (%s); they end with the process", busy, names);
    save();
    final_steps();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(rc);
}

}  // namespace orvane::app
