#include "gui/dashboard/data_safety_wiring.h"

#include "core/config_manager.h"
#include "gui/dashboard/config_transfer_wiring.h"
#include "gui/dashboard/dashboard.h"
#include "gui/settings/data_safety.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

settings_page::DataSafety& data_safety(Dashboard& w) {
    if (auto* made = w.findChild<settings_page::DataSafety*>(QString(), Qt::FindDirectChildrenOnly)) return *made;
    settings_page::DataSafetyWindow d;
    d.config = w.config();
    d.window = [&w]() -> QWidget* { return &w; };
    d.stop_monitor = [&w](bool save) {
        if (MonitorThread* m = w.monitor()) m->stop(save);
    };
    d.shutdown_sync = [&w] {
        if (w.hooks().shutdown_sync) w.hooks().shutdown_sync(w);
    };
    // The toggle is looked up when the wipe runs: this part is made while
    // the window is built, before agent access hands the window its hooks.
    d.stop_agent_access = [&w] {
        if (!w.hooks().mcp_apply_toggle) return;
        // In memory only: saves are off by now.
        if (ConfigManager* c = w.config()) c->set({"settings", "mcp_server_enabled"}, false);
        w.hooks().mcp_apply_toggle(w);
    };
    d.export_data_now = [&w] { w.export_data_now(); };
    d.export_config = [&w] { export_config(w); };
    d.import_config = [&w] { import_config(w); };
    return *new settings_page::DataSafety(std::move(d), &w);
}

void restore_from_backup(Dashboard& w) { data_safety(w).restore_from_backup(); }

bool finish_restore_by_restarting(Dashboard& w, int count) { return data_safety(w).finish_restore_by_restarting(count); }

void report_restore_at_start(Dashboard& w, const std::optional<RestoreResult>& result) {
    data_safety(w).report_restore_at_start(result);
}

void wipe_all_data(Dashboard& w) { data_safety(w).wipe_all_data(); }

void perform_wipe(Dashboard& w) { data_safety(w).perform_wipe(); }

void install_backup_restore_section(Dashboard& w, settings_page::SettingsServices& services) {
    data_safety(w).install(services);
}

}  // namespace orvane::gui::dashboard
