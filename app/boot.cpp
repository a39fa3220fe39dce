// The program's start-up order, its event loop and its shutdown.
#include "agent_access_wiring.h"
#include "anywhere_wiring.h"
#include "backup_jobs.h"
#include "browser_wiring.h"
#include "calendar_wiring.h"
#include "chat_wiring.h"
#include "clipboard_watch.h"
#include "clock_wiring.h"
#include "companion_wiring.h"
#include "day_wiring.h"
#include "exit_hooks.h"
#include "extension_offer_wiring.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "hotkey_wiring.h"
#include "jobs_wiring.h"
#include "learning_jobs.h"
#include "notes_wiring.h"
#include "outreach_wiring.h"
#include "planning/planning_service.h"
#include "planning_wiring.h"
#include "program.h"
#include "setup_wiring.h"
#include "start_asks_wiring.h"
#include "command_line.h"
#include "wiring_census.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "agent/agent_access.h"
#include "agent/browser_clients.h"
#include "agent/browser_discovery.h"
#include "agent/browser_focus.h"
#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "agent/library_adapters.h"
#include "agent/mcp_server.h"
#include "agent/status_record.h"
#include "ai/action_language.h"
#include "ai/action_log.h"
#include "ai/ai_engine.h"
#include "ai/chat_engine.h"
#include "ai/chat_request.h"
#include "ai/conversation_store.h"
#include "ai/goal_engine.h"
#include "ai/mission_engine.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "core/credential_service.h"
#include "core/account_settings.h"
#include "core/app_names.h"
#include "core/auth_client.h"
#include "core/autostart.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/crash_report.h"
#include "core/facilities.h"
#include "core/handover.h"
#include "core/launch_mode.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "core/shutdown_bound.h"
#include "core/slot_census.h"
#include "core/store_files.h"
#include "core/telemetry.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "data/brain_dump_store.h"
#include "data/clipboard_history.h"
#include "data/clock_engine.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "data/finished_days.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/snippet_store.h"
#include "data/task_log.h"
#include "data/timers.h"
#include "data/triggered_nudges.h"
#include "data/wins_store.h"
#include "dictation/backend_access.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "dictation/speech_plugin.h"
#include "dictation_wiring.h"
#include "first_paint.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/calendar_clock/clock_panel/alarm_ringer.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/monitor_adapter.h"
#include "gui/companion_chat/companion/store_seams.h"
#include "gui/companion_chat/companion_pages/about_me.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/toolkit/controls/smooth_scroll.h"
#include "gui/toolkit/controls/wheel_guard.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/rules_window.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/day/goals_view/goals_view.h"
#include "gui/day/goals_view/older_pages.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/flashcards/learning/learning_page.h"
#include "gui/day/looking_back/history_page.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/nudges/overlay/nudge_chat.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/developer/dev_tools/day_previews.h"
#include "gui/day/presets/presets.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/anywhere/selection_flows/selection_flows.h"
#include "gui/window/shell/crash_dialog.h"
#include "gui/window/shell/single_instance.h"
#include "gui/window/shell/tray.h"
#include "gui/window/shell/ui_scale.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/window/splash/zuveve_splash.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/start_offers.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/startup_appearance/start_toasts.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/preferences/sync/sync_worker.h"
#include "gui/theme/dialog_filters.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/surface_shape.h"
#include "gui/theme/icons.h"
#include "gui/theme/kbd_focus.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/popup_frames.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/theme/typography.h"
#include "gui/day/today/planned_blocks.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "gui/window/whats_new/changelog_dialog.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "monitor/window_monitor.h"
#include "orvane_application.h"
#include "orvane_version.h"
#include "oslayer/os.h"
#include "oslayer/process.h"
#include "safety/local_wipe.h"
#include "safety/restore_staging.h"
#include "selection_wiring.h"

namespace {

using namespace orvane;

// The change dispatcher's view of the wins and rhythm stores.
class WinsSeamOnStore final : public gui::companion::WinsSeam {
public:
    explicit WinsSeamOnStore(WinsStore* store) : store_(store) {}
    bool add(const std::string& text, const std::string& source) override {
        return store_->add(text, source).has_value();
    }

private:
    WinsStore* store_;
};

// The companion's new goals go into the goal store; a goal without a title
// is not made, and a parent the store does not know leaves the goal at the
// top of the roadmap rather than under nothing.
class GoalsSeamOnStore final : public gui::companion::GoalsSeam {
public:
    explicit GoalsSeamOnStore(GoalStore* store) : store_(store) {}
    std::optional<std::string> add(const std::string& title, const std::string& horizon,
                                   const std::string& parent_id) override {
        if (title.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
        NewGoal more;
        if (!horizon.empty()) more.horizon = horizon;
        if (!parent_id.empty() && store_->get(parent_id)) more.parent_id = parent_id;
        return store_->add(title, more).id;
    }
    std::optional<std::string> titled(const std::string& title) override {
        for (const json& g : store_->all())
            if (QString::fromStdString(trim(get_str(g, "title"))).toLower().toStdString() == title)
                return get_str(g, "id");
        return std::nullopt;
    }

private:
    GoalStore* store_;
};

class RhythmSeamOnStore final : public gui::companion::RhythmSeam {
public:
    explicit RhythmSeamOnStore(std::shared_ptr<const RhythmStore> store) : store_(std::move(store)) {}
    json latest() override {
        const auto report = store_->latest();
        return report ? report->to_json() : json(nullptr);
    }

private:
    std::shared_ptr<const RhythmStore> store_;
};

// The waits of one quit together: a polite stop saves and ends within five
// seconds, with a second left for the flushes and the exit itself.
constexpr std::chrono::milliseconds kQuitWaitLimit{4000};

// A step's own bound, or what the quit clock has left, but never less than
// a second: a stop that is merely slow still gets its turn, and one that
// overruns leaves after the final save.
std::chrono::milliseconds bound_at_quit(std::chrono::milliseconds own) {
    return std::max(quit_time_left(own), std::chrono::milliseconds(1000));
}

bool has_flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

// Fonts, then the names, encryption, accent, motion and capsule settings.
void start_look(ConfigManager& config) {
    using namespace gui::theme;
    try {
        const bool loaded = typography::load_app_fonts();
        QApplication::setFont(typography::app_default_font());
        log::infof("Fonts: family=%s inter_loaded=%s", typography::resolve_family().toStdString(), loaded);
    } catch (const std::exception& e) {
        log::infof("Font loading skipped: %s", e.what());
    }
    try {
        if (look::readable_font(&config)) {
            QFont font = QApplication::font();
            font.setFamily(QStringLiteral("Verdana"));
            QApplication::setFont(font);
            log::info("readable_font applied (Verdana)");
        }
    } catch (const std::exception& e) {
        log::infof("readable_font skipped: %s", e.what());
    }
    try {
        app_names::load_labels(settings::apps_labels.get(config));
    } catch (const std::exception& e) {
        log::infof("app names skipped: %s", e.what());
    }
    try {
        configure(&config);
    } catch (const std::exception& e) {
        log::infof("secure_store configure skipped: %s", e.what());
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
    try {
        gui::surfaces::configure(&config);
    } catch (const std::exception& e) {
        log::infof("capsule configure skipped: %s", e.what());
    }
}

// Redraws the window's Today page.
std::function<void()> today_refresh(gui::dashboard::Dashboard* w) {
    return [w] { w->refresh_today(); };
}

// Ends a self-test at once: nothing after this point runs, no about-to-quit
// handler, no marker write, no thread is waited for.
// The start-up's usage slot holds the real ping (main fills it).
bool usage_ping_wired(const UsageTrack& track) {
    using Track = void (*)(const std::string&, ConfigManager*);
    const Track* t = track.target<Track>();
    return t && *t == &telemetry::track;
}

// A verdict other than "SELFTEST OK" ends the process with 1.
[[noreturn]] void end_selftest(const std::string& verdict) {
    log::info("selftest: startup construction OK");
    std::puts(verdict.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(verdict == "SELFTEST OK" ? 0 : 1);
}

}  // namespace

namespace orvane::app {

Stores::Stores(const PartTrace* part_trace) : trace(part_trace) {}

void Stores::flush_all() {
    visit([](auto& store) {
        if constexpr (requires { store.flush(); }) store.flush();
    });
}

void Stores::attach_task_log(const std::function<std::unique_ptr<TaskLog>()>& open) {
    if (!missions) return;
    std::unique_ptr<TaskLog> made;
    try {
        made = open();
        if (!made) throw std::runtime_error("no log was made");
    } catch (const std::exception& e) {
        log::warningf("task log unavailable: %s", e.what());
        return;
    }
    task_log = std::move(made);
    // The catch-up's own failure leaves the log attached and counts none.
    const int caught_up = missions->attach_task_log(task_log.get());
    detach_task_log = [m = missions.get()] { m->attach_task_log(nullptr); };
    log::infof("task log attached (%d entries caught up)", caught_up);
}

Program::Program(int argc, char** argv, BootOptions options)
    : argc_(argc),
      argv_(argv),
      options_(std::move(options)),
      shell_(std::move(options_.shell)),
      ui_(options_.ui_ports ? *options_.ui_ports : real_ui_),
      frame_(shell_.track) {}

Program::~Program() = default;

app::CensusParts Program::census_parts() const {
    if (!interventions_) return {};
    return {.shell = &shell_, .window = window_.get(), .interventions = interventions_.get()};
}

void Program::breathe() {
    if (splash_ && !splash_->dismissed()) QCoreApplication::processEvents();
}

bool Program::quit_waiting() {
    // The quit watch sees a request only while a loop turns (the splash's,
    // a question's); otherwise it still waits in the descriptor, unread, so
    // the main loop's watch drains it as ever.
    if (!quit_asked_ && os::quit_requested()) quit_asked_ = true;
    return quit_asked_;
}

bool Program::run_phases(std::initializer_list<Phase> phases) {
    for (const Phase& phase : phases) {
        if (quit_waiting()) {
            log::infof("Quit asked during the start: leaving before %s", phase.name);
            return false;
        }
        (this->*phase.run)();
    }
    return true;
}

std::optional<int> Program::start_the_process() {
    // Identity and the administrator fact (here: whether the hosts file
    // may be written).
    os::set_app_user_model_id("Orvane.App.1");
    try {
        admin_ = is_admin();
    } catch (const std::exception&) {
        admin_ = false;
    }
    log::infof("Orvane starting (admin=%s)", admin_);

    // Optional facilities.
    try {
        log_missing_facilities(optional_facilities());
    } catch (const std::exception&) {
        // The check itself failing says nothing about the facilities.
    }

    // The UI scale, before the application object exists.
    raw_config_ = gui::shell::read_raw_config(ConfigManager::default_path());
    gui::shell::apply_ui_scale(raw_config_);

    // Without any display the program still runs (headless sessions).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The application object (it does not quit with its last window).
    // Without a desktop message bus nothing of ours may start one.
    os::settle_session_bus();
    application_ = std::make_unique<OrvaneApplication>(argc_, argv_);
    QApplication::setWindowIcon(gui::theme::icons::icon_zuveve(64));
    // Ctrl+C and a polite kill end the run cleanly from here on, whatever
    // window is up: the watch ends every event loop, a question's or a
    // setup window's own modal loop too, as the tray's Quit does.  A
    // request made before the main loop runs (the start turns loops of its
    // own for the splash) is carried into it.
    if (const int quit_fd = os::quit_request_fd(); quit_fd >= 0) {
        quit_watch_ = std::make_unique<QSocketNotifier>(quit_fd, QSocketNotifier::Read);
        QObject::connect(quit_watch_.get(), &QSocketNotifier::activated, application_.get(), [this] {
            switch (os::drain_quit_requests()) {
                case os::QuitSignal::Interrupt: run_marker().record_exit(exit_reason::CTRL_C); break;
                case os::QuitSignal::Terminate: run_marker().record_exit(exit_reason::SIGTERM_ASKED); break;
                case os::QuitSignal::NoSignal: break;
            }
            quit_asked_ = true;
            quit_the_program();
        });
    }
    credentials_ = std::make_unique<CredentialService>();
    //     At a quit, what is queued for the keyring gets a moment; a
    //     keyring stuck in a prompt is left, and every thread waiting on it
    //     is let go at once, so none holds the way out.
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] {
        if (credentials_) credentials_->stop(std::chrono::milliseconds(200));
    });
    //     Every wait on the way out draws on one time limit, started by
    //     the first about-to-quit handler.
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [] { start_quit_clock(kQuitWaitLimit); });
    gui::install_crash_dialog();
    // The application-wide filters, before any window exists: the wheel
    // guard, then smooth scrolling (then the frameless chrome guard).
    // Qt 6.4 has no colour-scheme switch; the stylesheet and the window
    // palette already draw dark.
    try {
        gui::controls::wheel_guard::install(application_.get());
    } catch (const std::exception& e) {
        log::infof("wheel guard skipped: %s", e.what());
    }
    try {
        gui::controls::smooth_scroll::install(application_.get());
    } catch (const std::exception& e) {
        log::infof("smooth scroll skipped: %s", e.what());
    }
    try {
        gui::theme::frameless_chrome::install(application_.get());
    } catch (const std::exception& e) {
        log::infof("frameless chrome guard skipped: %s", e.what());
    }
    try {
        gui::theme::surface_shape::install(application_.get());
    } catch (const std::exception& e) {
        log::infof("surface shape guard skipped: %s", e.what());
    }
    //    Alarm tones are interface sounds.
    gui::alarm_card::install_sound_player(
        [](const std::string& name, ConfigManager* cfg) { gui::theme::sounds::play(name, cfg); });

    // The program itself may change the machine (hosts file, DNS cache,
    // closing applications).  Tests that run the whole program say
    // ORVANE_NO_SYSTEM_CHANGES=1 so a run can never touch the machine; the
    // one that must see a blocked program closed also says
    // ORVANE_TEST_ONLY_CLOSE_SIBLINGS=1 (a program its own script started).
    const auto env_on = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v && std::strcmp(v, "0") != 0;
    };
    os::set_system_changes_allowed(!env_on("ORVANE_NO_SYSTEM_CHANGES"));
    os::set_siblings_closable_for_tests(env_on("ORVANE_TEST_ONLY_CLOSE_SIBLINGS"));

    // The self-test flag.  A self-test runs beside a live copy and changes
    // nothing: no file that exists is written over, no port is opened and
    // the log-on entry is left as it is.
    selftest_ = has_flag(argc_, argv_, "--selftest");
    if (selftest_) keep_files_as_they_are();

    // The launch: its mode and whether the system started the program.
    launch_args_.assign(argv_ + 1, argv_ + argc_);
    launch_mode_ = launch::mode_from_argv(launch_args_);
    from_logon_ = launch::is_logon_launch(launch_args_);
    quiet_start_ = launch_mode_ != launch::MODE_WINDOW;
    if (from_logon_ && !quiet_start_)
        logon_over_fullscreen_ = gui::startup_appearance::monitor_foreground_fullscreen();
    if (from_logon_)
        log::infof("Logon start (%s): fullscreen ahead of me=%s", launch_mode_,
                   logon_over_fullscreen_ ? "True" : "False");

    // One copy per user.  A self-test runs beside a live copy and never asks.
    if (!selftest_) {
        os::InstanceGuard* guard = os::platform().instance;
        const std::string user = gui::shell::instance_user_name();
        const std::string folder = guard ? guard->private_folder(app_data_root()) : std::string();
        gui::shell::LocalSocketChannel channel(gui::shell::instance_server_name(folder, user), guard);
        const auto answer = gui::shell::acquire_single_instance(
            guard, folder, gui::shell::kLockPrefix + user, channel,
            gui::shell::takeover_from(QCoreApplication::arguments()),
            [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        switch (answer) {
            case gui::shell::InstanceAnswer::StandDown:
                run_marker().record_exit(exit_reason::SECOND_INSTANCE);
                return 0;
            case gui::shell::InstanceAnswer::TakeoverRefused:
                log::warning("Takeover: the running copy still holds the lock, so this copy does not start");
                // No window exists yet: the box stands alone.
                ui_.alert(nullptr, QStringLiteral("Orvane"),
                          QStringLiteral("Another copy of Orvane is still closing and did not finish in "
                                         "time, so this one will not start.  Open Orvane again in a "
                                         "moment."));
                return 0;
            case gui::shell::InstanceAnswer::Primary:
                instance_server_ = channel.take_server();
                break;
            case gui::shell::InstanceAnswer::NoServer:
                log::info("Single instance: starting without a server");
                break;
        }
    }

    // Dialog entrance and interaction filters, the drop-downs' see-through
    // list windows, then the focus ring.  The text caret rests after a quiet
    // spell.
    try {
        gui::theme::install_dialog_entrance_filter();
    } catch (const std::exception& e) {
        log::infof("Dialog entrance filter skipped: %s", e.what());
    }
    try {
        gui::theme::install_dialog_interaction_filter();
    } catch (const std::exception& e) {
        log::infof("Dialog interaction filter skipped: %s", e.what());
    }
    try {
        gui::theme::install_popup_frame_filter();
    } catch (const std::exception& e) {
        log::infof("Pop-up frame filter skipped: %s", e.what());
    }
    try {
        gui::theme::KeyboardFocusRing::install(application_.get());
    } catch (const std::exception& e) {
        log::infof("Keyboard focus ring skipped: %s", e.what());
    }
    new gui::theme::motion::CaretRest(application_.get());
    // The splash, so a start by hand shows something at once.  Never for
    // a quiet start, nor at log-on over something fullscreen; otherwise
    // the person's choice (on by hand, off at log-on unless chosen).
    const auto raw_it = raw_config_.find("settings");
    const json raw_settings = raw_it != raw_config_.end() && raw_it->is_object() ? *raw_it : json::object();
    if (!quiet_start_ && !logon_over_fullscreen_ &&
        gui::startup_appearance::should_show_splash(launch_args_, raw_settings)) {
        try {
            splash_ = gui::splash::ZuveveSplash::create_and_show(application_.get());
        } catch (const std::exception& e) {
            log::infof("Splash skipped: %s", e.what());
        }
    }
    return std::nullopt;
}

void Program::open_the_data() {
    // The one configuration, and the log-on entry matched to it.
    triggered_nudges::install_migration();
    config_ = std::make_unique<ConfigManager>();
    try {
        const bool on = settings::start_on_windows_login.get(*config_);
        const std::string mode = launch::normalize_mode(json(settings::startup_appearance.get(*config_)));
        const std::string result =
            selftest_ ? std::string("left as it is (self-test)") : autostart::reconcile(on, mode);
        log::infof("autostart sync: on=%s mode=%s -> %s", on, mode, result);
    } catch (const std::exception& e) {
        log::warningf("autostart sync failed: %s", e.what());
    }

    // Fonts and the configuration handed to the look and the ledger.
    start_look(*config_);

    breathe();
    // The data folder.
    root_ = app_data_root();
    data_dir_ = root_ + "/data";
    make_private_folder(data_dir_);

    // How the last run ended; how this one will.
    try {
        if (selftest_) run_marker().disable();
        const PreviousRun previous = run_marker().begin_run(ORVANE_VERSION, {}, data_dir_ + "/.running");
        previous_unclean_ = previous.unclean();
        //     The quit fallback first of every about-to-quit hook, and the
        //     session's end; neither replaces a reason named before it.
        app::hook_exit_reasons(*application_, run_marker(), application_.get());
        disk_low_ = is_disk_low(data_dir_, settings::low_disk_warn_mb.get(*config_));
        if (disk_low_) log::warning("Reliability: low disk space on data drive");
    } catch (const std::exception& e) {
        log::infof("Reliability init skipped: %s", e.what());
        previous_unclean_ = false;
        disk_low_ = false;
    }

    // The anonymous start event (sent only with consent).
    try {
        shell_.track("app_open", config_.get());
    } catch (const std::exception&) {
        // Usage counting never stops a start.
    }

    breathe();
    // A staged restore goes in before any store loads; the window
    // reports it once it is up.
    if (!selftest_) {
        try {
            restored_at_start_ = shell_.apply_pending_restore(root_, data_dir_);
            if (restored_at_start_)
                log::infof("Restore at start: %s (%d store(s))", restored_at_start_->status,
                           static_cast<int>(restored_at_start_->files.size()));
        } catch (const std::exception& e) {
            log::warningf("Restore at start skipped: %s", e.what());
        }
    }
}

void Program::open_the_stores() {
    // The stores (those that exist in this build): the chat history every
    // companion surface shares first of all, beside config.json, and the
    // profile and memories right after it.
    stores_.conversation = std::make_unique<ai::ConversationStore>(
        (std::filesystem::path(config_->path()).parent_path() / ai::CONVERSATION_FILE).string());
    stores_.profiles = std::make_unique<ai::ProfileStore>(data_dir_ + "/" + ai::PROFILE_FILE);
    stores_.missions = std::make_unique<MissionStore>(data_dir_ + "/missions.json");
    //     The task log right after it: the store hands it the day map at
    //     every save.
    stores_.attach_task_log(
        [path = data_dir_ + "/" + std::string(TASK_LOG_FILE)] { return std::make_unique<TaskLog>(path); });
    //     The goals: the engine's prompts, the day's roadmap rule and the
    //     monitor read them; the engine shares the store.
    stores_.goals = std::make_shared<GoalStore>(data_dir_ + "/" + std::string(GOALS_FILE));
    //     The snippets: the picker, the manager and the snippet watch,
    //     which asks for the shortcuts on its own thread at every key.
    stores_.snippets = std::make_unique<SnippetStore>(data_dir_ + "/" + std::string(SNIPPETS_FILE));
    shell_.snippet_shortcuts = [s = stores_.snippets.get()] { return s->shortcuts(); };
    stores_.brain_dump = std::make_unique<BrainDumpStore>(data_dir_ + "/" + std::string(BRAIN_DUMP_FILE));
    //     The notes right after (the Notes tab, agent access and sync).
    stores_.notes = std::make_unique<NotesStore>(data_dir_ + "/" + std::string(NOTES_FILE));
    //     The latest rhythm report; the engine reads it through its rhythm
    //     reader, so the store lives as long as the last engine does.
    stores_.rhythm = std::make_shared<RhythmStore>(data_dir_ + "/" + std::string(RHYTHM_FILE));
    //     The co-work sessions, then the reminders (the sync worker writes
    //     into the reminder store; the window and the situation read both).
    stores_.cowork = std::make_unique<CoworkStore>(data_dir_ + "/" + std::string(COWORK_FILE));
    stores_.reminders = std::make_unique<ReminderStore>(data_dir_ + "/" + std::string(REMINDERS_FILE));
    //     The timers shared with the phone, right after (sync writes into
    //     it too; the header pill's tick settles it).
    stores_.timers = std::make_unique<TimerStore>(data_dir_ + "/" + std::string(TIMERS_FILE));
    stores_.templates = std::make_unique<MissionTemplateStore>(data_dir_ + "/" + std::string(MISSION_TEMPLATES_FILE));
    stores_.focus_profiles = std::make_unique<FocusProfileStore>(data_dir_ + "/" + std::string(FOCUS_PROFILES_FILE));
    stores_.learning = std::make_unique<LearningStore>(data_dir_ + "/learning.json");
    stores_.wins = std::make_unique<WinsStore>(data_dir_ + "/" + std::string(WINS_FILE));
    //     The alarm clock: made here, on the GUI thread, so alarms ring
    //     from the start whether or not a Clock tab ever builds.
    stores_.clock_engine = std::make_unique<ClockEngine>(config_.get());
    //     Its rings reach the person through the alarm card (or the bell and
    //     a capsule), with or without the Clock page.
    new gui::clock_panel::AlarmRinger(ui_, stores_.clock_engine.get(), config_.get());
    //     How the one engine is built, handed to the window and the monitor.
    engine_factory_ = options_.engine_factory
                          ? options_.engine_factory
                          : AIEngineFactory([goals = stores_.goals.ptr(), reader = rhythm_reader(stores_.rhythm.ptr()),
                                             browsers = &browsers_](ConfigManager& c) -> std::shared_ptr<AIEngine> {
                                ai::EngineOptions engine_options;
                                engine_options.goals = goals;
                                engine_options.rhythm = reader;
                                engine_options.browsers = browsers;
                                return std::make_shared<ai::AIEngine>(c, std::move(engine_options));
                            });
    //     The dictation stores, one each for the whole process: the
    //     dictionary folds the old vocabulary setting in on its first start.
    stores_.dictionary =
        std::make_unique<DictationDictionary>(data_dir_ + "/" + std::string(DICTATION_DICTIONARY_FILE), config_.get());
    stores_.dictation_history =
        std::make_unique<DictationHistory>(data_dir_ + "/" + std::string(DICTATION_HISTORY_FILE), config_.get());
    //     What dictation needs of the account (the signed-in access token,
    //     read at each use; the window lends it to every recording with the
    //     two stores) and the local speech engine of the plug-in beside the
    //     program; the model loads now only when the person chose local
    //     transcription.
    account_token_ = options_.account_token ? options_.account_token : dictation::TokenSource([c = config_.get()] {
        const auto session = load_session(*c);
        return session ? session->second : std::string();
    });
    //     (The model loads on the prewarm worker of the background jobs.)
    if (dictation::install_local_speech_engine(QCoreApplication::applicationDirPath().toStdString()) && !selftest_)
        speech_model_ = dictation::resolve_whisper_model_name(config_.get());
    // What the browser extension reports and the queue of what it shows; the
    // agent area's registry answers the monitor's browser questions.
    stores_.declared_activity =
        std::make_unique<agent::DeclaredActivityStore>(data_dir_ + "/" + agent::DECLARED_ACTIVITY_FILE);
    stores_.browser_nudges =
        std::make_unique<agent::BrowserNudgeStore>(data_dir_ + "/" + agent::BROWSER_NUDGES_FILE, config_.get());
    //     The site focus reads the declared-activity store from the
    //     monitor's first tick on: the monitor gets a copy of the program's
    //     browser services, and the window, the companion's engine, the
    //     extension offer and the browser messages are handed them.
    browsers_ = agent::make_browser_services(stores_.declared_activity.get());
    wiring::note("BrowserServices", browsers_);
    //     The applied-changes log every companion change is written to.
    stores_.action_log = std::make_unique<ai::AIActionLog>(data_dir_ + "/" + ai::ACTION_LOG_FILE);
    //     How often the person took or passed on each kind of offer.
    stores_.offer_feedback = std::make_unique<ai::ProposalFeedbackStore>(data_dir_ + "/" + ai::PROPOSAL_FEEDBACK_FILE);
}

gui::dashboard::PageBuilders Program::page_builders() {
    gui::dashboard::PageBuilders pages;
    //     The pages are most of the window's making: a quit asked for
    //     meanwhile leaves the rest as stand-ins, the window is never shown
    //     and the start ends after it.
    pages.go_on = [this] { return !quit_waiting(); };
    pages.today = [](gui::dashboard::Dashboard& w) {
        gui::today::TodayActions actions;
        actions.show_learned_today_popup = [&w](gui::today::TodayPage&) { w.show_learned_today_popup(); };
        actions.open_feedback_dialog = [&w](gui::today::TodayPage&) { w.open_feedback_dialog(); };
        //     Finishing a linked task finishes its goal.
        actions.sync_roadmap_from_tasks = [&w](gui::today::TodayPage&) {
            gui::goal_links::links_for(w).sync_roadmap_from_tasks();
        };
        QWidget* tab = gui::today::make_today_tab(w, std::move(actions));
        static_cast<gui::today::TodayPage*>(tab)->window().tasks.play_mission_complete = [config = w.config()] {
            gui::theme::sounds::play("mission_complete", config);
        };
        //     The day page and the morning: the Today menu's mission
        //     entries, the day watch and the start's Start your day.
        gui::day_page::DayPagesOptions day = gui::day_page::window_day_pages_options(w);
        wiring::note("DayPagesOptions", day);
        gui::day_page::install_day_pages(w, *static_cast<gui::today::TodayPage*>(tab), std::move(day));
        //     Earlier days' tasks, the task log, suggestions and splits,
        //     and Delete all tasks.
        gui::day_lists::DayListsOptions lists;
        lists.engine = [&w]() -> std::shared_ptr<ai::MissionEngine> {
            auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w.get_ai());
            return engine ? ai::mission_engine_of(engine) : nullptr;
        };
        lists.monitor = [&w] { return monitor::window_monitor_of(w.monitor()); };
        lists.refresh_calendar = [&w] {
            if (auto* page = app::calendar_of(w)) page->refresh();
        };
        wiring::note("DayListsOptions", lists);
        gui::day_lists::install_day_lists(w, *static_cast<gui::today::TodayPage*>(tab), std::move(lists));
        //     Mission templates and focus profiles (the Presets pill).
        gui::presets::Presets* presets = gui::presets::install_presets(w, static_cast<gui::today::TodayPage*>(tab));
        //     The companion's focus profile change applies a profile as the
        //     Presets pill does.
        if (FocusProfileStore* profiles = w.stores().focus_profile_store) {
            const QPointer<gui::presets::Presets> p(presets);
            w.dispatcher().set_focus_profiles(std::make_shared<gui::companion::FocusProfilesOnStore>(
                *profiles, [p](const std::string& id) { return p && p->apply_focus_profile(QString::fromStdString(id)); }));
        }
        gui::presets::install_day_previews(w);
        //     The end of the day and looking back: All done, the wrap-up,
        //     Reset today, wins, the weekly review and Share my week.
        gui::looking_back::install_looking_back(w, *static_cast<gui::today::TodayPage*>(tab));
        return tab;
    };
    pages.apps_sites = [](gui::dashboard::Dashboard& w) {
        return gui::rules::make_apps_sites_tab(w, gui::dashboard::rules_window(w));
    };
    //     The Brain Dump page, and the reminder road it shares with the
    //     conversation (made with the page).
    pages.brain_dump = [](gui::dashboard::Dashboard& w) { return gui::capture::make_brain_dump_tab(w); };
    pages.notes = app::notes_page(config_.get(), stores_.notes.get(), shell_.track);
    pages.learning = [](gui::dashboard::Dashboard& w) { return gui::learning::make_learning_tab(w); };
    //     The companion's two pages: About me and the Companion tab.
    pages.goals = [](gui::dashboard::Dashboard& w) { return gui::companion_pages::make_goals_tab(w); };
    pages.assistant = [](gui::dashboard::Dashboard& w) { return gui::companion_pages::make_assistant_tab(w); };
    pages.clock = app::clock_page(config_.get(), stores_.clock_engine.get(), stores_.timers.get(),
                                  options_.fail_clock_panel);
    pages.calendar = app::make_calendar_tab(app::CalendarStores{.config = config_.get(),
                                                                .missions = stores_.missions.get(),
                                                                .goals = stores_.goals.get(),
                                                                .rhythm = stores_.rhythm.get(),
                                                                .reminders = stores_.reminders.get(),
                                                                .refresh_review = [](gui::dashboard::Dashboard& w) {
                                                                    if (auto* side = app::PlanningController::of(&w))
                                                                        side->refresh_review();
                                                                },
                                                                .planned_blocks = [this] { return planned_blocks_.ptr(); }});
    //     The first paint shows Today (or the page reopened); the costliest
    //     of the others are built after it.
    pages.built_later = {QStringLiteral("Calendar"), QStringLiteral("Apps && Sites"), QStringLiteral("Settings")};
    return pages;
}

void Program::build_the_window() {
    breathe();
    // The live picture of the day over the stores.
    situation_ = std::make_unique<ai::SituationService>(ai::SituationStores{.missions = stores_.missions.get(),
                                                                            .goals = stores_.goals.get(),
                                                                            .reminders = stores_.reminders.get(),
                                                                            .brain_dump = stores_.brain_dump.get(),
                                                                            .learning = stores_.learning.get(),
                                                                            .profiles = stores_.profiles.get(),
                                                                            .config = config_.get()});

    //     Crash reports carry the profile's id as the anonymous user.
    try {
        crash::set_user_id(stores_.profiles->profile_record().id);
    } catch (const std::exception&) {
        // A report without it is still sent.
    }

    // The main window, with the stores it keeps.
    gui::dashboard::WindowStores stores;
    stores.mission_store = stores_.missions.get();
    stores.goal_store = stores_.goals.get();
    stores.brain_dump_store = stores_.brain_dump.get();
    stores.notes_store = stores_.notes.get();
    stores.learning_store = stores_.learning.get();
    stores.rhythm_store = stores_.rhythm.get();
    stores.cowork_store = stores_.cowork.get();
    stores.reminder_store = stores_.reminders.get();
    stores.timer_store = stores_.timers.get();
    stores.template_store = stores_.templates.get();
    stores.focus_profile_store = stores_.focus_profiles.get();
    stores.wins_store = stores_.wins.get();
    stores.profile_store = stores_.profiles.get();
    stores.ai_actions_log = stores_.action_log.get();
    stores.conversation = stores_.conversation.get();
    stores.dictation_history = stores_.dictation_history.get();
    stores.dictation_dictionary = stores_.dictionary.get();
    stores.browsers = &browsers_;
    window_ =
        std::make_unique<gui::dashboard::Dashboard>(ui_, frame_, config_.get(), admin_, stores, page_builders());
    window_->set_engine_factory(engine_factory_);
    window_->set_account_token(account_token_);
    //     The notice that a dictation went to the local model.
    window_->set_speech_notices(app::fallback_notices(ui_, *window_));
    first_paint_ = std::make_unique<FirstPaintLog>(window_.get(), boot_);
    //     The browser blocks of agent-access Settings read site minutes.
    window_->set_declared_activity(stores_.declared_activity.get());
    //     The developer section's nudge buttons drive the same queue.
    window_->set_browser_nudges(stores_.browser_nudges.get());
    //     Goal drafts from the setup answers: the automatic draft after
    //     setup, the About me offer and the Calendar's draft button.
    {
        gui::goal_draft_ui::GoalDraftSeams seams;
        seams.in_front = [](gui::dashboard::PageHost& w) { return gui::surfaces::in_front(&w.widget()); };
        seams.engine = [](gui::dashboard::PageHost& w) { return gui::goal_draft_ui::engine_over(w.get_ai()); };
        seams.day_page_is_takeover = [](gui::dashboard::PageHost& w) {
            const auto* pages = gui::day_page::day_pages_of(w);
            return pages && pages->day_page_is_takeover();
        };
        seams.mark_calendar_dirty = [window = window_.get()](gui::dashboard::PageHost&) {
            if (auto* page = app::calendar_of(*window)) page->mark_dirty();
        };
        seams.goals_created = [](gui::dashboard::PageHost& w) {
            if (auto* older = gui::goals_view::older_pages_of(w))
                if (auto* view = older->goals_view()) view->rebuild();
        };
        wiring::note("GoalDraftSeams", seams);
        gui::goal_draft_ui::install_goal_drafts(*window_, std::move(seams));
        //     The About me page was built with the window, before the drafts.
        if (auto* about = gui::companion_pages::about_me_of(*window_)) about->link_drafts();
    }
    //     The older Rhythm, Insights and Roadmap pages, built on request by
    //     the developer section (none is in the sidebar).
    {
        gui::goals_view::OlderPagesOptions older;
        older.engine = [](gui::dashboard::PageHost& w) -> std::shared_ptr<ai::GoalEngine> {
            MonitorThread* monitor = w.monitor();
            return monitor ? ai::goal_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(monitor->ai_ptr())) : nullptr;
        };
        older.situation = [s = situation_.get()] { return s ? s->prompt_block() : std::string(); };
        wiring::note("OlderPagesOptions", older);
        gui::goals_view::install_older_pages(*window_, std::move(older));
        gui::presets::install_older_page_previews(*window_);
    }
    //     Keys typed into a note in its last 700 ms are written at quit.
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [w = window_.get()] {
        if (auto* panel = app::notes_panel_of(*w)) panel->flush_pending();
    });
}

void Program::wire_the_window() {
    //     Right after the window: the plan proposal store, handed to the
    //     window's planning side.
    planning_side_ = &app::make_planning_side(*window_, *config_, ui_);
    app::attach_plan_proposals(*planning_side_, data_dir_);
    //     Its first review redraw makes the one planning service here, on
    //     the GUI thread, and shows any plan still waiting from before.
    planning_side_->refresh_review();
    //     The clock capsules close just before the window goes.
    window_goes_ = [] { gui::clock_capsule::close_all(); };
    //     The companion's wins and rhythm changes reach the real stores.
    window_->set_clock_engine(stores_.clock_engine.get());
    window_->dispatcher().set_wins(std::make_shared<WinsSeamOnStore>(stores_.wins.get()));
    window_->dispatcher().set_rhythm(std::make_shared<RhythmSeamOnStore>(stores_.rhythm.ptr()));
    window_->dispatcher().set_goals(std::make_shared<GoalsSeamOnStore>(stores_.goals.get()));
    //     The day's changes reach the day stores and the Today page; the
    //     planned blocks start at their set time on the window's refresh.
    planned_blocks_ = app::wire_day(*window_, app::DayStores{.config = config_.get(),
                                                             .missions = stores_.missions.get(),
                                                             .task_log = stores_.task_log.get(),
                                                             .reminders = stores_.reminders.get(),
                                                             .cowork = stores_.cowork.get(),
                                                             .learning = stores_.learning.get(),
                                                             .focus_profiles = stores_.focus_profiles.get()});
    //     Start these blocks on the Calendar is the same start (the page
    //     asks for these blocks at each press).
    //     The companion's browser messages go into the queue the extension
    //     polls, for the browser the registry and the routing name.
    //     "Show me a code" opens the manual browser code.
    window_->dispatcher().set_browser(std::make_shared<app::BrowserMessagesOnQueue>(
        *config_, browsers_, stores_.browser_nudges.get(), [w = QPointer<gui::dashboard::Dashboard>(window_.get())] {
            if (w) w->connect_browser_extension();
        }));
    //     Due reminders: 8 s after the start, then every minute, handed to
    //     the window's firing side.
    reminder_check_ = std::make_unique<ReminderDueCheck>(
        *stores_.reminders,
        [w = window_.get()](const std::vector<Reminder>& due) { app::fire_due_reminders(*w, due); });
    reminder_check_->start();

    //     The one floating companion window, over the shared conversation.
    chat_ = app::make_chat_widget(ui_, *config_, stores_.conversation.get(), stores_.profiles.get(), stores_.missions.get(),
                                  stores_.goals.get(), situation_.get(), shell_.track, window_->speech(),
                                  stores_.offer_feedback.get());

    //     Captures left open and untouched for the chosen number of days
    //     move to the archive once per start.
    if (const int days = settings::brain_dump_auto_archive_days.get(*config_); days > 0) {
        try {
            if (const int archived = stores_.brain_dump->archive_stale(days); archived > 0) {
                std::printf("%s\n", pformat(BRAIN_DUMP_AUTO_ARCHIVED, archived).c_str());
                std::fflush(stdout);
            }
        } catch (const std::exception&) {
            log_caught("boot: brain dump stale archive");
        }
    }
}

void Program::make_the_keys_and_the_monitor() {
    breathe();
    //     Dictation anywhere: one controller for the process, after every
    //     store and the main window; its operations are the dictation's
    //     callbacks.
    dictation_anywhere_ = app::make_dictation_anywhere(*window_, config_.get(), shell_);
    //     The dictation key (tap or hold) over the dictation's callbacks; it
    //     outlives every binding of the manager made after it.
    const DictationCallbacks& dictation = shell_.dictation;
    dictation_key_ = std::make_unique<gui::shortcuts::TapOrHold>(
        gui::shortcuts::TapOrHold::Callbacks{.is_active = dictation.is_active,
                                             .start = dictation.start,
                                             .stop = dictation.stop,
                                             .cancel = dictation.cancel});
    app::attach_dictation_key(*dictation_anywhere_, *dictation_key_, *window_, config_.get());
    //     The hotkey manager: global hotkeys go through the OS layer's own
    //     thread and connection.
    hotkeys_ = std::make_unique<gui::shortcuts::HotkeyManager>(config_.get());
    window_->set_hotkey_manager(hotkeys_.get());
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] {
        // Releasing the keys waits on the hotkey thread; one stuck in the
        // display connection must not keep a quitting program alive.  Every
        // way out quits the loop with 0, so that is the code to leave with.
        ShutdownBound bound("the hotkey thread", bound_at_quit(std::chrono::seconds(2)), 0);
        if (hotkeys_) hotkeys_->stop_all();
    });
    //     The saved session's verdict, on the "auto-signin" thread: an
    //     expired session becomes the Signed out pill (not in a self-test,
    //     which must not change the account of a live copy).
    if (!selftest_) window_->start_session_check();
    //     The maker's messages and surveys, polled while a session exists
    //     (a self-test would take a live copy's messages off the server).
    if (!selftest_) window_->start_outreach_polls();
    //     The keys themselves are bound once the monitor is wired, just
    //     before it starts.
    // The day form's workers get a bounded wait; one still running is left
    // to the end of the process, never ended by force.
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [] {
        if (const int running = gui::daily_mission::wait_for_live_workers())
            log::infof("Quit: %d mission worker(s) still running", running);
    });

    breathe();
    // The activity monitor over the day's records, suppressed at once.
    MonitorThread::Options options;
    options.mission_store = stores_.missions.get();
    options.profile_store = stores_.profiles.get();
    options.goal_store = stores_.goals.get();
    options.browser_nudge_store = stores_.browser_nudges.get();
    options.ai = make_ai_engine(engine_factory_, *config_);
    options.browsers = browsers_;
    monitor_ = std::make_unique<MonitorThread>(*config_, options);
    steps_ = monitor_steps::install_program_steps(*monitor_, stores_.goals.get());
    //     The developer readouts of busy, immersion and goal words ask the holds.
    gui::dev_probes::set_drift_holds(*window_, steps_.holds);
    monitor_->suppress();
}

void Program::wire_the_monitor() {
    // Wired to the window and to the intervention handlers, then started.
    window_->set_monitor(monitor_.get());
    window_->dispatcher().set_monitor(std::make_shared<gui::companion::MonitorAdapter>(
        *config_, monitor_->enforcer_ptr(), steps_.block_ctl, monitor_.get()));
    const auto refresh_today = today_refresh(window_.get());
    learned_ = std::make_unique<gui::learned_rules::LearnedRules>(
        ui_, gui::learned_rules::Services{.missions = stores_.missions.get(),
                                     .profiles = stores_.profiles.get(),
                                     .parent = window_.get(),
                                     .refresh_today = refresh_today});
    window_->set_learned_rules(learned_.get());
    forget_learned_ = [w = window_.get()] { w->set_learned_rules(nullptr); };
    //     The friction prompt over a limited application the person just
    //     switched to.
    app::wire_friction_prompt(*window_, monitor_.get());
    //     The companion window meets the engine, the dispatcher, the
    //     check-in timer and its hotkeys.
    checkins_ = std::make_unique<CheckinTimer>(*config_);
    //     The background jobs' table (armed after the monitor starts) and
    //     its two prewarms, started now; the tray's balloons reach the
    //     summaries once the tray exists.
    job_parts_.config = config_.get();
    job_parts_.window = window_.get();
    job_parts_.chat = chat_.get();
    job_parts_.monitor = monitor_.get();
    job_parts_.engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr());
    job_parts_.profiles = stores_.profiles.get();
    job_parts_.missions = stores_.missions.get();
    job_parts_.rhythm = stores_.rhythm.ptr();
    job_parts_.brain_dump = stores_.brain_dump.get();
    job_parts_.conversation = stores_.conversation.get();
    job_parts_.situation = situation_.get();
    job_parts_.offer_feedback = stores_.offer_feedback.get();
    job_parts_.speech_model = speech_model_;
    job_parts_.balloon = [this](const QString& title, const QString& text, int ms) {
        if (tray_ref_) tray_ref_->balloon(title, text, ms);
    };
    jobs_ = app::make_background_jobs(job_parts_, application_.get());
    if (!selftest_) {
        jobs_->prewarm_whisper();
        jobs_->prewarm_llm();
    }
    if (chat_)
        app::wire_chat_widget(*chat_,
                              app::ChatWiring{.config = config_.get(),
                                              .window = window_.get(),
                                              .engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr()),
                                              .checkins = checkins_.get()});
    //     The wrap-up's reflection: the engine is shared with the worker,
    //     the stores outlive the window that waits for it.
    if (auto* looking_back = gui::looking_back::looking_back_of(*window_)) {
        gui::looking_back::LookingBackOptions& o = looking_back->options();
        if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr())) {
            ai::DayStores day_stores;
            day_stores.profiles = stores_.profiles.get();
            day_stores.missions = stores_.missions.get();
            day_stores.brain_dump = stores_.brain_dump.get();
            day_stores.conversation = stores_.conversation.get();
            day_stores.situation = situation_.get();
            o.reflection = [engine, day_stores] { return engine->generate_daily_reflection_message(day_stores); };
        }
        o.add_assistant_message = [c = stores_.conversation.get()](const std::string& text) {
            c->add("assistant", text);
        };
        o.apply = gui::looking_back::ritual_on_store(stores_.missions.get());
        QPointer<gui::chat::ChatWidget> chat_ref(chat_.get());
        o.show_chat = [chat_ref] {
            if (chat_ref) chat_ref->show_and_raise();
        };
    }
}

void Program::start_the_interventions() {
    const auto refresh_today = today_refresh(window_.get());
    try {
        gui::interventions::Inputs in;
        in.config = config_.get();
        in.missions = stores_.missions.get();
        in.profiles = stores_.profiles.get();
        in.conversation = stores_.conversation.get();
        in.ai = std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr());
        in.window = window_.get();
        in.learned = learned_.get();
        in.monitor = gui::interventions::monitor_ops(monitor_.get(), [drift = steps_.drift](double t) {
            if (drift) drift->set_last_enforce_at(t);
        });
        // The hero card reads the break count from the day's state.
        in.shell.set_breaks_today = [refresh_today](int) { refresh_today(); };
        //     The nudge card's chat asks before anything that loosens a rule.
        in.shell.apply_ai_changes = [w = window_.get()](const json& changes) {
            w->dispatcher().apply_ai_changes(changes, change_sources::NUDGE_CARD);
        };
        in.shell.last_ai_apply_ok = [w = window_.get()] { return w->dispatcher().last_ai_apply_ok(); };
        in.shell.open_today = [w = window_.get()] {
            w->show_and_raise();
            for (const QString& label : w->tab_labels())
                if (label.contains(QStringLiteral("today"), Qt::CaseInsensitive)) {
                    w->switch_to_tab(label);
                    break;
                }
        };
        if (in.ai) {
            in.shell.open_chat = [engine = ai::chat_engine_of(in.ai)](gui::overlay::OverlayWindow* card) {
                gui::overlay::NudgeChat::enter(card, engine);
            };
        }
        //     The calm-down suggestion's "Take a breath" opens the form.
        in.shell.wrap_up_the_day = [w = window_.get()] {
            if (auto* lb = gui::looking_back::looking_back_of(*w)) lb->wrap_up_the_day();
        };
        in.shell.open_calm_down_dialog = [w = window_.get()] {
            if (auto* calm = gui::cowork_flow::calm_down_of(*w)) calm->open_calm_down_dialog();
        };
        in.shell.play = [cfg = config_.get()](const QString& sound) {
            gui::theme::sounds::play(sound.toStdString(), cfg);
        };
        //     The automatic countdown and its close are counted (with consent).
        in.shell.track_usage = app::usage_counter(config_.get(), shell_.track);
        //     The screen's guess that a task is finished is only ever a
        //     question: the pill at the top of the screen, one at a time.
        in.shell.ask_autocomplete = [](const QString& id, const QString& title, std::function<void()> confirm,
                                       std::function<void()> opt_out) {
            gui::autocomplete_confirm::ask(
                id, title, [confirm](const QString&) { confirm(); }, [opt_out](const QString&) { opt_out(); });
        };
        in.surfaces.make_card = gui::interventions::real_nudge_card;
        in.surfaces.make_self_care = gui::interventions::real_self_care;
        interventions_ = std::make_unique<gui::interventions::Interventions>(ui_, std::move(in));
        interventions_->connect_monitor(monitor_.get());
        //     A reminder the nudge card would hold back shows as a capsule.
        if (auto* firing = gui::reminders::reminder_firing_of(*window_))
            firing->surfaces().card_held = [iv = QPointer<gui::interventions::Interventions>(interventions_.get())] {
                return iv && iv->card_held();
            };
        QObject::connect(
            window_.get(), &gui::dashboard::Dashboard::manual_warning, interventions_.get(),
            [iv = interventions_.get()](const QString& message, const QString& severity, const json& reason) {
                iv->show_overlay(message, severity, reason);
            });
        //     The developer section's sample notification and its dry-run
        //     auto-enforce countdown, answered while the handlers live.
        gui::dev_tools::DeveloperTools& developer = frame_.developer_tools();
        auto* previews = new app::InterventionPreviews(*interventions_);
        developer.attach_nudge_previews(*previews, *previews);
        //     The developer section's welcome-back preview: the capsule on a
        //     fixed sample, through the same handler the monitor's return calls.
        developer.add_action(
            "_preview_welcome_back",
            [iv = QPointer<gui::interventions::Interventions>(interventions_.get())](gui::dashboard::Dashboard&) {
                if (iv)
                    iv->on_welcome_back(json{{"prev_app", "code.exe"},
                                             {"idle_minutes", 23},
                                             {"main_goal", "Launch the landing page"},
                                             {"next_task", "Write the intro section"}});
            });
    } catch (const std::exception& e) {
        log::warningf("intervention handlers failed to start: %s", std::string(typeid(e).name()));
    }
    // The block countdown driver: the monitor registers countdowns, the
    // driver runs their clock here on the GUI thread.
    try {
        gui::block_countdown::DriverParts parts;
        if (interventions_)
            parts.show_card = [iv = interventions_.get()](const QString& message, const QString& severity,
                                                          const json& reason) {
                iv->show_overlay(message, severity, reason);
            };
        parts.kill = [m = monitor_.get()](const std::string& target) {
            auto enforcer = m->enforcer_ptr();
            return enforcer ? enforcer->kill_app(target) : KillResult{};
        };
        wiring::note("block_countdown::DriverParts", parts);
        block_driver_ = new gui::block_countdown::BlockCountdownDriver(
            steps_.block_ctl, *config_, ui_, gui::block_countdown::monitor_view(monitor_.get()), std::move(parts),
            stores_.missions.get(), window_.get());
        QObject::connect(monitor_.get(), &MonitorThread::block_countdown, block_driver_,
                         &gui::block_countdown::BlockCountdownDriver::on_countdown, Qt::QueuedConnection);
        if (interventions_)
            interventions_->set_close_now(
                [driver = block_driver_](const std::string& key) { return driver->close_now(key); });
        if (auto engine = monitor_->ai_ptr())
            engine->set_block_countdowns_provider([ctl = steps_.block_ctl] { return ctl->prompt_block(); });
        block_driver_->start();
    } catch (const std::exception& e) {
        log::warningf("block countdown driver failed to start: %s", std::string(typeid(e).name()));
    }
}

void Program::start_agent_access_and_the_keys() {
    // Agent access, while the monitor still waits: the window gets its
    // hooks and the toggle runs once, starting the server when the
    // person switched it on (a taken port is logged and the program runs
    // on without it).  A self-test opens no port and never migrates the
    // old agent token.
    agent_brain_dump_ = agent::brain_dump_library(*stores_.brain_dump);
    {
        app::AgentAccessWiring wiring;
        wiring.window = window_.get();
        wiring.selftest = selftest_;
        agent::PlainProviderInputs& in = wiring.stores;
        in.config = config_.get();
        in.missions = stores_.missions.get();
        in.context_thread = [m = monitor_.get()] { return m->context_thread(); };
        in.monitor.wind_down = [m = monitor_.get()] { return m->wind_down_status(); };
        in.monitor.time_block = [m = monitor_.get()] { return m->time_blocks_status(); };
        in.declared_activity = stores_.declared_activity.get();
        in.browser_nudges = stores_.browser_nudges.get();
        in.brain_dump = agent_brain_dump_.get();
        in.notes = stores_.notes.get();
        //     The window's dispatcher applies the agents' change lists, on
        //     the GUI thread.
        in.applier = &window_->dispatcher();
        // The one planning service, made here on the GUI thread before the
        // server can call for it.
        wiring.planning = &planning_side_->service();
        agent_access_ = app::wire_agent_access(std::move(wiring));
        QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] { agent_access_->stop(); });
    }
    //     The browser extension's one offer: the gate asks the pairing desk
    //     (when one was made), "Show me" opens the picker over the window.
    if (interventions_) {
        app::wire_extension_offer(interventions_->inputs().shell,
                                  {.config = config_.get(),
                                   .browsers = &browsers_,
                                   .desk = [weak = std::weak_ptr<agent::AgentAccess>(
                                                agent_access_.ptr())]() -> std::shared_ptr<agent::PairingDesk> {
                                       auto access = weak.lock();
                                       return access && access->desk_made() ? access->desk() : nullptr;
                                   },
                                   .open_picker =
                                       [w = QPointer<gui::dashboard::Dashboard>(window_.get())] {
                                           if (w) w->open_extension_picker();
                                       }});
        //     The developer section's offer preview draws the same capsule
        //     past its gate, without spending the one real offer.
        frame_.developer_tools().add_action(
            "_preview_extension_offer",
            [iv = QPointer<gui::interventions::Interventions>(interventions_.get())](gui::dashboard::Dashboard&) {
                if (iv) iv->on_browser_extension_offer(true);
            });
    }
    //     The global hotkeys in their order, with the clipboard history
    //     (made whatever its switch says; only the watch follows it), the
    //     snippet expansion and the dictation key between them.
    clipboard_history_ = std::make_unique<ClipboardHistory>();
    //     The anywhere tools' flows, a child of the window: they fill the
    //     tools' slots (the ones no other area filled), the window's members
    //     and the Rera's and companion's ways in.
    try {
        anywhere_ = app::wire_anywhere({.config = config_.get(),
                                        .window = window_.get(),
                                        .chat = chat_.get(),
                                        .brain_dump = stores_.brain_dump.get(),
                                        .clipboard_history = clipboard_history_.get(),
                                        .dictation_history = stores_.dictation_history.get(),
                                        .conversation = stores_.conversation.get(),
                                        .profiles = stores_.profiles.get(),
                                        .situation = situation_.get(),
                                        .missions = stores_.missions.get(),
                                        .reminders = stores_.reminders.get(),
                                        .goals = stores_.goals.get()},
                                       shell_.anywhere);
    } catch (const std::exception& e) {
        log::warningf("anywhere tools failed to start: %s", std::string(e.what()));
    }
    //     The selection flows (write into a field, rewrite, actions, smart
    //     paste, the snippet picker and inline expansion) over the window.
    app::wire_selection_flows({.config = config_.get(),
                               .window = window_.get(),
                               .snippets = stores_.snippets.get(),
                               .tools = &shell_.anywhere,
                               .expand_snippet = &shell_.expand_snippet});
    {
        app::HotkeyWiring keys;
        keys.config = config_.get();
        keys.hotkeys = hotkeys_.get();
        keys.tools = shell_.anywhere;
        keys.helm = app::helm_toggle(chat_.get());
        keys.companion = app::companion_toggle(chat_.get());
        app::add_anywhere_keys(keys, anywhere_);
        keys.teleprompter = [w = window_.get()] { w->toggle_teleprompter(); };
        keys.dictation_toggle = shell_.dictation.toggle;
        keys.dictation_gesture = dictation_key_.get();
        keys.window = window_.get();
        keys.after_screenshot_assist = [&] {
            clipboard_watch_ = app::watch_clipboard(*clipboard_history_, *config_, nullptr,
                                                    [m = monitor_.get()] { return m->last_was_sensitive(); });
        };
        keys.after_snippet_picker = [&] {
            snippet_watch_ =
                app::start_snippet_watch(*config_, shell_, [m = monitor_.get()] { return m->last_was_sensitive(); });
            if (auto* flows = gui::selection_flows::selection_flows_of(*window_))
                flows->set_snippet_expander(snippet_watch_.get());
            if (snippet_watch_)
                QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] {
                    if (snippet_watch_) snippet_watch_->stop();
                });
        };
        app::wire_hotkeys(ui_, keys);
    }
    monitor_->start();
}

void Program::start_the_jobs_and_the_tray() {
    // The background jobs and the companion's own: the check-ins on the
    // check-in timer, the end-of-day reflection's check.
    companion_jobs_ = app::make_companion_jobs(job_parts_, jobs_->workers(), application_.get());
    QObject::connect(checkins_.get(), &app::CheckinTimer::due, companion_jobs_.get(),
                     [c = companion_jobs_.get()] { c->do_check_in(); });
    //     The flashcards' ambient tick and cards-ready notice join the table.
    try {
        app::add_learning_jobs(*jobs_, *window_, config_.get());
    } catch (const std::exception& e) {
        log::warningf("ambient learning failed to start: %s", std::string(typeid(e).name()));
    }
    //     The weekly snapshot and the scheduled encrypted backup, each on
    //     its own worker.
    if (!selftest_) {
        //     A scheduled backup shows at once under Settings' "Last backup".
        const app::BackupJobParts backups{
            .config = config_.get(),
            .base_dir = root_,
            .backup_written =
                [w = QPointer<gui::dashboard::Dashboard>(window_.get())] {
                    on_gui_while(w, [w] { gui::dashboard::refresh_backup_status(*w); });
                }};
        wiring::note("BackupJobParts", backups);
        app::add_backup_jobs(*jobs_, backups);
    }
    jobs_->arm();
    companion_jobs_->arm();

    // The tray icon (the way back in while no window shows), handed to
    // the main window and the day pages for their balloons.
    try {
        tray_ = app::make_tray({.config = config_.get(),
                                .window = window_.get(),
                                .day_pages = gui::day_page::day_pages_of(*window_),
                                .show_helm = app::helm_member(window_.get()),
                                .stop_monitor = [m = monitor_.get()] {
                                    ShutdownBound bound("the activity monitor", std::chrono::seconds(5), 0);
                                    m->stop(true);
                                }});
        tray_ref_ = tray_.get();
    } catch (const std::exception& e) {
        log::warningf("tray icon failed to start: %s", std::string(e.what()));
    }
    //     The single-instance server brings the window forward.
    if (instance_server_)
        QObject::connect(instance_server_.get(), &gui::shell::InstanceServer::raise_requested, window_.get(), [this] {
            log::info("Single instance: another launch asked for the window");
            // While the first-run setup is up it is what comes forward:
            // the window behind it waits for its end.
            if (QWidget* setup = app::first_setup_on_screen()) {
                if (setup->isMinimized()) setup->showNormal();
                setup->raise();
                setup->activateWindow();
                return;
            }
            window_->show_and_raise();
        });
}

void Program::declare_the_ui_ready() {
    // The UI is ready.  A quiet start of someone who has not finished
    // setup becomes a start with the window, so the wizard shows.
    try {
        setup_unfinished_ = !stores_.profiles->is_onboarded();
    } catch (...) {
        log_caught("boot: onboarding check");
    }
    start_mode_ = launch_mode_;
    quiet_ = quiet_start_;
    if (quiet_ && setup_unfinished_) {
        start_mode_ = launch::MODE_WINDOW;
        quiet_ = false;
        log::info("First-run setup is not finished: this quiet start shows the window and the setup wizard");
    }
    // The log's patterns take each conversion as "the next text": the
    // one decimal is formatted here.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", boot_.elapsed() / 1000.0);
    log::infof("Boot: UI ready in %ss", seconds);
    log::infof("Orvane %s started", ORVANE_VERSION);
    //     The start-up is done: the splash goes (it may have gone already).
    if (splash_) {
        (void)splash_->close_splash();
        splash_.reset();
    }
}

void Program::make_the_asks() {
    //     The phone app intro and the public review ask, each once, never
    //     in the first five minutes of a run.
    gui::startup_appearance::OnceAskServices once_in;
    once_in.config = config_.get();
    once_in.boot_wall = orvane::now() - boot_.elapsed() / 1000.0;
    once_in.onboarded = [p = stores_.profiles.get()] { return p->is_onboarded(); };
    once_in.finished_days = [m = stores_.missions.get()] { return finished_days(m); };
    once_in.can_ask_now = [this] { return asks_check_ && asks_check_->can_ask_now(); };
    once_in.open_phone_app = [w = window_.get()] { w->open_phone_app_card(); };
    wiring::note("OnceAskServices", once_in);
    once_asks_ = std::make_unique<gui::startup_appearance::OnceAsks>(ui_, std::move(once_in));
    //     The once-a-day asks (a capsule at most every ten minutes): finish
    //     the AI setup, sync standing still, then the two above.
    ask_facts_ = app::make_ask_facts(*config_, *stores_.profiles, *stores_.missions,
                                     std::dynamic_pointer_cast<ai::AIEngine>(monitor_->ai_ptr()), interventions_.get(),
                                     *window_, *once_asks_);
    daily_asks_ = std::make_unique<gui::startup_appearance::DailyAsks>(*config_, *ask_facts_, ui_);
    asks_check_ = daily_asks_.get();
    //     Every ask of the run takes its turn in the window's one queue.
    start_asks_ = &app::start_asks(*window_);
    daily_asks_->set_queue(start_asks_);
    daily_asks_->start();
    //     The developer section's previews reach the self-care breaks and
    //     the once-a-day asks through the window.
    {
        gui::dev_tools::PreviewServices previews;
        if (auto care = steps_.self_care) previews.self_care = [care](const std::string& kind) { care->preview(kind); };
        previews.daily_reminder = [d = daily_asks_.get()](const std::string& name, bool force) {
            return d->daily_reminder(name, force);
        };
        previews.review_ask = [o = once_asks_.get()](bool force) { return o->review_ask(force); };
        wiring::note("PreviewServices", previews);
        gui::dev_tools::set_preview_services(*window_, std::move(previews));
    }
    //     Where the person heard of the program goes to the account once, a
    //     minute after the start, on a thread of its own.
    gui::startup_appearance::HeardFromServices heard_in;
    heard_in.config = config_.get();
    heard_in.onboarded = [p = stores_.profiles.get()] { return p->is_onboarded(); };
    heard_in.profile = [p = stores_.profiles.get()] { return p->profile(); };
    heard_in.token = [c = config_.get()] {
        const auto session = load_session(*c);
        return session ? session->second : std::string();
    };
    heard_in.base_url = [c = config_.get()] { return auth::backend_base_url(*c); };
    heard_in.run_on_gui = [w = QPointer<gui::dashboard::Dashboard>(window_.get())](std::function<void()> fn) {
        on_gui_while(w, std::move(fn));
    };
    heard_in.send = &auth::heard_from;
    wiring::note("HeardFromServices", heard_in);
    heard_from_runner_ = std::make_unique<gui::startup_appearance::HeardFromRunner>(std::move(heard_in));
    heard_from_runner_->arm(orvane::heard_from::AFTER_BOOT_DELAY_MS);
}

// A self-test stops here.
void Program::end_the_selftest() {
    const app::CensusResult census = app::take_wiring_census(census_parts());
    app::log_wiring_census(census);
    // No required slot may be left empty (named first: a test entry's
    // stand-ins fail the checks after it); the assembled program must run
    // the real engine, not the stand-in, the mission store must feed the
    // real task log, and the engine must read the real goal store and,
    // when a rhythm report is on file, see it through the real rhythm
    // store; the companion's new goals must reach that store too, and
    // crash reports must name the profile.
    const auto* engine = dynamic_cast<ai::AIEngine*>(monitor_->ai_ptr().get());
    end_selftest(
        !census.empty.empty()                                                   ? app::census_verdict(census)
        : !gui::day_page::day_pages_of(*window_)                                ? "SELFTEST: no day pages"
        : window_->clock_engine() != stores_.clock_engine.get()                        ? "SELFTEST: no alarm clock"
        : !dynamic_cast<TaskLog*>(stores_.missions->task_log())                 ? "SELFTEST: no task log"
        : !engine                                                               ? "SELFTEST: no AI engine"
        : !dynamic_cast<const GoalStore*>(&engine->goals())                     ? "SELFTEST: no goal store"
        : engine->rhythm().latest().has_value() != stores_.rhythm->has_report() ? "SELFTEST: rhythm store not wired"
        : !dynamic_cast<GoalsSeamOnStore*>(&window_->dispatcher().goals())      ? "SELFTEST: companion goals not wired"
        : dictation::access_token(window_->speech().token) !=
                (load_session(*config_) ? load_session(*config_)->second : "")
            ? "SELFTEST: dictation token not wired"
        : window_->stores().reminder_store != stores_.reminders.get() ||
                window_->dispatcher().reminders() != stores_.reminders.get()
            ? "SELFTEST: reminder store not wired"
        : window_->stores().timer_store != stores_.timers.get() ? "SELFTEST: timer store not wired"
        : window_->stores().cowork_store != stores_.cowork.get() ||
                window_->dispatcher().cowork() != stores_.cowork.get()
            ? "SELFTEST: co-work store not wired"
        : !dynamic_cast<app::BrowserMessagesOnQueue*>(&window_->dispatcher().browser())
            ? "SELFTEST: browser messages not wired"
        : !usage_ping_wired(shell_.track)                                    ? "SELFTEST: usage ping not wired"
        : crash::user_id() != stores_.profiles->profile_record().id ? "SELFTEST: crash reports lack the profile id"
                                                                    : "SELFTEST OK");
}

void Program::arm_the_start() {
    //     What the start says about the run before and the disk.
    gui::startup_appearance::arm_start_toasts(
        ui_, *window_, {.previous_unclean = previous_unclean_, .disk_low = disk_low_, .data_dir = data_dir_});
    //     What the start offers: the AI setup, screen awareness, and the
    //     administrator warning where a restart with those rights exists.
    const gui::startup_appearance::StartOffers start_offers{
        .window = window_.get(),
        .config = config_.get(),
        .onboarded = [p = stores_.profiles.get()] { return p->is_onboarded(); },
        .offer_finish_setup = [d = daily_asks_.get()] { return d->offer_capsule("finish_setup"); },
        .elevated = admin_,
        .can_restart_elevated = os::can_relaunch_elevated(),
        .restart_as_admin = [w = window_.get()] { w->restart_as_admin(); },
        .queue = start_asks_};
    wiring::note("StartOffers", start_offers);
    gui::startup_appearance::arm_start_offers(ui_, start_offers);
    //     The quiet update check (3 s) and the question about usage counts (45 s).
    app::arm_outreach(*window_, [p = stores_.profiles.get()] { return p->is_onboarded(); });
}

void Program::begin_the_day() {
    // The day starts: the window comes forward (not for a start to the
    // tray), and the monitor is let go once the event loop runs.
    // What the start looks like follows the launch: the window (without
    // focus when the system started the program), a hello, or the tray.
    namespace startup = gui::startup_appearance;
    //     The day pages say whether the day needs starting and open the
    //     morning before the window comes up.
    gui::day_page::DayPages* day_pages = gui::day_page::day_pages_of(*window_);
    startup::Surfaces surfaces = day_pages ? day_pages->startup_surfaces() : startup::Surfaces{};
    surfaces.window = window_.get();
    surfaces.show_and_raise = [w = window_.get()] { w->show_and_raise(); };
    surfaces.foreground_fullscreen = startup::monitor_foreground_fullscreen;
    surfaces.ui = &ui_;
    if (tray_) surfaces.tray = tray_->icon();
    startup::DayStart day;
    day.from_logon = from_logon_;
    day.on_open = [w = window_.get(), day_pages] {
        if (day_pages) day_pages->plan_today();
        else w->show_and_raise();
    };
    //     A backstop: a start that should show a window but shows none
    //     brings the main window up (never over a setup window).
    if (!quiet_)
        QTimer::singleShot(1500, window_.get(), [surfaces, start_mode = start_mode_, from_logon = from_logon_] {
            QWidget* w = surfaces.window;
            if (!w || w->isVisible()) return;
            if (!app::monitoring_may_resume(w)) return;
            log::warning("No window visible after startup - forcing dashboard up");
            gui::startup_appearance::surface_dashboard(start_mode, surfaces, from_logon);
        });
    if (!quiet_ && setup_unfinished_ && !selftest_) {
        //     The first-run setup: the wizard over the window; what follows
        //     its finish (the tour or Start your day) brings the window.
        setup_steps_ = app::make_setup_steps(
            *window_, day_pages, surfaces, from_logon_,
            [c = config_.get(), track = shell_.track](const std::string& event) { track(event, c); }, *heard_from_runner_,
            *daily_asks_);
        //     A fresh install's first sight is the maker's note, before the
        //     wizard and with no window under it; it never stops the launch.
        //     Neither runs a loop of its own: both open from the event loop.
        //     The census is logged once the wizard is built.
        welcome_note_ = gui::feedback::welcome::open_at_start(config_.get(), setup_unfinished_, [this] {
            app::run_first_setup(ui_, *window_, *stores_.profiles, *config_, *setup_steps_);
            app::log_wiring_census_soon(census_parts());
        });
    } else {
        if (logon_over_fullscreen_)
            log::info("Logon start (window): something is fullscreen \u2014 coming up behind it.");
        wiring::note("startup_appearance::Surfaces", surfaces);
        wiring::note("DayStart", day);
        app::log_wiring_census_soon(census_parts());
        try {
            startup::begin_day(start_mode_, surfaces, day);
        } catch (const std::exception& e) {
            log::warningf("begin-day failed (%s); showing the window", std::string(typeid(e).name()));
            startup::surface_dashboard(start_mode_, surfaces, from_logon_);
        }
    }
}

void Program::after_the_start() {
    //     What's new, 1.2 s on: the notes this version has that the person
    //     has not seen (a fresh install only records the version); then
    //     the companion.  Both wait for the setup and for Start your day.
    app::queue_whats_new(*start_asks_, *window_, config_.get(), setup_unfinished_);
    if (chat_) app::queue_chat_at_start(*start_asks_, *chat_, *config_, quiet_, logon_over_fullscreen_);
    //     Monitoring resumes once no setup window is up: a first look after
    //     6 s, then every 1.5 s.
    auto* resume = new QTimer(monitor_.get());
    resume->setInterval(1500);
    const auto try_resume = [resume, m = monitor_.get(), w = window_.get()] {
        if (!app::monitoring_may_resume(w)) return false;
        resume->stop();
        resume->deleteLater();
        m->unsuppress();
        log::info("Setup complete - monitoring resumed");
        return true;
    };
    QObject::connect(resume, &QTimer::timeout, resume, [try_resume] { try_resume(); });
    QTimer::singleShot(6000, resume, [resume, try_resume] {
        if (!try_resume()) resume->start();
    });
    // The first nudge card of a run pays for its fonts, styles and pixmaps;
    // one built and thrown away soon after a start with the window pays
    // that early, so a real card meets its construction budget.  A quiet
    // start builds no card nobody sees: its first real card pays.
    if (!quiet_)
        QTimer::singleShot(3000, application_.get(), [ui = &ui_] {
            try {
                QElapsedTimer t;
                t.start();
                delete new gui::overlay::OverlayWindow(*ui, gui::overlay::CardInputs{.message = QStringLiteral(" ")});
                log::infof("Nudge card warmed in %sms", std::to_string(t.elapsed()));
            } catch (...) {
                log_caught("boot: nudge card warm-up");
            }
        });

    //     What became of a restore staged before this start.
    if (restored_at_start_)
        QTimer::singleShot(
            safety::restore_staging::kReportAfterMs, window_.get(),
            [w = window_.get(), result = *restored_at_start_] { gui::dashboard::report_restore_at_start(*w, result); });
}

void Program::save_everything() {
    stores_.flush_all();
    if (planning_side_) planning_side_->flush_proposals();
}

int Program::shut_down(int rc) {
    // Another launch may start as soon as this one has left its loop.
    instance_server_.reset();
    // The wipe's second pass, asked for through the ports in use: the
    // program's own, or a test entry's made over them.
    auto* own_ports = dynamic_cast<gui::dashboard::RealUiPorts*>(&ui_);
    const std::optional<safety::local_wipe::FinalPass> final_pass =
        own_ports ? own_ports->take_final_wipe_pass() : std::nullopt;
    const bool wiped = final_pass.has_value();
    if (monitor_) {
        // A tick stuck in a system call must not keep a quitting program
        // alive with no window.
        ShutdownBound bound("the activity monitor", bound_at_quit(std::chrono::seconds(5)), rc);
        monitor_->stop(!wiped);
    }
    const auto final_steps = [final_pass] {
        if (final_pass) {
            try {
                safety::local_wipe::run_final_pass(*final_pass);
            } catch (const std::exception& e) {
                log::warningf("wipe final pass skipped: %s", e.what());
            }
        }
        run_marker().note_shutdown_complete();
        log::info("Orvane stopped");
    };
    if (block_driver_) block_driver_->stop();
    //     The keyring's worker ends after what is queued, unless the
    //     keyring keeps it (a prompt on screen): then it is one of the
    //     threads below, and a write it had not finished is named in
    //     config.json, so the next start says that secret was not kept.
    const bool keyring_holds = credentials_ && !credentials_->stop(std::chrono::milliseconds(50));
    //     A thread still running past the bounded waits (a held worker:
    //     a background job, the reflection, an export, a poll; a sync
    //     cycle; the keyring's worker) may hold any store, the
    //     configuration or the window: every store writes what it holds,
    //     and the process ends here with the loop's code, destroying
    //     nothing a thread still uses.
    if (const int busy = workers::wait(std::chrono::milliseconds(0)) + gui::sync::live_sync_workers() + (keyring_holds ? 1 : 0);
        busy > 0) {
        std::string names;
        for (const std::string& name : workers::running_names()) names += (names.empty() ? "" : ", ") + name;
        if (gui::sync::live_sync_workers() > 0) names += names.empty() ? "sync-worker" : ", sync-worker";
        if (keyring_holds) names += names.empty() ? "credential-store" : ", credential-store";
        log::infof("Quit: %d thread(s) still running (%s); they end with the process", busy, names);
        save_everything();
        final_steps();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(rc);
    }
    //     Nothing runs any more: the first-run windows close, and the
    //     members go in the reverse of their making: the
    //     views, the services, then the stores, each writing what its
    //     writer holds as it goes; then the wipe's second pass deletes
    //     whatever was written again meanwhile.
    set_final_save(nullptr);
    app::close_first_setup();
    delete welcome_note_.data();
    after_the_stores_ = [final_steps] {
        final_steps();
        gui::surfaces::configure(nullptr);
        configure(nullptr);
    };
    return rc;
}

int Program::run() {
    // The desktop bridge runs instead of the program, with every
    // argument after the program name.
    if (auto args = bridge_arguments(argc_, argv_)) return shell_.bridge_main(*args);
    // --help, --version and an unknown option answer before anything is made.
    const std::vector<std::string> given(argv_ + std::min(argc_, 1), argv_ + argc_);
    if (const auto answer = answer_command_line(given)) {
        std::fputs(answer->out.c_str(), stdout);
        std::fputs(answer->err.c_str(), stderr);
        std::fflush(stdout);
        return answer->exit_code;
    }
    boot_.start();
    // Ctrl+C and SIGTERM are caught from here on: one that comes while the
    // start still runs waits in the quit descriptor, and the quit watch
    // honours it once the application object exists, instead of the signal
    // ending the process before anything is saved.
    (void)os::quit_request_fd();
    // No console window.
    os::hide_console_window();
    // The log, then crash reporting and the failure handlers, all before
    // the application object exists.
    log::get_logger();
    crash::init_sentry(ORVANE_VERSION);
    crash::install_excepthook();
    if (const std::optional<int> early = start_the_process()) return *early;
    // A quit asked for while the start runs is honoured between its
    // phases, not only once the start is done: each phase leaves what it
    // made whole, so after any of them the way out is the normal one
    // (what exists is saved, the rest was never made, the run ends clean).
    // A quit then waits for one phase, not the whole start.
    if (run_phases({{"opening the data", &Program::open_the_data},
                    {"opening the stores", &Program::open_the_stores},
                    {"building the window", &Program::build_the_window},
                    {"wiring the window", &Program::wire_the_window},
                    {"making the keys and the monitor", &Program::make_the_keys_and_the_monitor},
                    {"wiring the monitor", &Program::wire_the_monitor},
                    {"starting the interventions", &Program::start_the_interventions},
                    {"starting agent access and the keys", &Program::start_agent_access_and_the_keys},
                    {"starting the jobs and the tray", &Program::start_the_jobs_and_the_tray},
                    {"declaring the window ready", &Program::declare_the_ui_ready},
                    {"making the asks", &Program::make_the_asks}})) {
        if (selftest_) end_the_selftest();
        run_phases({{"arming the start", &Program::arm_the_start},
                    {"beginning the day", &Program::begin_the_day},
                    {"the start's last steps", &Program::after_the_start}});
    }
    // The event loop, then the exit steps: the monitor stops (it saves
    // today's application time, unless all data was just deleted) before
    // the stores and the configuration it writes to go away; every store
    // writes what its writer holds; then the second pass of a wipe deletes
    // whatever was written again meanwhile.  Until the members go, a way
    // out that leaves without destroying anything (a thread still running
    // at the end, or a step of the way out that overran its bound) makes
    // every store flush first.
    set_final_save([this] { save_everything(); });
    // The event loop sleeps until a quit request arrives: no timer wakes
    // the program to look.  One that came during the start ends it at its
    // first turn, so the way out (about-to-quit, then the shut-down) is
    // the same as for any quit.
    if (quit_waiting()) QTimer::singleShot(0, application_.get(), [] { QCoreApplication::exit(0); });
    return shut_down(application_->exec());
}

int program_main(int argc, char** argv, const BootOptions& options) {
    Program program(argc, argv, options);
    return program.run();
}

}  // namespace orvane::app
