#include "way_out.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/log.h"
#include "core/run_marker.h"
#include "core/worker_threads.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "gui/window/dashboard/window_sync.h"

namespace orvane::app {

std::optional<safety::local_wipe::FinalPass> take_the_final_pass(gui::controls::UiPorts& ui) {
    auto* own_ports = dynamic_cast<gui::dashboard::RealUiPorts*>(&ui);
    return own_ports ? own_ports->take_final_wipe_pass() : std::nullopt;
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
