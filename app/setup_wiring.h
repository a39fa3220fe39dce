// The start-up's first-run branch: the setup wizard shown over the main
// window and what follows its finish (the usage event, the heard-from
// send, the goal drafts, the tour or Start your day, and a fully local
// choice finished once the wizard is off the screen).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "gui/startup_appearance/timed_asks.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ProfileStore;
}
namespace orvane::gui::onboarding {
class OnboardingWizardV2;
}
namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::app {

inline constexpr int TOUR_START_DELAY_MS = 700;
inline constexpr int FULLY_LOCAL_FIRST_LOOK_MS = 220;
inline constexpr int FULLY_LOCAL_LOOK_EVERY_MS = 300;
inline constexpr int FULLY_LOCAL_MAX_LOOKS = 40;

struct FirstSetup {
    QWidget* window = nullptr;  // the main window: timers live on it
    ai::ProfileStore* profiles = nullptr;
    ConfigManager* config = nullptr;
    // Runs a step later; empty: a single-shot timer on the window.
    gui::startup_appearance::SingleShot single_shot;
    std::function<void(const std::string& event)> track;  // anonymous usage events
    std::function<void(int ms)> arm_heard_from;
    std::function<void()> draft_goals;      // the main window's goal drafts from the answers
    std::function<void()> bring_forward;    // the main window forward
    std::function<void()> open_day_page;    // Start your day, as a takeover of Today
    std::function<void()> start_tour;       // the guided tour of the window
    std::function<bool()> apply_fully_local;
    std::function<bool()> no_mission_reminder;
    // The wizard; empty: the real one over the profile store and the
    // configuration.
    std::function<gui::onboarding::OnboardingWizardV2*()> make_wizard;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("profiles", profiles);
        c.required("config", config);
        c.optional("single_shot", single_shot, "empty: a single-shot timer on the window (tests give their own)");
        c.required("track", track);
        c.required("arm_heard_from", arm_heard_from);
        c.required("draft_goals", draft_goals);
        c.required("bring_forward", bring_forward);
        c.required("open_day_page", open_day_page);
        c.required("start_tour", start_tour);
        c.required("apply_fully_local", apply_fully_local);
        c.required("no_mission_reminder", no_mission_reminder);
        c.optional("make_wizard", make_wizard, "empty: the real wizard (tests give their own)");
    }
};

// Builds the wizard, wires its `completed` and `tour_requested`, and shows
// it; returns at once, with no loop of its own: the program's event loop
// runs the wizard, so a request to quit is honoured while it is up.  The
// wizard deletes itself after its finish.
QPointer<gui::onboarding::OnboardingWizardV2> run_first_setup(FirstSetup in);

// The way out: the first-run wizard of this run, when one is still there,
// goes now, before the stores and the configuration it writes to.
void close_first_setup();

// The welcome interview run again from Settings: the real wizard, modal
// over the main window, over the window's profile store and configuration;
// returns once the interview is over (it hides while its sample card is
// up).  Throws when there is no profile store to run it with.
void rerun_onboarding_wizard(gui::dashboard::Dashboard& window);

// True from run_first_setup until the wizard's finish, whether the wizard
// is on screen or hidden behind its sample card.
bool setup_in_progress();

// Whether the monitoring may resume now: no setup under way and no visible
// modal top-level window other than `main_window`.
bool monitoring_may_resume(const QWidget* main_window);

}  // namespace orvane::app
