#include "process_parts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include <QSocketNotifier>

#include "core/app_names.h"
#include "core/autostart.h"
#include "core/launch_mode.h"
#include "core/facilities.h"
#include "monitor/enforcer.h"
#include "core/shutdown_bound.h"
#include "exit_hooks.h"
#include "orvane_version.h"
#include "start_facts.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/window/splash/zuveve_splash.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "gui/theme/dialog_filters.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/kbd_focus.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/popup_frames.h"
#include "gui/theme/surface_shape.h"
#include "gui/theme/typography.h"
#include "gui/toolkit/controls/smooth_scroll.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/controls/wheel_guard.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/window/shell/single_instance.h"
#include "oslayer/os.h"
#include "oslayer/process.h"

namespace orvane::app {

namespace {

// One optional step: a failure is logged with what was skipped and the
// start goes on.
template <class F>
void optional_step(const char* skipped, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        log::infof("%s skipped: %s", std::string(skipped), e.what());
    }
}

// A quit ends within two seconds at any moment: the way out's waits for
// threads (a request in flight, a sync cycle, the day form's workers) share
// this much, leaving the rest for the keyring's moment, the flushes and the
// exit itself.  A thread still running past it ends with the process.
constexpr std::chrono::milliseconds kQuitWaitLimit{1200};

}  // namespace

bool note_the_process() {
    os::set_app_user_model_id("Orvane.App.1");
    bool admin = false;
    try {
        admin = is_admin();
    } catch (const std::exception&) {
        admin = false;
    }
    log::infof("Orvane starting (admin=%s)", admin);
    try {
        log_missing_facilities(optional_facilities());
    } catch (const std::exception&) {
        // The check itself failing says nothing about the facilities.
    }
    return admin;
}

std::unique_ptr<QSocketNotifier> watch_for_quit(QCoreApplication& application, std::function<void()> asked) {
    std::unique_ptr<QSocketNotifier> watch;
    if (const int quit_fd = os::quit_request_fd(); quit_fd >= 0) {
        watch = std::make_unique<QSocketNotifier>(quit_fd, QSocketNotifier::Read);
        QObject::connect(watch.get(), &QSocketNotifier::activated, &application, [asked = std::move(asked)] {
            switch (os::drain_quit_requests()) {
                case os::QuitSignal::Interrupt: run_marker().record_exit(exit_reason::CTRL_C); break;
                case os::QuitSignal::Terminate: run_marker().record_exit(exit_reason::SIGTERM_ASKED); break;
                case os::QuitSignal::NoSignal: break;
            }
            asked();
            quit_the_program();
        });
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { start_quit_clock(kQuitWaitLimit); });
    return watch;
}

std::unique_ptr<gui::splash::ZuveveSplash> splash_if_chosen(const json& raw_config, const StartFacts& start,
                                                             QApplication& application) {
    const auto raw_it = raw_config.find("settings");
    const json raw_settings = raw_it != raw_config.end() && raw_it->is_object() ? *raw_it : json::object();
    if (start.quiet_launch || start.logon_over_fullscreen ||
        !gui::startup_appearance::should_show_splash(start.args, raw_settings))
        return nullptr;
    try {
        return gui::splash::ZuveveSplash::create_and_show(&application);
    } catch (const std::exception& e) {
        log::infof("Splash skipped: %s", e.what());
        return nullptr;
    }
}

RunStart begin_the_run(QGuiApplication& application, const std::string& data_dir, ConfigManager& config,
                       bool selftest) {
    RunStart run;
    try {
        if (selftest) run_marker().disable();
        const PreviousRun previous = run_marker().begin_run(ORVANE_VERSION, {}, data_dir + "/.running");
        run.previous_unclean = previous.unclean();
        hook_exit_reasons(application, run_marker(), &application);
        run.disk_low = is_disk_low(data_dir, settings::low_disk_warn_mb.get(config));
        if (run.disk_low) log::warning("Reliability: low disk space on data drive");
    } catch (const std::exception& e) {
        log::infof("Reliability init skipped: %s", e.what());
        run = {};
    }
    return run;
}

void match_the_logon_entry(ConfigManager& config, bool selftest) {
    try {
        const bool on = settings::start_on_windows_login.get(config);
        const std::string mode = launch::normalize_mode(json(settings::startup_appearance.get(config)));
        const std::string result = selftest ? std::string("left as it is (self-test)") : autostart::reconcile(on, mode);
        log::infof("autostart sync: on=%s mode=%s -> %s", on, mode, result);
    } catch (const std::exception& e) {
        log::warningf("autostart sync failed: %s", e.what());
    }
}

void start_look(ConfigManager& config) {
    using namespace gui::theme;
    try {
        const bool loaded = typography::load_app_fonts();
        QApplication::setFont(typography::app_default_font());
        log::infof("Fonts: family=%s inter_loaded=%s", typography::resolve_family().toStdString(), loaded);
    } catch (const std::exception& e) {
        log::infof("Font loading skipped: %s", e.what());
    }
    optional_step("readable_font", [&] {
        if (look::readable_font(&config)) {
            QFont font = QApplication::font();
            font.setFamily(QStringLiteral("Verdana"));
            QApplication::setFont(font);
            log::info("readable_font applied (Verdana)");
        }
    });
    optional_step("app names", [&] { app_names::load_labels(settings::apps_labels.get(config)); });
    optional_step("secure_store configure", [&] { orvane::configure(&config); });
    optional_step("Palette apply",
                  [&] { log::infof("Palette: accent applied (%s)", palettes::apply(&config).toStdString()); });
    optional_step("reduce-motion init", [&] { motion::set_reduce_motion(look::reduce_motion(&config)); });
    optional_step("capsule configure", [&] { gui::surfaces::configure(&config); });
}

void install_app_filters(QApplication& application) {
    // Qt 6.4 has no colour-scheme switch; the stylesheet and the window
    // palette already draw dark.
    optional_step("wheel guard", [&] { gui::controls::wheel_guard::install(&application); });
    optional_step("smooth scroll", [&] { gui::controls::smooth_scroll::install(&application); });
    optional_step("frameless chrome guard", [&] { gui::theme::frameless_chrome::install(&application); });
    optional_step("surface shape guard", [&] { gui::theme::surface_shape::install(&application); });
}

void install_dialog_filters(QApplication& application) {
    optional_step("Dialog entrance filter", [] { gui::theme::install_dialog_entrance_filter(); });
    optional_step("Dialog interaction filter", [] { gui::theme::install_dialog_interaction_filter(); });
    optional_step("Pop-up frame filter", [] { gui::theme::install_popup_frame_filter(); });
    optional_step("Keyboard focus ring", [&] { gui::theme::KeyboardFocusRing::install(&application); });
    new gui::theme::motion::CaretRest(&application);
}

void allow_system_changes_from_environment() {
    const auto env_on = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v && std::strcmp(v, "0") != 0;
    };
    os::set_system_changes_allowed(!env_on("ORVANE_NO_SYSTEM_CHANGES"));
    os::set_siblings_closable_for_tests(env_on("ORVANE_TEST_ONLY_CLOSE_SIBLINGS"));
}

std::optional<int> claim_one_copy(gui::controls::UiPorts& ui, std::unique_ptr<gui::shell::InstanceServer>& server) {
    os::InstanceGuard* guard = os::platform().instance;
    const std::string user = gui::shell::instance_user_name();
    const std::string folder = guard ? guard->private_folder(app_data_root()) : std::string();
    gui::shell::LocalSocketChannel channel(gui::shell::instance_server_name(folder, user), guard);
    const auto answer = gui::shell::acquire_single_instance(
        guard, folder, gui::shell::kLockPrefix + user, channel, gui::shell::takeover_from(QCoreApplication::arguments()),
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    switch (answer) {
        case gui::shell::InstanceAnswer::StandDown:
            run_marker().record_exit(exit_reason::SECOND_INSTANCE);
            return 0;
        case gui::shell::InstanceAnswer::TakeoverRefused:
            log::warning("Takeover: the running copy still holds the lock, so this copy does not start");
            // No window exists yet: the box stands alone.
            ui.alert(nullptr, QStringLiteral("Orvane"),
                     QStringLiteral("Another copy of Orvane is still closing and did not finish in "
                                    "time, so this one will not start.  Open Orvane again in a "
                                    "moment."));
            return 0;
        case gui::shell::InstanceAnswer::Primary:
            server = channel.take_server();
            break;
        case gui::shell::InstanceAnswer::NoServer:
            log::info("Single instance: starting without a server");
            break;
    }
    return std::nullopt;
}

}  // namespace orvane::app
