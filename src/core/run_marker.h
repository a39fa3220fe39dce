// How the last run ended and how this one ends.
//
// A running copy keeps run.marker in the log folder (beside crash.log): its
// pid, version, start, last heartbeat and the size crash.log had then.  Every
// chosen way out names its reason once ("Exit: ..." in the log) and replaces
// the marker with last_exit.json; after the event loop the exit is marked
// completed.  The next start reads what is left: an exit record is a clean
// run, a marker without one is a run that never got out, and crash.log
// having grown since the last heartbeat tells a crash from a kill.
//
// Both files are one-line JSON, written to "<name>.tmp" and moved over the
// file, without forcing them to disk: a power cut that loses the exit record
// leaves the marker, which is the right verdict anyway.  The marker holds no
// path and no user name.
//
// Nothing here ever throws: most of it runs on the way out.  A self-test
// beside a live copy calls disable() first and then leaves every file alone.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace orvane {

namespace exit_reason {
inline constexpr char TRAY_QUIT[] = "tray Quit";
inline constexpr char WINDOW_QUIT[] = "Quit button in the window";
inline constexpr char SHUTDOWN_RITUAL[] = "shutdown ritual, Close Orvane";
inline constexpr char RESTART_AS_ADMIN[] = "restart as administrator";
inline constexpr char WIPE_DATA[] = "wipe all data";
inline constexpr char RESTORE[] = "restart to put a backup back";
inline constexpr char OS_SESSION_END[] = "OS session ending (log off, restart or shutdown)";
inline constexpr char SECOND_INSTANCE[] = "already running, so I raised that window and stood down";
inline constexpr char SOURCE_NOT_RECORDED[] = "quit (source not recorded)";
inline constexpr char CTRL_C[] = "Ctrl+C (SIGINT)";
inline constexpr char SIGTERM_ASKED[] = "SIGTERM (a polite kill)";
}  // namespace exit_reason

inline constexpr double TOUCH_MIN_SECONDS = 20.0;
inline constexpr char RUN_MARKER_FILE[] = "run.marker";
inline constexpr char LAST_EXIT_FILE[] = "last_exit.json";
// What free_space_mb answers when the space cannot be read: never low.
inline constexpr double kFreeSpaceUnknownMb = 1e12;

struct PreviousRun {
    // "clean", "crashed", "unclean", "first_run" or "skipped".
    std::string verdict = "first_run";
    std::string reason;
    std::int64_t pid = 0;
    std::string version;
    double last_seen = 0.0;        // epoch seconds
    std::int64_t fault_bytes = 0;  // how much crash.log grew
    bool completed = true;

    bool clean() const { return verdict == "clean"; }
    bool unclean() const { return verdict == "crashed" || verdict == "unclean"; }
};

// The one line the start logs after "Previous run: ".
std::string summarize(const PreviousRun& run);
// "1h 1m", "1m 1s", "59s"; negative counts as 0; "?" for a non-number.
std::string run_duration_text(double seconds);

// The read-only verdict on the run before (call it before this run writes
// its marker).  `legacy_marker`: the earlier ".running" file, or empty.
PreviousRun describe_previous_run(const std::string& folder, const std::string& legacy_marker = {});

// Free megabytes (of 1,048,576 bytes) on the volume holding `path`;
// kFreeSpaceUnknownMb when it cannot be read.
double free_space_mb(const std::string& path);
// Whether the free space is at or below the threshold; false without a
// threshold, for one of 0 or less, and on any error.
bool is_disk_low(const std::string& path, std::optional<double> threshold_mb);

// The run's marker and exit record.  The program has one (run_marker());
// tests make their own, one per pretend process.
class RunMarker {
public:
    // `pid`: this process's id (tests pretend to be other processes).
    explicit RunMarker(std::function<std::int64_t()> pid = {});

    // Every later write of this object becomes nothing.
    void disable();
    // Classifies the previous run, logs "Previous run: ..." and claims a
    // fresh marker.  `folder` empty: the log folder.
    PreviousRun begin_run(const std::string& version, const std::string& folder = {},
                          const std::string& legacy_marker = {});
    // Rewrites the heartbeat, at most every TOUCH_MIN_SECONDS; whether it wrote.
    bool touch();
    // Names the way out; the first call of the process wins.
    void record_exit(const std::string& reason = {});
    // After the event loop: the recorded exit completed.
    void note_shutdown_complete();

    std::optional<PreviousRun> previous_run() const;
    bool owns_marker() const;
    bool is_enabled() const;
    std::string marker_dir() const;
    std::string marker_path() const;
    std::string last_exit_path() const;

private:
    std::string dir_locked() const;
    bool write_marker_locked(double now);

    std::function<std::int64_t()> pid_;
    mutable std::mutex mu_;
    std::string folder_;
    bool enabled_ = true;
    bool owned_ = false;
    bool exit_recorded_ = false;
    std::optional<double> started_at_;
    std::string version_;
    double last_touch_ = 0.0;
    std::optional<PreviousRun> previous_;
};

// The program's marker (created on first use, lives for the process).
RunMarker& run_marker();

}  // namespace orvane
