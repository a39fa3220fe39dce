// The main window's data-safety operations: putting a backup back across a
// restart, the report of it at the next start, and Delete all data, over
// the window's monitor, sync and agent-access hooks.  The window's one
// DataSafety is made on first use as its child.  GUI thread only.
#pragma once

#include <optional>

#include "core/shell_services.h"

namespace orvane::gui::settings_page {
class DataSafety;
struct SettingsServices;
}  // namespace orvane::gui::settings_page

namespace orvane::gui::dashboard {

class Dashboard;

settings_page::DataSafety& data_safety(Dashboard& window);

// The "Restore from backup…" button.
void restore_from_backup(Dashboard& window);
// Starts the new copy and quits; whether a new copy started.
bool finish_restore_by_restarting(Dashboard& window, int count);
// The start-up hands the staged restore's result here 1500 ms after the
// window is up.
void report_restore_at_start(Dashboard& window, const std::optional<RestoreResult>& result);
// The "Delete all Orvane data…" button: two questions, then the wipe.
void wipe_all_data(Dashboard& window);
// The wipe without a question: the account deletion calls it after its own.
void perform_wipe(Dashboard& window);

// Settings' backup status (its "Last backup") read again, when the section
// exists; nothing is made for it.
void refresh_backup_status(Dashboard& window);

// Files the BACKUP & RESTORE section into the Settings page's table.
void install_backup_restore_section(Dashboard& window, settings_page::SettingsServices& services);

}  // namespace orvane::gui::dashboard
