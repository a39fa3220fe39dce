#include "backup_jobs.h"

#include <exception>
#include <filesystem>

#include <QPointer>

#include "core/config_manager.h"
#include "core/handover.h"
#include "core/slot_census.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "core/log.h"
#include "safety/data_backup.h"
#include "safety/encrypted_backup.h"

namespace orvane::app {

std::vector<JobRow> backup_job_rows(const BackupJobParts& p, JobWorkers& workers) {
    ConfigManager* config = p.config;
    const std::string base = p.base_dir;
    JobWorkers* w = &workers;
    std::vector<JobRow> rows;
    rows.push_back({safety::kDataBackupJob, p.snapshot_first_ms, 0, [config, base, w] {
                        if (!config) return;
                        w->start(safety::kDataBackupJob, [config, base] {
                            try {
                                if (auto folder = safety::maybe_run_weekly_snapshot(base, *config))
                                    log::infof("Weekly data snapshot: %s", *folder);
                            } catch (const std::exception& e) {
                                log::infof("Data backup skipped: %s", std::string(e.what()));
                            }
                        });
                    }});
    const std::function<void()> written = p.backup_written;
    rows.push_back({safety::kEncryptedBackupJob, p.backup_first_ms, p.backup_every_ms, [config, base, w, written] {
                        if (!config) return;
                        w->start(safety::kEncryptedBackupJob, [config, base, written] {
                            // run_scheduled logs its own skip with the cause.
                            const std::string data = (std::filesystem::path(base) / "data").string();
                            if (auto path = safety::run_scheduled(*config, data, base)) {
                                log::infof("Encrypted backup written: %s", *path);
                                if (written) written();
                            }
                        });
                    }});
    return rows;
}

void add_backup_jobs(BackgroundJobs& jobs, const BackupJobParts& parts) {
    for (JobRow& row : backup_job_rows(parts, jobs.workers())) jobs.add(std::move(row));
}

void add_program_backups(BackgroundJobs& jobs, ConfigManager& config, const std::string& root,
                         gui::dashboard::Dashboard& window) {
    const BackupJobParts backups{.config = &config,
                                 .base_dir = root,
                                 .backup_written =
                                     [w = QPointer<gui::dashboard::Dashboard>(&window)] {
                                         on_gui_while(w, [w] { gui::dashboard::refresh_backup_status(*w); });
                                     }};
    wiring::note("BackupJobParts", backups);
    add_backup_jobs(jobs, backups);
}

}  // namespace orvane::app
