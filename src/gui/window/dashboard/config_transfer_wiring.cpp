#include "gui/window/dashboard/config_transfer_wiring.h"

#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/sync_section_source.h"
#include "gui/preferences/settings/config_transfer.h"
#include "gui/preferences/settings/outside_links.h"

namespace orvane::gui::dashboard {

settings_page::ConfigTransfer& config_transfer(Dashboard& w) {
    if (auto* made = w.findChild<settings_page::ConfigTransfer*>(QString(), Qt::FindDirectChildrenOnly)) return *made;
    settings_page::ConfigTransferWindow t;
    t.config = w.config();
    t.window = [&w]() -> QWidget* { return &w; };
    t.open_external_url = [&w](const QString& url) { settings_page::open_external_url(w.ui(), url); };
    t.refresh_all_lists = [&w] { w.refresh_all_lists(); };
    t.poll_notes = [&w] { w.poll_setting_conflicts(); };
    t.invalidate_ai_clients = [&w] { w.invalidate_ai_clients(); };
    // Sync's driver is a child of the window; without one nothing syncs.
    t.sync_copy_state = [&w]() -> std::pair<bool, std::vector<std::string>> {
        for (QObject* child : w.children())
            if (auto* source = dynamic_cast<SyncSectionSource*>(child)) return source->sync_copy_state();
        return {false, {}};
    };
    return *new settings_page::ConfigTransfer(w.ui(), std::move(t), &w);
}

void export_config(Dashboard& w) { config_transfer(w).export_config(); }

void import_config(Dashboard& w) { config_transfer(w).import_config(); }

void show_data_transparency(Dashboard& w) { config_transfer(w).show_data_transparency(); }

}  // namespace orvane::gui::dashboard
