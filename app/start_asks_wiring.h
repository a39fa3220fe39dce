// What a start puts in front of the person, one at a time: the main
// window's queue of start asks (gui/day/startup_appearance/start_queue.h),
// held while the first-run setup runs, while Start your day fills the
// window and while a modal box is up, and the two asks the start-up arms
// on it itself: What's new and the floating companion.  The question about
// usage counts (outreach) and the start's two questions (start offers)
// join the same queue.
#pragma once

#include <functional>
#include <memory>

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane
namespace orvane::ai {
class AIEngine;
class ProfileStore;
}  // namespace orvane::ai
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::interventions {
class Interventions;
}
namespace orvane::gui::startup_appearance {
class AskFacts;
class DailyAsks;
class OnceAsks;
class StartQueue;
struct HeardFromServices;
struct OnceAskServices;
}  // namespace orvane::gui::startup_appearance
namespace orvane::gentle {
class SelfCare;
}

namespace orvane::app {

class SetupRun;

// What the once-a-day asks read, over the program's parts: `engine` none
// when the monitor's engine is not the AI engine (the AI setup then reads
// as not answering), `interventions` none when they did not start (cards
// are then never held back).
std::unique_ptr<gui::startup_appearance::AskFacts> make_ask_facts(
    ConfigManager& config, ai::ProfileStore& profiles, MissionStore& missions, std::shared_ptr<ai::AIEngine> engine,
    gui::interventions::Interventions* interventions, gui::dashboard::Dashboard& window,
    gui::startup_appearance::OnceAsks& once);

// The window's queue with its hold.
gui::startup_appearance::StartQueue& start_asks(gui::dashboard::Dashboard& window, const SetupRun& setup);

// What's new at its time (the notes this version has that were not seen;
// a fresh install only records the version).
void queue_whats_new(gui::startup_appearance::StartQueue& asks, gui::dashboard::Dashboard& window,
                     ConfigManager* config, bool fresh_install);

// The floating companion at the start, after What's new, when the start
// shows it at all (show_chat_at_start's rule); it holds no later ask back.
void queue_chat_at_start(gui::startup_appearance::StartQueue& asks, gui::chat::ChatWidget& chat,
                         const ConfigManager& config, bool quiet_start, bool logon_over_fullscreen);

// What the phone app intro and the public review ask read, each asked
// once and never in the first five minutes of a run (`boot_wall`: when the
// process started, epoch seconds; `can_ask_now`: the daily asks' gate).
gui::startup_appearance::OnceAskServices once_ask_services(ConfigManager& config, ai::ProfileStore& profiles,
                                                           MissionStore& missions, gui::dashboard::Dashboard& window,
                                                           double boot_wall, std::function<bool()> can_ask_now);

// Where the person heard of the program goes to the account once, a minute
// after the start, on a thread of its own.
gui::startup_appearance::HeardFromServices heard_from_services(ConfigManager& config, ai::ProfileStore& profiles,
                                                               gui::dashboard::Dashboard& window);

// The developer section's previews reach the self-care breaks (none: the
// monitor installed no self-care step) and the once-a-day asks.
void give_the_developer_previews(gui::dashboard::Dashboard& window, std::shared_ptr<gentle::SelfCare> self_care,
                                 gui::startup_appearance::DailyAsks& daily, gui::startup_appearance::OnceAsks& once);

}  // namespace orvane::app
