// The status record the driver keeps for the last cycle, and the one line
// the Settings section shows for it.
#pragma once

#include <QString>
#include <string>

namespace orvane::gui::sync {

// state: "idle", "off", "syncing", "ok", "signed_out", "rate_limited",
// "offline", "error" or "purged"; msg: shown with it; at: epoch seconds of
// the change.
struct SyncStatus {
    std::string state = "idle";
    std::string msg;
    double at = 0.0;
};

// The status line, first match wins: the toggle off, not ready (no
// consent), then the state; otherwise the last good cycle's local time
// ("%H:%M") with the record's msg after two blanks.
QString sync_status_text(bool toggle_on, bool ready, const SyncStatus& status, double last_ok_at);

// "HH:MM" of an epoch time in the local time zone.
QString local_clock(double epoch_s);

}  // namespace orvane::gui::sync
