// The start-up's first-run branch: the setup wizard shown over the main
// window and what follows its finish (the usage event, the heard-from
// send, the goal drafts, the tour or Start your day, and a fully local
// choice finished once the wizard is off the screen).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "gui/day/startup_appearance/startup_appearance.h"


namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ProfileStore;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::onboarding {
class OnboardingWizardV2;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::day_page {
class DayPages;
}
namespace orvane::gui::startup_appearance {
class DailyAsks;
class HeardFromRunner;
}  // namespace orvane::gui::startup_appearance

namespace orvane::app {

inline constexpr int TOUR_START_DELAY_MS = 700;
inline constexpr int FULLY_LOCAL_FIRST_LOOK_MS = 220;
inline constexpr int FULLY_LOCAL_LOOK_EVERY_MS = 300;
inline constexpr int FULLY_LOCAL_MAX_LOOKS = 40;

// What follows the wizard's finish; the program answers it over the main
// window, the day pages, the heard-from runner and the daily asks.  A step
// that fails is logged and the finish goes on.
class SetupSteps {
public:
    virtual ~SetupSteps() = default;
    virtual void track(const std::string& event) = 0;  // anonymous usage events
    virtual void arm_heard_from(int ms) = 0;
    virtual void draft_goals() = 0;    // the main window's goal drafts from the answers
    virtual void bring_forward() = 0;  // the main window forward
    virtual void open_day_page() = 0;  // Start your day, as a takeover of Today
    // The guided tour of the window, `delay_ms` from now, ahead of every
    // other ask of the start: nothing else comes up before it.
    virtual void tour_in_turn(int delay_ms) = 0;
    virtual bool apply_fully_local() = 0;
    // The pointer to the mission box, `delay_ms` from now, in its turn
    // among the start's asks.
    virtual void no_mission_reminder_in_turn(int delay_ms) = 0;
};

// Builds the wizard, wires its `completed` and `tour_requested`, and shows
// it; returns at once, with no loop of its own: the program's event loop
// runs the wizard, so a request to quit is honoured while it is up.  The
// wizard deletes itself after its finish.
// The program's steps: `track` counts a usage event; `surfaces` bring the
// main window forward as a window start would; `day_pages` none when the
// window has none (Start your day then fails, and Today shows instead).
std::unique_ptr<SetupSteps> make_setup_steps(gui::dashboard::Dashboard& window,
                                             QPointer<gui::day_page::DayPages> day_pages,
                                             gui::startup_appearance::Surfaces surfaces, bool from_logon,
                                             std::function<void(const std::string& event)> track,
                                             gui::startup_appearance::HeardFromRunner& heard_from,
                                             gui::startup_appearance::DailyAsks& daily_asks);

// The first-run setup of this run, which the program owns: its wizard from
// `start` until the wizard's finish, whether on screen or hidden behind its
// sample card.  The monitoring's resume, the start's queue and a second
// launch ask it.
class SetupRun {
public:
    // Its timers are the ports' single shots on `window`.  `steps` outlives
    // the wizard (the way out closes it first).
    QPointer<gui::onboarding::OnboardingWizardV2> start(gui::controls::UiPorts& ui, QWidget& window,
                                                        ai::ProfileStore& profiles, ConfigManager& config,
                                                        SetupSteps& steps);
    // True from `start` until the wizard's finish.
    bool in_progress() const;
    // The wizard while it is on screen (not behind its sample card), else
    // null: what a second start brings forward instead of the window.
    QWidget* on_screen() const;
    // The way out: the wizard, when one is still there, goes now, before
    // the stores and the configuration it writes to.
    void close();

private:
    QPointer<gui::onboarding::OnboardingWizardV2> wizard_;
    // Set by the wizard's finish (shared with its handler).
    std::shared_ptr<bool> done_ = std::make_shared<bool>(true);
};

// The welcome interview run again from Settings: the real wizard, modal
// over the main window, over the window's profile store and configuration;
// returns once the interview is over (it hides while its sample card is
// up).  Throws when there is no profile store to run it with.
void rerun_onboarding_wizard(gui::dashboard::Dashboard& window);

// Whether the monitoring may resume now: no setup under way and no visible
// modal top-level window other than `main_window`.
bool monitoring_may_resume(const QWidget* main_window, const SetupRun& setup);

// A second launch asked for the window: while the first-run setup is up it
// is what comes forward (the window behind it waits for its end), else the
// main window.
void bring_forward(gui::dashboard::Dashboard& window, const SetupRun& setup);

// A backstop: a start that should show a window but shows none after
// 1.5 s brings the main window up (never over a setup window).
void surface_unless_shown(const gui::startup_appearance::Surfaces& surfaces, const std::string& start_mode,
                          bool from_logon, const SetupRun& setup);

}  // namespace orvane::app
