// The ring of every alarm of the program's one clock engine, whatever page
// exists: the alarm card with its tone, or, when no card can be made, the
// bell and a capsule, so an alarm never goes off unseen.  The start-up makes
// it with the engine; the Clock panel only shows and edits the alarms.
// GUI thread only.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

#include "core/json.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::clock_panel {

class AlarmRinger : public QObject {
    Q_OBJECT
public:
    // A child of the engine: it rings as long as the engine lives.  The
    // capsule of a ring without a card goes through `ui`.
    AlarmRinger(controls::UiPorts& ui, ClockEngine* engine, ConfigManager* config);

    // The engine's alarm_fired.
    void ring(const json& alarm);

    // The ring's card: (record, snooze minutes) -> the card, or null when
    // none could be built.  Tests replace it.
    std::function<QWidget*(const json& alarm, int snooze_minutes)> show_card;

private:
    controls::UiPorts& ui_;
    ClockEngine* engine_;
    ConfigManager* config_;
};

}  // namespace orvane::gui::clock_panel
