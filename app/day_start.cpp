// The start of the day, the start-up's last phases: the window declared
// ready (the first run settled), the asks of the run, the self-test's end,
// the start's toasts and offers, the day begun (or the first-run setup),
// and what follows a moment later.
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <typeinfo>

#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/heard_from.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/once_asks.h"
#include "gui/day/startup_appearance/start_offers.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/startup_appearance/start_toasts.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window/shell/tray.h"
#include "gui/window/splash/zuveve_splash.h"
#include "monitor/monitor_thread.h"
#include "monitor_parts.h"
#include "nudge_parts.h"
#include "orvane_application.h"
#include "orvane_version.h"
#include "oslayer/memory.h"
#include "oslayer/os.h"
#include "oslayer/process.h"
#include "outreach_wiring.h"
#include "program.h"
#include "safety/restore_staging.h"
#include "selftest.h"
#include "setup_wiring.h"
#include "start_asks_wiring.h"
#include "wiring_census.h"

namespace orvane::app {

namespace {

// When the memory the start freed goes back to the system: after the
// start's one-off jobs (the weekly AI jobs run 15, 45 and 75 s in).
constexpr int kReturnStartMemoryMs = 90000;

}  // namespace

void Program::declare_the_ui_ready() {
    // The UI is ready.  A quiet start of someone who has not finished
    // setup becomes a start with the window, so the wizard shows.
    bool unfinished = false;
    try {
        unfinished = !stores_.profiles->is_onboarded();
    } catch (...) {
        log_caught("boot: onboarding check");
    }
    start_.settle_first_run(unfinished);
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
    auto once_in = app::once_ask_services(*config_, *stores_.profiles, *stores_.missions, *window_,
                                          orvane::now() - boot_.elapsed() / 1000.0,
                                          [this] { return asks_check_ && asks_check_->can_ask_now(); });
    wiring::note("OnceAskServices", once_in);
    once_asks_ = std::make_unique<gui::startup_appearance::OnceAsks>(ui_, std::move(once_in));
    //     The once-a-day asks (a capsule at most every ten minutes): finish
    //     the AI setup, sync standing still, then the two above.
    ask_facts_ = app::make_ask_facts(*config_, *stores_.profiles, *stores_.missions, job_parts_.engine,
                                     interventions_.get(), *window_, *once_asks_);
    daily_asks_ = std::make_unique<gui::startup_appearance::DailyAsks>(*config_, *ask_facts_, ui_);
    asks_check_ = daily_asks_.get();
    //     Every ask of the run takes its turn in the window's one queue.
    start_asks_ = &app::start_asks(*window_, setup_run_);
    daily_asks_->set_queue(start_asks_);
    daily_asks_->start();
    app::give_the_developer_previews(*window_, steps_.self_care, *daily_asks_, *once_asks_);
    //     Where the person heard of the program goes to the account once, a
    //     minute after the start, on a thread of its own.
    auto heard_in = app::heard_from_services(*config_, *stores_.profiles, *window_);
    wiring::note("HeardFromServices", heard_in);
    heard_from_runner_ = std::make_unique<gui::startup_appearance::HeardFromRunner>(std::move(heard_in));
    heard_from_runner_->arm(orvane::heard_from::AFTER_BOOT_DELAY_MS);
}

// A self-test stops here.
void Program::end_the_selftest() {
    const app::CensusResult census = app::take_wiring_census(census_parts(), app::CensusPages::Every);
    app::log_wiring_census(census);
    app::end_selftest(app::selftest_verdict(census, *window_, stores_, *monitor_, *config_, shell_));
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
    day.from_logon = start_.from_logon;
    day.on_open = [w = window_.get(), day_pages] {
        if (day_pages) day_pages->plan_today();
        else w->show_and_raise();
    };
    //     A backstop: a start that should show a window but shows none
    //     brings the main window up (never over a setup window).
    if (!start_.quiet) app::surface_unless_shown(surfaces, start_.start_mode, start_.from_logon, setup_run_);
    if (!start_.quiet && start_.setup_unfinished && !start_.selftest) {
        //     The first-run setup: the wizard over the window; what follows
        //     its finish (the tour or Start your day) brings the window.
        setup_steps_ = app::make_setup_steps(
            *window_, day_pages, surfaces, start_.from_logon,
            [c = config_.get(), track = shell_.track](const std::string& event) { track(event, c); },
            *heard_from_runner_, *daily_asks_);
        //     A fresh install's first sight is the maker's note, before the
        //     wizard and with no window under it; it never stops the launch.
        //     Neither runs a loop of its own: both open from the event loop.
        //     The census is logged once the wizard is built.
        welcome_note_ = gui::feedback::welcome::open_at_start(config_.get(), start_.setup_unfinished, [this] {
            setup_run_.start(ui_, *window_, *stores_.profiles, *config_, *setup_steps_);
            app::log_wiring_census_soon(census_parts());
        });
        return;
    }
    if (start_.logon_over_fullscreen)
        log::info("Logon start (window): something is fullscreen \u2014 coming up behind it.");
    wiring::note("startup_appearance::Surfaces", surfaces);
    wiring::note("DayStart", day);
    app::log_wiring_census_soon(census_parts());
    try {
        startup::begin_day(start_.start_mode, surfaces, day);
    } catch (const std::exception& e) {
        log::warningf("begin-day failed (%s); showing the window", std::string(typeid(e).name()));
        startup::surface_dashboard(start_.start_mode, surfaces, start_.from_logon);
    }
}

void Program::after_the_start() {
    //     What's new, 1.2 s on: the notes this version has that the person
    //     has not seen (a fresh install only records the version); then
    //     the companion.  Both wait for the setup and for Start your day.
    app::queue_whats_new(*start_asks_, *window_, config_.get(), start_.setup_unfinished);
    if (chat_)
        app::queue_chat_at_start(*start_asks_, *chat_, *config_, start_.quiet, start_.logon_over_fullscreen);
    app::resume_monitoring_once_set_up(*monitor_, *window_, setup_run_);
    // A quiet start builds no card nobody sees: its first real card pays.
    if (!start_.quiet) app::warm_the_nudge_card(ui_, *application_);
    //     Once the start's own work is over, the memory it freed inside the
    //     heap goes back to the system: a program that then waits in the
    //     tray holds only what it keeps.
    QTimer::singleShot(kReturnStartMemoryMs, application_.get(), [] { os::return_freed_memory(); });
    //     What became of a restore staged before this start.
    if (restored_at_start_)
        QTimer::singleShot(
            safety::restore_staging::kReportAfterMs, window_.get(),
            [w = window_.get(), result = *restored_at_start_] { gui::dashboard::report_restore_at_start(*w, result); });
}

}  // namespace orvane::app
