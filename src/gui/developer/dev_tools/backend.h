// The backend switch's words: which backend the program is calling, and
// whether an override typed into the field may be used.
#pragma once

#include <QString>
#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::dev_tools {

// The production backend (the built-in hosted address every backend
// client falls back to) and the staging one; both are build settings.
QString dev_backend_prod();
QString dev_backend_staging();

inline constexpr char kOverrideRefused[] =
    "Not saved: a backend address must be https, or http to 127.0.0.1, ::1 or localhost, with no user name in it.";

// The address in force for a stored override: the override trimmed when it
// is not empty and may be used, else production.
QString backend_in_force(const QString& stored_override);
// The status line's rich text: "Currently calling: " and PRODUCTION,
// STAGING or the address in bold, in its colour.
QString backend_status_html(const QString& in_force);

}  // namespace orvane::gui::dev_tools
