// The data-safety rows of the start-up's job table: the weekly snapshot
// once, 90 s after start, on the worker "data-backup", and the scheduled
// encrypted backup 120 s after start and then every six hours, on the
// worker "encrypted-backup".  Neither ever runs on the GUI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "background_jobs.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::app {

struct BackupJobParts {
    ConfigManager* config = nullptr;
    // The data root (config.json and data).
    std::string base_dir;
    // When each row first runs and how often after (tests shorten them).
    int snapshot_first_ms = 90000;
    int backup_first_ms = 120000;
    int backup_every_ms = 21600000;
    // Told on the worker after a scheduled backup was written, so what
    // shows its time (Settings' "Last backup") reads it again.
    std::function<void()> backup_written;

    template <class Census>
    void describe(Census& c) const {
        c.required("backup_written", backup_written);
    }
};

// The two rows over the table's workers.
std::vector<JobRow> backup_job_rows(const BackupJobParts& parts, JobWorkers& workers);
// Adds them to the table (before it is armed).
void add_backup_jobs(BackgroundJobs& jobs, const BackupJobParts& parts);

// The program's weekly snapshot and scheduled backup over the data root; a
// scheduled backup shows at once under Settings' "Last backup".
void add_program_backups(BackgroundJobs& jobs, ConfigManager& config, const std::string& root,
                         gui::dashboard::Dashboard& window);

}  // namespace orvane::app
