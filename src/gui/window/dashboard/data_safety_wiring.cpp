#include "gui/window/dashboard/data_safety_wiring.h"

#include "gui/preferences/settings/backup_settings.h"

#include <filesystem>

#include "ai/local/model_catalog.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "gui/window/dashboard/config_transfer_wiring.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/data_safety.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

namespace {

// The window's side of data safety, a child of the window made just before
// the DataSafety it serves.
class WindowForSafety final : public QObject, public settings_page::DataSafetyWindow {
public:
    explicit WindowForSafety(Dashboard& w) : QObject(&w), w_(w) {}
    QWidget* over() override { return &w_; }
    void stop_monitor(bool save) override {
        if (MonitorThread* m = w_.monitor()) m->stop(save);
    }
    void shutdown_sync() override {
        w_.frame().sync().shutdown_sync(w_);
    }
    void export_data_now() override { w_.export_data_now(); }
    void export_config() override { dashboard::export_config(w_); }
    void import_config() override { dashboard::import_config(w_); }

private:
    Dashboard& w_;
};

std::string models_folder() {
    try {
        return ai::local::models_root();
    } catch (...) {
        log_caught("wipe: the models folder");
        return {};
    }
}

}  // namespace

void refresh_backup_status(Dashboard& w) {
    auto* made = w.findChild<settings_page::DataSafety*>(QString(), Qt::FindDirectChildrenOnly);
    if (!made) return;
    if (settings_page::EncBackupBlock* backups = made->controls().backups) backups->refresh_enc_backup_status();
}

settings_page::DataSafety& data_safety(Dashboard& w) {
    if (auto* made = w.findChild<settings_page::DataSafety*>(QString(), Qt::FindDirectChildrenOnly)) return *made;
    settings_page::DataSafetyOptional optional;
    // Agent access is looked up when the wipe runs: this part is made while
    // the window is built, before agent access is handed to the window.
    optional.stop_agent_access = [&w] {
        AgentAccessLink* link = w.agent_access();
        if (!link) return;
        // In memory only: saves are off by now.
        if (ConfigManager* c = w.config()) c->set({"settings", "mcp_server_enabled"}, false);
        link->apply_toggle();
    };
    ConfigManager& config = *w.config();
    settings_page::DataSafetyPlaces places{std::filesystem::path(config.path()).parent_path().string(),
                                           models_folder()};
    auto* window = new WindowForSafety(w);
    return *new settings_page::DataSafety(config, *window, w.ui(), std::move(places), std::move(optional), &w);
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
