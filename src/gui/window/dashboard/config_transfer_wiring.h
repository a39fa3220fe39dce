// The main window's Export Config, Import Config and "What Orvane sees":
// the window's one ConfigTransfer, made on first use as its child, over the
// window's lists, notes, AI clients and sync state.  GUI thread only.
#pragma once

namespace orvane::gui::settings_page {
class ConfigTransfer;
}

namespace orvane::gui::dashboard {

class Dashboard;

settings_page::ConfigTransfer& config_transfer(Dashboard& window);

// The BACKUP & RESTORE section's "Export Config…" and "Import Config…".
void export_config(Dashboard& window);
void import_config(Dashboard& window);
// The ABOUT section's "What Orvane sees".
void show_data_transparency(Dashboard& window);

}  // namespace orvane::gui::dashboard
