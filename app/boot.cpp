// The program's start-up order, its event loop and its shutdown: each
// phase calls its areas' factories (app/<area>_parts.h and the *_wiring
// files) in order over the program's members.
#include "agent_parts.h"
#include "anywhere_parts.h"
#include "backup_jobs.h"
#include "browser_wiring.h"
#include "calendar_wiring.h"
#include "chat_wiring.h"
#include "command_line.h"
#include "day_wiring.h"
#include "dictation_wiring.h"
#include "exit_hooks.h"
#include "first_paint.h"
#include "jobs_wiring.h"
#include "learning_jobs.h"
#include "monitor_parts.h"
#include "notes_wiring.h"
#include "nudge_parts.h"
#include "page_parts.h"
#include "planning_wiring.h"
#include "process_parts.h"
#include "program.h"
#include "setup_wiring.h"
#include "store_parts.h"
#include "way_out.h"
#include "window_parts.h"
#include "wiring_census.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent_access.h"
#include "agent/declared_activity.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/window/shell/single_instance.h"
#include "oslayer/process.h"
#include "anywhere_wiring.h"
#include "companion_wiring.h"
#include "agent/browser_clients.h"
#include "agent/library_adapters.h"
#include "ai/action_log.h"
#include "ai/ai_engine.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/situation.h"
#include "core/credential_service.h"
#include "core/config_manager.h"
#include "core/crash_report.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shutdown_bound.h"
#include "core/slot_census.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/clipboard_history.h"
#include "data/clock_engine.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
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
#include "dictation/local_model.h"
#include "dictation/speech_plugin.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/monitor_adapter.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/today/planned_blocks.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/intervention_previews.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/theme/icons.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window/shell/crash_dialog.h"
#include "gui/window/shell/tray.h"
#include "gui/window/shell/ui_scale.h"
#include "gui/window/splash/zuveve_splash.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "orvane_application.h"
#include "orvane_version.h"
#include "planning/planning_service.h"
#include "oslayer/memory.h"
#include "oslayer/os.h"

namespace orvane::app {

Stores::Stores(const PartTrace* part_trace) : trace(part_trace) {}

void Stores::flush_all() {
    visit([](auto& store) {
        if constexpr (requires { store.flush(); }) store.flush();
    });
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
    // The quit watch sees a request only while a loop turns (the start's
    // turns while the splash is up, a question's); otherwise it still waits
    // in the descriptor, unread, so the main loop's watch drains it as ever.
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
    admin_ = app::note_the_process();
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
    // A request made before the main loop runs (the start turns loops of
    // its own for the splash) is carried into it.
    quit_watch_ = app::watch_for_quit(*application_, [this] { quit_asked_ = true; });
    gui::install_crash_dialog();
    app::install_app_filters(*application_);
    app::allow_system_changes_from_environment();
    // The launch: its mode, whether the system started the program, and
    // whether this is a self-test, which runs beside a live copy and
    // changes nothing: no file that exists is written over, no port is
    // opened and the log-on entry is left as it is.
    start_ = StartFacts::of_launch(argc_, argv_, gui::startup_appearance::monitor_foreground_fullscreen);
    if (start_.selftest) keep_files_as_they_are();
    // One copy per user.  A self-test runs beside a live copy and never asks.
    if (!start_.selftest) {
        std::unique_ptr<gui::shell::InstanceServer> server;
        if (const std::optional<int> rc = app::claim_one_copy(ui_, server)) return rc;
        if (server) instance_server_ = std::move(server);
    }
    // The credential store only for the copy that runs: a second start that
    // raised the first and stood down never calls it (on a bus that starts
    // the keyring on demand, a call would wake it).
    credentials_ = app::start_the_credentials(*application_);
    app::install_dialog_filters(*application_);
    splash_ = app::splash_if_chosen(raw_config_, start_, *application_);
    return std::nullopt;
}

void Program::open_the_data() {
    // The one configuration, and the log-on entry matched to it.
    config_ = std::make_unique<ConfigManager>(std::nullopt, default_config(), &triggered_nudges::migrate_config_data);
    app::match_the_logon_entry(*config_, start_.selftest);
    // Fonts and the configuration handed to the look and the ledger.
    app::start_look(*config_);
    breathe();
    // The data folder.
    root_ = app_data_root();
    data_dir_ = root_ + "/data";
    make_private_folder(data_dir_);
    // How the last run ended; how this one will.
    const app::RunStart run = app::begin_the_run(*application_, data_dir_, *config_, start_.selftest);
    previous_unclean_ = run.previous_unclean;
    disk_low_ = run.disk_low;
    // The anonymous start event (sent only with consent).
    try {
        shell_.track("app_open", config_.get());
    } catch (const std::exception&) {
        // Usage counting never stops a start.
    }
    breathe();
    // A staged restore goes in before any store loads; the window
    // reports it once it is up.
    if (!start_.selftest) restored_at_start_ = app::restore_if_staged(shell_, root_, data_dir_);
}

void Program::open_the_stores() {
    app::open_stores(stores_, *config_, data_dir_, ui_, shell_);
    //     The site focus reads the declared-activity store from the
    //     monitor's first tick on: the monitor gets a copy of the program's
    //     browser services, and the window, the companion's engine, the
    //     extension offer and the browser messages are handed them.
    browsers_ = agent::make_browser_services(stores_.declared_activity.get());
    wiring::note("BrowserServices", browsers_);
    //     How the one engine is built, handed to the window and the monitor.
    engine_factory_ = options_.engine_factory ? options_.engine_factory
                                              : app::program_engine_factory(stores_, browsers_);
    //     What dictation needs of the account (the signed-in access token,
    //     read at each use; the window lends it to every recording with the
    //     two stores) and the local speech engine of the plug-in beside the
    //     program; the model loads on the prewarm worker of the background
    //     jobs, and only when the person chose local transcription.
    account_token_ = options_.account_token ? options_.account_token : app::account_token_of(*config_);
    if (dictation::install_local_speech_engine(QCoreApplication::applicationDirPath().toStdString()) &&
        !start_.selftest)
        speech_model_ = dictation::resolve_whisper_model_name(config_.get());
}

gui::dashboard::PageBuilders Program::page_builders() {
    //     The pages are most of the window's making: a quit asked for
    //     meanwhile leaves the rest as stand-ins, the window is never shown
    //     and the start ends after it.
    return app::program_pages(
        *config_, stores_, shell_.track, options_.fail_clock_panel, [this] { return planned_blocks_.ptr(); },
        [this] { return !quit_waiting(); });
}

void Program::build_the_window() {
    breathe();
    // The live picture of the day over the stores.
    situation_ = app::make_situation(stores_, *config_);
    //     Crash reports carry the profile's id as the anonymous user.
    try {
        crash::set_user_id(stores_.profiles->profile_record().id);
    } catch (const std::exception&) {
        // A report without it is still sent.
    }
    // The main window, with the stores it keeps.
    window_ = std::make_unique<gui::dashboard::Dashboard>(ui_, frame_, config_.get(), admin_,
                                                          app::window_stores(stores_, browsers_), page_builders());
    window_->set_engine_factory(engine_factory_);
    window_->set_account_token(account_token_);
    //     The notice that a dictation went to the local model.
    window_->set_speech_notices(app::fallback_notices(ui_, *window_));
    first_paint_ = std::make_unique<FirstPaintLog>(window_.get(), boot_);
    //     The capture road reads the companion's conversation for
    //     reminders from the start, whether or not the Brain Dump page,
    //     which uses it too, is ever opened.
    gui::capture::capture_road(*window_);
    //     The browser blocks of agent-access Settings read site minutes.
    window_->set_declared_activity(stores_.declared_activity.get());
    //     The developer section's nudge buttons drive the same queue.
    window_->set_browser_nudges(stores_.browser_nudges.get());
    //     The goal drafts and the older goal pages.
    app::install_goal_parts(*window_, situation_.get());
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
    app::hand_the_companion_its_stores(window_->dispatcher(), stores_);
    //     The day's changes reach the day stores and the Today page; the
    //     planned blocks start at their set time on the window's refresh.
    planned_blocks_ = app::wire_day(*window_, app::DayStores{.config = config_.get(),
                                                             .missions = stores_.missions.get(),
                                                             .task_log = stores_.task_log.get(),
                                                             .reminders = stores_.reminders.get(),
                                                             .cowork = stores_.cowork.get(),
                                                             .learning = stores_.learning.get(),
                                                             .focus_profiles = stores_.focus_profiles.get()});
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
    chat_ = app::make_chat_widget(ui_, *config_, stores_.conversation.get(), stores_.profiles.get(),
                                  stores_.missions.get(), stores_.goals.get(), situation_.get(), shell_.track,
                                  window_->speech(), stores_.offer_feedback.get());
    app::archive_stale_captures(*stores_.brain_dump, *config_);
}

void Program::make_the_keys_and_the_monitor() {
    breathe();
    //     Dictation anywhere: one controller for the process, after every
    //     store and the main window; its operations are the dictation's
    //     callbacks.  The dictation key (tap or hold) over them outlives
    //     every binding of the manager made after it.
    dictation_anywhere_ = app::make_dictation_anywhere(*window_, config_.get(), shell_);
    dictation_key_ = app::make_dictation_key(shell_);
    app::attach_dictation_key(*dictation_anywhere_, *dictation_key_, *window_, config_.get());
    //     The hotkey manager: global hotkeys go through the OS layer's own
    //     thread and connection.
    hotkeys_ = std::make_unique<gui::shortcuts::HotkeyManager>(config_.get());
    window_->set_hotkey_manager(hotkeys_.get());
    app::release_at_quit(*application_, *hotkeys_);
    //     The saved session's verdict, on the "auto-signin" thread, and the
    //     maker's messages and surveys, polled while a session exists (a
    //     self-test must not change a live copy's account or take its
    //     messages off the server).
    if (!start_.selftest) {
        window_->start_session_check();
        window_->start_outreach_polls();
    }
    breathe();
    // The activity monitor over the day's records, suppressed at once; the
    // keys themselves are bound once it is wired, just before it starts.
    monitor_ = app::make_monitor(*config_, stores_, engine_factory_, browsers_);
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
    learned_ = std::make_unique<gui::learned_rules::LearnedRules>(
        ui_, gui::learned_rules::Services{.missions = stores_.missions.get(),
                                          .profiles = stores_.profiles.get(),
                                          .parent = window_.get(),
                                          .refresh_today = [w = window_.get()] { w->refresh_today(); }});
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
    job_parts_ = app::job_parts_of(*config_, *window_, chat_.get(), *monitor_, stores_, situation_.get(), speech_model_);
    job_parts_.balloon = [this](const QString& title, const QString& text, int ms) {
        if (tray_ref_) tray_ref_->balloon(title, text, ms);
    };
    jobs_ = app::make_background_jobs(job_parts_, application_.get());
    if (!start_.selftest) {
        jobs_->prewarm_whisper();
        jobs_->prewarm_llm();
    }
    if (chat_)
        app::wire_chat_widget(*chat_, app::ChatWiring{.config = config_.get(),
                                                      .window = window_.get(),
                                                      .engine = job_parts_.engine,
                                                      .checkins = checkins_.get()});
    app::wire_looking_back(*window_, *monitor_, stores_, situation_.get(), chat_.get());
}

void Program::start_the_interventions() {
    try {
        interventions_ = std::make_unique<gui::interventions::Interventions>(
            ui_, app::intervention_inputs(*config_, stores_, *monitor_, steps_.drift, *window_, learned_.get(),
                                          shell_.track));
        app::connect_the_interventions(*interventions_, *monitor_, *window_);
        //     The developer section's previews over the handlers.
        gui::dev_tools::attach_intervention_previews(frame_.developer_tools(), *interventions_);
    } catch (const std::exception& e) {
        log::warningf("intervention handlers failed to start: %s", std::string(typeid(e).name()));
    }
    try {
        block_driver_ = app::start_block_driver(ui_, *config_, stores_, *monitor_, steps_, interventions_.get(),
                                                *window_);
    } catch (const std::exception& e) {
        log::warningf("block countdown driver failed to start: %s", std::string(typeid(e).name()));
    }
}

void Program::start_agent_access_and_the_keys() {
    // Agent access, while the monitor still waits.
    agent_brain_dump_ = agent::brain_dump_library(*stores_.brain_dump);
    agent_access_ = app::start_agent_access(*window_, *config_, stores_, *monitor_, *agent_brain_dump_,
                                            planning_side_->service(), start_.selftest);
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, [this] { agent_access_->stop(); });
    if (interventions_)
        app::offer_the_extension(*interventions_, *config_, browsers_, agent_access_.ptr(), *window_);
    //     The global hotkeys in their order, with the clipboard history
    //     (made whatever its switch says; only the watch follows it), the
    //     snippet expansion and the dictation key between them.
    clipboard_history_ = std::make_unique<ClipboardHistory>();
    anywhere_ = app::start_anywhere_tools(*config_, *window_, chat_.get(), stores_, *clipboard_history_,
                                          situation_.get(), shell_);
    app::bind_the_keys(ui_, app::KeyParts{.config = *config_,
                                          .hotkeys = *hotkeys_,
                                          .shell = shell_,
                                          .window = *window_,
                                          .chat = chat_.get(),
                                          .flows = anywhere_,
                                          .dictation_key = *dictation_key_,
                                          .clipboard = *clipboard_history_,
                                          .monitor = *monitor_,
                                          .application = *application_,
                                          .clipboard_watch = clipboard_watch_,
                                          .snippet_watch = snippet_watch_});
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
    if (!start_.selftest) app::add_program_backups(*jobs_, *config_, root_, *window_);
    jobs_->arm();
    companion_jobs_->arm();
    // The tray icon (the way back in while no window shows), handed to
    // the main window and the day pages for their balloons.
    tray_ = app::start_tray(*config_, *window_, *monitor_);
    tray_ref_ = tray_.get();
    //     The single-instance server brings the window forward.
    if (instance_server_)
        QObject::connect(instance_server_.get(), &gui::shell::InstanceServer::raise_requested, window_.get(),
                         [w = window_.get(), setup = &setup_run_] { app::bring_forward(*w, *setup); });
}

void Program::save_everything() {
    stores_.flush_all();
    if (planning_side_) planning_side_->flush_proposals();
}

int Program::shut_down(int rc) {
    // Another launch may start as soon as this one has left its loop.
    instance_server_.reset();
    // The wipe's second pass, asked for through the ports in use (the
    // program's own, or a test entry's).
    std::optional<safety::local_wipe::FinalPass> final_pass = ui_.take_final_wipe_pass();
    if (monitor_) {
        // A tick stuck in a system call must not keep a quitting program
        // alive with no window.
        ShutdownBound bound("the activity monitor", app::bound_at_quit(std::chrono::seconds(5)), rc);
        monitor_->stop(!final_pass.has_value());
    }
    const auto final_steps = app::final_steps_of(std::move(final_pass));
    if (block_driver_) block_driver_->stop();
    //     The keyring's worker ends after what is queued, unless the
    //     keyring keeps it (a prompt on screen): then it is one of the
    //     threads that end with the process, and a write it had not
    //     finished is named in config.json, so the next start says that
    //     secret was not kept.
    const bool keyring_holds = credentials_ && !credentials_->stop(std::chrono::milliseconds(50));
    app::leave_now_if_threads_run(rc, [this] { save_everything(); }, final_steps,
                                  keyring_holds ? std::vector<std::string>{"credential-store"}
                                                : std::vector<std::string>{});
    //     Nothing runs any more: the first-run windows close, and the
    //     members go in the reverse of their making: the
    //     views, the services, then the stores, each writing what its
    //     writer holds as it goes; then the wipe's second pass deletes
    //     whatever was written again meanwhile.
    set_final_save(nullptr);
    setup_run_.close();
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
    if (const std::optional<int> answered = app::answer_and_leave(argc_, argv_)) return *answered;
    boot_.start();
    // What the start frees (the store files' parse buffers, the pages' and
    // jobs' scratch) goes back to the system instead of staying the run's.
    os::keep_allocator_lean();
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
        if (start_.selftest) end_the_selftest();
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
