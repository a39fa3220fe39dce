// The activity monitor and what is made over it: the monitor itself over
// the day's records, what the background jobs are given, and the end of the
// day's reflection over the monitor's engine.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "jobs_wiring.h"
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"

class QWidget;

namespace orvane {
class ConfigManager;
class MonitorThread;
}  // namespace orvane
namespace orvane::ai {
class SituationService;
}
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::app {

class SetupRun;
struct Stores;

// The monitor over the day's records with its own engine (made, not started).
std::unique_ptr<MonitorThread> make_monitor(ConfigManager& config, Stores& stores, const AIEngineFactory& engines,
                                            const BrowserServices& browsers);

// What the background jobs and the companion's jobs are given (the tray's
// balloon is the program's to fill once the tray exists).
JobParts job_parts_of(ConfigManager& config, gui::dashboard::Dashboard& window, gui::chat::ChatWidget* chat,
                      MonitorThread& monitor, Stores& stores, ai::SituationService* situation,
                      std::optional<std::string> speech_model);

// The wrap-up's reflection: the engine is shared with the worker, the
// stores outlive the window that waits for it; its message goes to the
// conversation and "show the chat" raises the floating companion.
void wire_looking_back(gui::dashboard::Dashboard& window, MonitorThread& monitor, Stores& stores,
                       ai::SituationService* situation, gui::chat::ChatWidget* chat);

// Monitoring resumes once no setup window is up: a first look after 6 s,
// then every 1.5 s (the timer is the monitor's child).
void resume_monitoring_once_set_up(MonitorThread& monitor, QWidget& window, const SetupRun& setup);

}  // namespace orvane::app
