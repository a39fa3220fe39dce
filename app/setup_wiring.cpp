#include "setup_wiring.h"

#include <QApplication>
#include <QEventLoop>
#include <stdexcept>
#include <memory>
#include <typeinfo>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/heard_from.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/controls/modals.h"
#include "gui/dashboard/dashboard.h"
#include "gui/onboarding/wizard.h"

namespace orvane::app {

namespace {

// The wizard of this run, while setup is under way.
QPointer<gui::onboarding::OnboardingWizardV2> g_setup;
bool g_setup_done = true;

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
    in->single_shot(look == 1 ? FULLY_LOCAL_FIRST_LOOK_MS : FULLY_LOCAL_LOOK_EVERY_MS, [in, wizard, look] {
        if (wizard && wizard->isVisible()) {
            if (look >= FULLY_LOCAL_MAX_LOOKS) {
                log::info("fully local choice not finished: the setup window stayed open");
                return;
            }
            finish_fully_local(in, wizard, look + 1);
            return;
        }
        logged_failure("fully local choice not finished (%s)", [&] {
            if (in->apply_fully_local) in->apply_fully_local();
        });
    });
}

void on_completed(const std::shared_ptr<FirstSetup>& in, QPointer<gui::onboarding::OnboardingWizardV2> wizard) {
    g_setup_done = true;
    try {
        if (in->track) in->track("onboarding_complete");
    } catch (...) {
        // Usage counting never stops anything.
    }
    if (in->arm_heard_from) in->arm_heard_from(heard_from::AFTER_ONBOARDING_DELAY_MS);
    bool fully_local = false;
    try {
        fully_local = in->config && settings::privacy_mode.get(*in->config) == "fully_local";
    } catch (...) {
        fully_local = false;
    }
    logged_failure("my goals draft not started (%s)", [&] {
        if (in->draft_goals) in->draft_goals();
    });
    const bool tour = wizard && wizard->tour_choice();
    if (tour) {
        if (in->bring_forward) in->bring_forward();
        if (fully_local) finish_fully_local(in, wizard, 1);
        in->single_shot(daily_reminders::TOUR_NO_MISSION_DELAY_MS, [in] {
            try {
                if (in->no_mission_reminder) in->no_mission_reminder();
            } catch (...) {
                log::info("daily reminder no_mission skipped");
            }
        });
    } else {
        logged_failure("day page could not open (%s); Today instead", [&] {
            if (in->open_day_page) in->open_day_page();
        });
        if (in->bring_forward) in->bring_forward();
        if (fully_local) finish_fully_local(in, wizard, 1);
    }
}

}  // namespace

bool setup_in_progress() { return g_setup && !g_setup_done; }

bool monitoring_may_resume(const QWidget* main_window) {
    if (setup_in_progress()) return false;
    return !gui::controls::modal_besides(main_window);
}

QPointer<gui::onboarding::OnboardingWizardV2> run_first_setup(FirstSetup given) {
    auto in = std::make_shared<FirstSetup>(std::move(given));
    in->single_shot = gui::startup_appearance::single_shot_or_window(in->single_shot, in->window);
    gui::onboarding::OnboardingWizardV2* raw = nullptr;
    wiring::note("FirstSetup", *in);
    if (in->make_wizard) {
        raw = in->make_wizard();
    } else if (in->profiles) {
        raw = new gui::onboarding::OnboardingWizardV2(*in->profiles, in->config);
    }
    if (!raw) return {};
    QPointer<gui::onboarding::OnboardingWizardV2> wizard(raw);
    g_setup = wizard;
    g_setup_done = false;
    QObject::connect(raw, &gui::onboarding::OnboardingWizardV2::completed, raw,
                     [in, wizard](const QString&) { on_completed(in, wizard); });
    QObject::connect(raw, &gui::onboarding::OnboardingWizardV2::tour_requested, raw, [in](bool tour) {
        if (!tour) return;
        in->single_shot(TOUR_START_DELAY_MS, [in] {
            logged_failure("guided tour not started (%s)", [&] {
                if (in->start_tour) in->start_tour();
            });
        });
    });
    QObject::connect(raw, &QDialog::finished, raw, &QObject::deleteLater);
    raw->show();
    return wizard;
}

void close_first_setup() {
    if (!g_setup) return;
    // Destroyed, not closed: nothing of its finish runs on the way out.
    delete g_setup.data();
    g_setup_done = true;
}

void rerun_onboarding_wizard(gui::dashboard::Dashboard& window) {
    auto* profiles = dynamic_cast<ai::ProfileStore*>(window.stores().profile_store);
    if (!profiles) throw std::runtime_error("no profile store");
    QPointer<gui::onboarding::OnboardingWizardV2> wizard =
        new gui::onboarding::OnboardingWizardV2(*profiles, window.config(), &window);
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

}  // namespace orvane::app
