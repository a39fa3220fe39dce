// The floating companion window's place in the start-up: built after the
// main window and before the monitor with the configuration and the
// companion's stores, handed to the main window and wired to the
// dispatcher, the check-in timer, the Settings page and both hotkeys once
// the monitor (and with it the engine) exists, and shown at start unless
// the start is quiet, something was full screen at log-on or the person
// turned it off.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/shell_services.h"
#include "dictation/speech_services.h"
#include "gui/window_api/later_parts.h"

namespace orvane {
class ConfigManager;
class GoalStore;
class MissionStore;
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

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

inline constexpr int kHelmSummonDelayMs = 60;
inline constexpr int kDefaultCheckinMinutes = 30;

// The window, or null when it could not be built (logged; the program
// runs on without it).  Its usage events go to `track`; its microphone
// records with `speech`.
std::unique_ptr<gui::chat::ChatWidget> make_chat_widget(gui::controls::UiPorts& ui, ConfigManager& config,
                                                        ai::ConversationStore* conversation,
                                                        ai::ProfileStore* profiles, MissionStore* missions,
                                                        GoalStore* goals, ai::SituationService* situation,
                                                        UsageTrack track, const dictation::SpeechServices& speech,
                                                        ai::ProposalFeedbackStore* feedback = nullptr);

// The check-in timer: its interval from chat_widget.checkin_interval_minutes
// (30 when missing or 0), running only while chat_widget.enabled is true.
// The window's check-ins (handed over with the companion window): a saved
// schedule restarts it on the new interval.
class CheckinTimer : public QObject, public gui::dashboard::CheckinLink {
    Q_OBJECT
public:
    explicit CheckinTimer(ConfigManager& config, QObject* parent = nullptr);
    // Reads the interval and the switch again and starts or stops.
    void restart();
    void schedule_saved() override { restart(); }
    bool running() const { return timer_.isActive(); }
    int interval_ms() const { return timer_.interval(); }

signals:
    void due();

private:
    ConfigManager& config_;
    QTimer timer_;
};

struct ChatWiring {
    ConfigManager* config = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    std::shared_ptr<ai::AIEngine> engine;  // the monitor's
    CheckinTimer* checkins = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.required("engine", engine);
        c.required("checkins", checkins);
    }
};
// Everything after the monitor: the main window's handle, the engine, the
// dispatcher and its result checks (ok, missed, and what a failed list left
// unapplied), presence and settings.
void wire_chat_widget(gui::chat::ChatWidget& chat, const ChatWiring& in);

// The companion hotkey's action: the chat docked at the right edge, and away
// again on the next press.  Without a window it logs the failure.
std::function<void()> companion_toggle(gui::chat::ChatWidget* chat);
// The Rera hotkey's action when the anywhere-tool flows could not start:
// the key brings the chat's centred presentation alone, and a second press
// puts it away.
std::function<void()> helm_toggle(gui::chat::ChatWidget* chat);

// The start: shown when chat_widget.show_on_startup is true, the start is
// not quiet and nothing was full screen at log-on.  Whether it was shown.
bool show_chat_at_start(gui::chat::ChatWidget& chat, const ConfigManager& config, bool quiet_start,
                        bool logon_over_fullscreen);

}  // namespace orvane::app
