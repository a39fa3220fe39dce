// Putting a backup back across a restart.  The running program checks the
// whole backup and stages its stores in "restore_pending" beside the data
// folder, then starts a new copy of itself with --after-restore and quits;
// the new copy, before any store exists and once the old process has gone,
// puts every staged store in place, keeping a copy of the files it
// replaces in backups/data first.
//
// All or nothing: a backup with one bad file is refused before anything is
// touched; a staging is valid only once its manifest is written, after the
// last staged file; an apply that stops half way keeps the staging and
// writes every store again at the next start (writing a file twice gives
// what writing it once gives).  Nothing here logs a store's content.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/shell_services.h"

namespace orvane::safety::restore_staging {

inline constexpr char PENDING_DIR[] = "restore_pending";
inline constexpr char FILES_DIR[] = "files";
inline constexpr char MANIFEST[] = "manifest.json";
inline constexpr int MANIFEST_VERSION = 1;
inline constexpr char APPLIED[] = "applied";
inline constexpr char WAITING[] = "waiting";
inline constexpr char FAILED[] = "failed";
inline constexpr double WAIT_FOR_PREVIOUS_SECONDS = 60.0;
// A recorded start time this far from the process holding the id now:
// the id belongs to another program.
inline constexpr double kPidStartTolerance = 1.0;
inline constexpr char RELAUNCH_FLAG[] = "--after-restore";
// The start-up reports a result this long after the window is up.
inline constexpr int kReportAfterMs = 1500;
// After this many failed starts in a row the report offers to set the
// staging aside.
inline constexpr int kSetAsideAfterFailures = 3;
inline constexpr char kSetAsideSuffix[] = "-restore-set-aside";
inline constexpr char kBeforeRestoreSuffix[] = "-before-restore";

// What became of a staged restore at start.
using ApplyResult = RestoreResult;

std::string pending_dir(const std::string& base_dir);
// The manifest when it is a JSON object with a list in "files"; else nothing.
std::optional<json> read_manifest(const std::string& base_dir);
// The staged names of a valid manifest; else none.
std::vector<std::string> pending(const std::string& base_dir);
// Removes the staging folder when there is one (errors ignored); whether
// there was one.
bool discard(const std::string& base_dir);

// Checks the whole backup (read_backup), discards an earlier staging,
// writes each store into restore_pending/files through the store write,
// then the manifest; answers the sorted names.  Fails with what
// read_backup fails with before anything is touched; a failure while
// writing removes the staging and goes on to the caller.
std::vector<std::string> stage(const std::string& zip_path, const std::string& base_dir,
                               const std::string& password);

// Puts a staged restore in place (see the file comment).  Nothing when no
// valid staging is there (an unfinished one is removed); `waiting` while
// the program that staged it still runs after `wait_seconds`; `failed`
// when a staged file cannot be read or a store cannot be written, the
// staging kept; `applied` otherwise.  `data_dir` empty: <base_dir>/data.
std::optional<ApplyResult> apply_pending(const std::string& base_dir, const std::string& data_dir = {},
                                         double wait_seconds = WAIT_FOR_PREVIOUS_SECONDS);

// Moves a staging that keeps failing to backups/data/<stamp>-restore-set-aside,
// so the next start no longer tries it; the folder it went to, or nothing
// when there was none or it could not be moved.
std::optional<std::string> set_aside(const std::string& base_dir);

// This program's executable with the single argument --after-restore.
std::vector<std::string> relaunch_command();
// Starts a new copy (in the executable's folder, detached, inheriting
// nothing); whether one started.  `start` replaces the OS layer's starter
// (tests): argv, working folder, the reason of a failure.
using Starter = std::function<bool(const std::vector<std::string>& argv, const std::string& workdir,
                                   std::string* error)>;
bool relaunch(const Starter& start = {});

}  // namespace orvane::safety::restore_staging
