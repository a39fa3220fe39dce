// The GUI thread's half of a hard block.  The monitor registers countdowns
// in the shared block controller and says so with block_countdown(key); the
// driver advances every countdown once a second, asks the controller what
// happens next and does exactly that: the warning card, the one reminder, a
// wait for a pause in a game, the close with its closed card, or nothing for
// a countdown that was called off.  A countdown only ever closes its own
// target; a developer simulation never reaches a close.
//
// The driver reads and writes the monitor's tables only through the
// monitor's locked operations (copies, update_state).  The log names
// applications and timings, never window titles.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "monitor/block_modes.h"
#include "monitor/enforcer.h"
#include "monitor/pause.h"
#include "monitor/presence.h"
#include "monitor/rules.h"

namespace orvane {
class ConfigManager;
class MissionStore;
class MonitorThread;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::block_countdown {

inline constexpr int TICK_MS = 1000;
inline constexpr char REMINDER_ACCENT[] = "#F2C230";
inline constexpr int REMINDER_MS = 9000;
inline constexpr int CLOSED_BY_USER_MS = 5000;
inline constexpr char STILL_RUNNING[] = "I tried to close %1, but it's still running.";
inline constexpr char HELD_SIMULATION[] =
    "Developer test: pretending you're mid game for %1 seconds. The warning waits for the pause.";
inline constexpr char SIMULATION_LABEL[] = "Questforge (test)";

// What the driver reads of the monitor and the one change it makes.
struct MonitorView {
    std::function<bool()> paused_or_suppressed;
    std::function<ForegroundContext()> last_context;
    std::function<double()> idle_seconds;
    std::function<MonitorAppState()> state;
    std::function<void(const std::function<void(MonitorAppState&)>&)> update_state;
    std::function<orvane::rules::ActiveRules()> active_rules;

    template <class Census>
    void describe(Census& c) const {
        c.required("paused_or_suppressed", paused_or_suppressed);
        c.required("last_context", last_context);
        c.required("idle_seconds", idle_seconds);
        c.required("state", state);
        c.required("update_state", update_state);
        c.required("active_rules", active_rules);
    }
};
MonitorView monitor_view(MonitorThread* monitor);

using ShowCard = std::function<void(const QString& message, const QString& severity, const json& reason)>;
using Kill = std::function<KillResult(const std::string& target)>;

// What the driver changes: the nudge card and the close.  Whether a
// program still runs is the OS layer's process list, the time the
// program's clock, and the capsules go through the UI ports.
struct DriverParts {
    ShowCard show_card;
    Kill kill;

    template <class Census>
    void describe(Census& c) const {
        c.required("show_card", show_card);
        c.required("kill", kill);
    }
};

class BlockCountdownDriver : public QObject {
    Q_OBJECT
public:
    BlockCountdownDriver(std::shared_ptr<block_modes::BlockController> ctl, ConfigManager& config,
                         controls::UiPorts& ui, MonitorView monitor, DriverParts parts,
                         MissionStore* missions = nullptr, QObject* parent = nullptr);

    block_modes::BlockController& ctl() { return *ctl_; }
    void start();
    void stop();
    QTimer* timer() const { return timer_; }

    void tick();
    bool close_now(const std::string& key);
    block_modes::Countdown simulate_warning(double seconds = 15.0, const QString& label = SIMULATION_LABEL);
    block_modes::Countdown simulate_held_warning(double play_seconds = 10.0, double seconds = 15.0,
                                                 const QString& label = SIMULATION_LABEL);

    // The pieces of a tick (tests call them one by one).
    bool monitoring_active();
    bool in_play(const block_modes::Countdown& cd);
    bool rule_ok(const block_modes::Countdown& cd);

public slots:
    void on_countdown(const QString& key);

private:
    json base_record(const block_modes::Countdown& cd) const;
    void warn(const block_modes::Countdown& cd);
    void close(const block_modes::Countdown& cd, bool by_user);
    void bookkeeping(const block_modes::Countdown& cd);

    std::shared_ptr<block_modes::BlockController> ctl_;
    // A capsule over the screen; no accent: the capsule's own.
    void capsule(const QString& text, const QString& accent, int ms);

    ConfigManager& config_;
    controls::UiPorts& ui_;
    MonitorView monitor_;
    DriverParts parts_;
    MissionStore* missions_;
    QTimer* timer_ = nullptr;
};

}  // namespace orvane::gui::block_countdown
