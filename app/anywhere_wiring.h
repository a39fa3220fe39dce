// The anywhere tools' place in the start-up: one set of entry flows for the
// program, a child of the main window, over the window, the companion chat
// window, the stores and the monitor's engine.  The wiring fills the
// tools' slots of the shell services (so the global hotkeys bind them),
// hands the same flows to the window as its members, and gives the Rera
// and companion keys, the tray's "Open the Rera" and the Settings button
// one way in each.
#pragma once

#include <functional>

namespace orvane {
class BrainDumpStore;
class ClipboardHistory;
class ConfigManager;
class DictationHistory;
class GoalReader;
class MissionStore;
class ReminderStore;
struct AnywhereTools;
namespace ai {
class ConversationStore;
class ProfileStore;
class SituationService;
}  // namespace ai
}  // namespace orvane
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::anywhere_flows {
class AnywhereFlows;
struct ChatSide;
struct WindowSide;
}  // namespace orvane::gui::anywhere_flows

namespace orvane::app {

struct AnywhereWiring {
    ConfigManager* config = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    gui::chat::ChatWidget* chat = nullptr;
    BrainDumpStore* brain_dump = nullptr;
    ClipboardHistory* clipboard_history = nullptr;
    DictationHistory* dictation_history = nullptr;
    ai::ConversationStore* conversation = nullptr;
    ai::ProfileStore* profiles = nullptr;
    ai::SituationService* situation = nullptr;
    MissionStore* missions = nullptr;
    ReminderStore* reminders = nullptr;
    const GoalReader* goals = nullptr;
};

// What the flows call on the main window and on the chat window.
gui::anywhere_flows::WindowSide window_side(gui::dashboard::Dashboard* window, ai::ProfileStore* profiles);
gui::anywhere_flows::ChatSide chat_side(gui::chat::ChatWidget* chat);

// Makes the program's flows (a child of the window), fills the empty tool
// slots of `tools` with their entry operations and the window's members.
gui::anywhere_flows::AnywhereFlows* wire_anywhere(const AnywhereWiring& in, AnywhereTools& tools);

// The window's member that shows the Rera, when the flows set it.
std::function<void()> helm_member(gui::dashboard::Dashboard* window);

struct HotkeyWiring;
// The Rera's and the companion's keys over the flows, and the one-time
// tips after the dictation key; without flows, the keys keep what they had.
void add_anywhere_keys(HotkeyWiring& keys, gui::anywhere_flows::AnywhereFlows* flows);

}  // namespace orvane::app
