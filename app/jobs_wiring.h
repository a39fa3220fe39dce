// The start-up's background jobs, the companion's check-ins and reflection,
// and the tray icon, over the program's real parts: the engine's weekly
// work over the profile, mission and rhythm stores, the monitor's picture
// of the desk, the floating companion, the main window's pause operations
// and the launch modes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "background_jobs.h"
#include "companion_jobs.h"

namespace orvane {
class BrainDumpStore;
class ConfigManager;
class MissionStore;
class MonitorThread;
class RhythmStore;
}  // namespace orvane
namespace orvane::ai {
class AIEngine;
class ConversationStore;
class ProfileStore;
class ProposalFeedbackStore;
class SituationService;
}  // namespace orvane::ai
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::day_page {
class DayPages;
}
namespace orvane::gui::shell {
class Tray;
}

namespace orvane::app {

struct JobParts {
    ConfigManager* config = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    gui::chat::ChatWidget* chat = nullptr;
    MonitorThread* monitor = nullptr;
    std::shared_ptr<ai::AIEngine> engine;
    ai::ProfileStore* profiles = nullptr;
    MissionStore* missions = nullptr;
    std::shared_ptr<RhythmStore> rhythm;
    BrainDumpStore* brain_dump = nullptr;
    ai::ConversationStore* conversation = nullptr;
    ai::SituationService* situation = nullptr;
    ai::ProposalFeedbackStore* offer_feedback = nullptr;
    // The local speech model to load ahead of use; none: no prewarm.
    std::optional<std::string> speech_model;
    // A tray balloon; empty until the tray exists.
    std::function<void(const QString&, const QString&, int)> balloon;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.required("chat", chat);
        c.required("monitor", monitor);
        c.required("engine", engine);
        c.required("profiles", profiles);
        c.required("missions", missions);
        c.required("rhythm", rhythm);
        c.required("brain_dump", brain_dump);
        c.required("conversation", conversation);
        c.required("situation", situation);
        c.required("offer_feedback", offer_feedback);
        c.required("balloon", balloon);
    }
};

// The job table with the program's rows (not armed yet) and the prewarms'
// work; the weekly jobs run over the engine's own requests.
std::unique_ptr<BackgroundJobs> make_background_jobs(const JobParts& parts, QObject* owner);
// The companion's two jobs, sharing the table's workers.
std::unique_ptr<CompanionJobs> make_companion_jobs(const JobParts& parts, JobWorkers& workers, QObject* owner);

struct TrayParts {
    ConfigManager* config = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    gui::day_page::DayPages* day_pages = nullptr;
    std::function<void()> show_helm;
    // Stops the monitor's loop, saving its statistics.
    std::function<void()> stop_monitor;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.required("day_pages", day_pages);
        c.required("show_helm", show_helm);
        c.required("stop_monitor", stop_monitor);
    }
};
// The tray icon and its menu, shown; the main window's balloons go through it.
std::unique_ptr<gui::shell::Tray> make_tray(const TrayParts& parts);

// The program's tray over the window and the day pages (for their
// balloons), the Rera's way in and the monitor's stop before a quit from
// the tray; none when the tray could not start (logged: the program runs on
// without its way back in from the tray).
std::unique_ptr<gui::shell::Tray> start_tray(ConfigManager& config, gui::dashboard::Dashboard& window,
                                             MonitorThread& monitor);

}  // namespace orvane::app
