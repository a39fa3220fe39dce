// Automatic snapshots: a plain copy of the main data files into a
// time-stamped folder under backups/data, at most once a launch when six
// days have passed since the last one, the ten newest folders kept (the
// safety copies of a restore count among them).
//
// Each copy keeps its file's modification time and is byte for byte what
// is on disk (a store encrypted at rest stays encrypted), with one
// exception: the copy of config.json leaves out every secret of the secret
// key list, so a snapshot never holds a credential in clear.  Folders are
// owner-only (0700), files 0600.  Callable from any thread; no lock is
// taken, so a store may write while the copy runs.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {
class ConfigManager;
}

namespace orvane::safety {

// The files copied, relative to the data root, in this order.
inline constexpr std::array<std::string_view, 13> kSnapshotFiles{
    "config.json",           "stats.json",         "conversation.json",     "data/profile.json",
    "data/missions.json",    "data/brain_dump.json", "data/rhythm.json",    "data/cowork.json",
    "data/reminders.json",   "data/mission_templates.json", "data/focus_profiles.json", "data/learning.json",
    "data/task_log.json"};
inline constexpr int kSnapshotKeep = 10;
inline constexpr double kSnapshotIntervalSeconds = 518400.0;  // six days
inline constexpr char kSnapshotRoot[] = "backups/data";
inline constexpr char kSnapshotErrors[] = "_errors.txt";
// The start-up runs it once, this long after start.
inline constexpr int kDataBackupFirstMs = 90000;
inline constexpr char kDataBackupJob[] = "data-backup";

// The new snapshot folder, or nothing when none of the files exists (the
// snapshot root is made all the same).  A failed copy becomes a line
// "{src} -> {dst}: {e}" of _errors.txt and the others go on.  Throws
// std::runtime_error only when the root or the new folder cannot be made.
// `before_copy` runs between the look for a file and its copy (a test
// removes the file there).
using BeforeCopy = std::function<void(const std::string& source)>;
std::optional<std::string> snapshot_all_stores(const std::string& base_dir, const BeforeCopy& before_copy = {});

// The snapshot when six days have passed since state.last_data_backup_at
// (then stamped with the time read first, whether or not a folder was
// made); nothing otherwise.  A failure of the snapshot reaches the caller
// and leaves the stamp.
std::optional<std::string> maybe_run_weekly_snapshot(const std::string& base_dir, ConfigManager& config);

}  // namespace orvane::safety
