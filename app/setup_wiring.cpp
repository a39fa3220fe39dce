#include "setup_wiring.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>
#include <memory>
#include <typeinfo>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/heard_from.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "core/launch_mode.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/startup_appearance/daily_asks.h"
#include "gui/day/startup_appearance/heard_from_runner.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/window/tour/tour.h"
#include "gui/window/onboarding/wizard.h"

namespace orvane::app {

namespace {

// What the wizard's finish works with, held by its handlers.
struct FirstSetup {
    gui::controls::UiPorts& ui;
    QPointer<QWidget> window;  // the main window: timers live on it
    ConfigManager& config;
    SetupSteps& steps;

    void later(int ms, std::function<void()> fn) const {
        if (window) ui.single_shot(ms, window.data(), std::move(fn));
    }
};

template <class Fn>
void logged_failure(const char* format, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::warningf(format, std::string(typeid(e).name()));
    } catch (...) {
        log::warningf(format, std::string("unknown"));
    }
}

// Finishes a fully local choice once the wizard is off the screen: a first
// look, then a look every 300 ms, given up after 40 looks.
void finish_fully_local(const std::shared_ptr<FirstSetup>& in, QPointer<gui::onboarding::OnboardingWizardV2> wizard,
                        int look) {
    in->later(look == 1 ? FULLY_LOCAL_FIRST_LOOK_MS : FULLY_LOCAL_LOOK_EVERY_MS, [in, wizard, look] {
        if (wizard && wizard->isVisible()) {
            if (look >= FULLY_LOCAL_MAX_LOOKS) {
                log::info("fully local choice not finished: the setup window stayed open");
                return;
            }
            finish_fully_local(in, wizard, look + 1);
            return;
        }
        logged_failure("fully local choice not finished (%s)", [&] { in->steps.apply_fully_local(); });
    });
}

void on_completed(const std::shared_ptr<FirstSetup>& in, QPointer<gui::onboarding::OnboardingWizardV2> wizard,
                  bool& done) {
    done = true;
    try {
        in->steps.track("onboarding_complete");
    } catch (...) {
        // Usage counting never stops anything.
    }
    in->steps.arm_heard_from(heard_from::AFTER_ONBOARDING_DELAY_MS);
    bool fully_local = false;
    try {
        fully_local = settings::privacy_mode.get(in->config) == "fully_local";
    } catch (...) {
        fully_local = false;
    }
    logged_failure("my goals draft not started (%s)", [&] { in->steps.draft_goals(); });
    const bool tour = wizard && wizard->tour_choice();
    if (tour) {
        in->steps.bring_forward();
        if (fully_local) finish_fully_local(in, wizard, 1);
        logged_failure("daily reminder no_mission skipped (%s)",
                       [&] { in->steps.no_mission_reminder_in_turn(daily_reminders::TOUR_NO_MISSION_DELAY_MS); });
    } else {
        logged_failure("day page could not open (%s); Today instead", [&] { in->steps.open_day_page(); });
        in->steps.bring_forward();
        if (fully_local) finish_fully_local(in, wizard, 1);
    }
}

class ProgramSetupSteps final : public SetupSteps {
public:
    ProgramSetupSteps(gui::dashboard::Dashboard& window, QPointer<gui::day_page::DayPages> day_pages,
                      gui::startup_appearance::Surfaces surfaces, bool from_logon,
                      std::function<void(const std::string&)> track, gui::startup_appearance::HeardFromRunner& heard,
                      gui::startup_appearance::DailyAsks& daily)
        : window_(window),
          day_pages_(std::move(day_pages)),
          surfaces_(std::move(surfaces)),
          from_logon_(from_logon),
          track_(std::move(track)),
          heard_(heard),
          daily_(daily) {}

    void track(const std::string& event) override {
        if (track_) track_(event);
    }
    void arm_heard_from(int ms) override { heard_.arm(ms); }
    void draft_goals() override { window_.draft_my_goals_from_onboarding(); }
    void bring_forward() override {
        gui::startup_appearance::surface_dashboard(launch::MODE_WINDOW, surfaces_, from_logon_);
    }
    void open_day_page() override {
        if (!day_pages_) throw std::runtime_error("no day pages");
        gui::day_page::OpenRequest request;
        request.mode = QStringLiteral("new");
        request.takeover = true;
        if (!day_pages_->open_day_page(request)) throw std::runtime_error("the day page did not open");
    }
    void tour_in_turn(int delay_ms) override {
        QPointer<gui::dashboard::Dashboard> w(&window_);
        gui::startup_appearance::start_queue(&window_).arm(
            QStringLiteral("guided tour"), delay_ms,
            [w]() -> QWidget* {
                if (!w) return nullptr;
                w->start_dashboard_tour();
                // The dim over the window stays until the tour ends.
                gui::tour::TourChipController* tour = gui::tour::tour_of(*w);
                return tour && tour->running() ? tour->overlay() : nullptr;
            },
            true, gui::startup_appearance::StartQueue::Turn::First);
    }
    bool apply_fully_local() override { return window_.apply_fully_local_choice_from_setup(); }
    void no_mission_reminder_in_turn(int delay_ms) override { daily_.reminder_in_turn("no_mission", delay_ms); }

private:
    gui::dashboard::Dashboard& window_;
    const QPointer<gui::day_page::DayPages> day_pages_;
    const gui::startup_appearance::Surfaces surfaces_;
    const bool from_logon_;
    const std::function<void(const std::string&)> track_;
    gui::startup_appearance::HeardFromRunner& heard_;
    gui::startup_appearance::DailyAsks& daily_;
};

}  // namespace

std::unique_ptr<SetupSteps> make_setup_steps(gui::dashboard::Dashboard& window,
                                             QPointer<gui::day_page::DayPages> day_pages,
                                             gui::startup_appearance::Surfaces surfaces, bool from_logon,
                                             std::function<void(const std::string& event)> track,
                                             gui::startup_appearance::HeardFromRunner& heard_from,
                                             gui::startup_appearance::DailyAsks& daily_asks) {
    return std::make_unique<ProgramSetupSteps>(window, std::move(day_pages), std::move(surfaces), from_logon,
                                               std::move(track), heard_from, daily_asks);
}

bool SetupRun::in_progress() const { return wizard_ && !*done_; }

QWidget* SetupRun::on_screen() const { return in_progress() && wizard_->isVisible() ? wizard_.data() : nullptr; }

bool monitoring_may_resume(const QWidget* main_window, const SetupRun& setup) {
    if (setup.in_progress()) return false;
    return !gui::controls::modal_besides(main_window);
}

QPointer<gui::onboarding::OnboardingWizardV2> SetupRun::start(gui::controls::UiPorts& ui, QWidget& window,
                                                              ai::ProfileStore& profiles, ConfigManager& config,
                                                              SetupSteps& steps) {
    auto in = std::make_shared<FirstSetup>(FirstSetup{ui, &window, config, steps});
    auto* raw = new gui::onboarding::OnboardingWizardV2(ui, profiles, &config);
    QPointer<gui::onboarding::OnboardingWizardV2> wizard(raw);
    wizard_ = wizard;
    *done_ = false;
    QObject::connect(raw, &gui::onboarding::OnboardingWizardV2::completed, raw,
                     [in, wizard, done = done_](const QString&) { on_completed(in, wizard, *done); });
    QObject::connect(raw, &gui::onboarding::OnboardingWizardV2::tour_requested, raw, [in](bool tour) {
        if (!tour) return;
        logged_failure("guided tour not started (%s)", [&] { in->steps.tour_in_turn(TOUR_START_DELAY_MS); });
    });
    QObject::connect(raw, &QDialog::finished, raw, &QObject::deleteLater);
    raw->show();
    return wizard;
}

void SetupRun::close() {
    if (!wizard_) return;
    // Destroyed, not closed: nothing of its finish runs on the way out.
    delete wizard_.data();
    *done_ = true;
}

void rerun_onboarding_wizard(gui::dashboard::Dashboard& window) {
    auto* profiles = dynamic_cast<ai::ProfileStore*>(window.stores().profile_store);
    if (!profiles) throw std::runtime_error("no profile store");
    QPointer<gui::onboarding::OnboardingWizardV2> wizard =
        new gui::onboarding::OnboardingWizardV2(window.ui(), *profiles, window.config(), &window);
    QObject guard;
    bool completed = false;
    QObject::connect(wizard, &gui::onboarding::OnboardingWizardV2::completed, &guard,
                     [&completed](const QString&) { completed = true; });
    QObject::connect(wizard, &QDialog::finished, wizard, &QObject::deleteLater);
    wizard->exec();
    // Hidden behind its sample card, the interview is not over yet.
    if (wizard && !completed) {
        QEventLoop loop;
        QObject::connect(wizard, &gui::onboarding::OnboardingWizardV2::completed, &loop, &QEventLoop::quit);
        QObject::connect(wizard, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (wizard) wizard->deleteLater();
}

void bring_forward(gui::dashboard::Dashboard& window, const SetupRun& run) {
    log::info("Single instance: another launch asked for the window");
    if (QWidget* setup = run.on_screen()) {
        if (setup->isMinimized()) setup->showNormal();
        setup->raise();
        setup->activateWindow();
        return;
    }
    window.show_and_raise();
}

void surface_unless_shown(const gui::startup_appearance::Surfaces& surfaces, const std::string& start_mode,
                          bool from_logon, const SetupRun& setup) {
    QTimer::singleShot(1500, surfaces.window, [surfaces, start_mode, from_logon, setup = &setup] {
        QWidget* w = surfaces.window;
        if (!w || w->isVisible()) return;
        if (!monitoring_may_resume(w, *setup)) return;
        log::warning("No window visible after startup - forcing dashboard up");
        gui::startup_appearance::surface_dashboard(start_mode, surfaces, from_logon);
    });
}

}  // namespace orvane::app
