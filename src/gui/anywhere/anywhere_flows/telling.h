// How the anywhere tools answer: a flow started by a global hotkey speaks
// through the floating card at the bottom of the screen the person is on,
// never through a toast in the main window (they are looking at another
// application); and the cloud-only tools ask afresh, before every call to
// the AI engine, whether fully local mode refuses it.
#pragma once

#include <QString>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::anywhere_flows {

// The message in the floating card; a duration above 0 replaces the card's
// reading time.  A failure is logged ("floating message failed: %s" with
// the error's type name) and goes no further.
void _say_floating(const QString& message, int duration_ms = 0);

// The fully-local refusal line while fully local mode is on; empty in every
// other mode, without a configuration, and when the mode cannot be read.
// Read on every call, so a mode switched a moment ago counts.
QString _cloud_off_note(const ConfigManager* config);

}  // namespace orvane::gui::anywhere_flows
