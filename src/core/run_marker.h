// How the last run ended and how this one ends: the run marker beside the
// crash log and the exit record.  The start-up asks it once for the previous
// run; every regular way out records one named reason before quitting.
//
// The marker and exit files belong to the reliability code; until it is
// installed the stand-in knows of no previous run ("first_run") and records
// an exit only in the log.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace orvane {

namespace exit_reason {
inline constexpr char SECOND_INSTANCE[] = "already running, so I raised that window and stood down";
inline constexpr char TRAY_QUIT[] = "tray Quit";
inline constexpr char OS_SESSION_END[] = "OS session ending (log off, restart or shutdown)";
inline constexpr char UNSPECIFIED[] = "quit (source not recorded)";
inline constexpr char RESTART_AS_ADMIN[] = "restart as administrator";
}  // namespace exit_reason

struct PreviousRun {
    // "clean", "crashed", "unclean", "first_run" or "skipped".
    std::string verdict = "first_run";
    std::string summary;
    bool unclean() const { return verdict == "crashed" || verdict == "unclean"; }
};

class RunMarker {
public:
    virtual ~RunMarker() = default;
    // Every later marker write becomes nothing (a self-test beside a live copy).
    virtual void disable() = 0;
    // Classifies the previous run, logs it and claims a fresh marker.  Never throws.
    virtual PreviousRun begin_run(const std::string& version, const std::string& legacy_marker) = 0;
    // The first call wins; later calls do nothing.  Never throws.
    virtual void record_exit(const std::string& reason) = 0;
    // After the event loop: the recorded exit completed.  Never throws.
    virtual void note_shutdown_complete() = 0;
};

// Knows no previous run and writes no file; record_exit logs "Exit: %s"
// once, as a copy that never claimed a marker does.
class LoggingRunMarker final : public RunMarker {
public:
    void disable() override {}
    PreviousRun begin_run(const std::string&, const std::string&) override { return {}; }
    void record_exit(const std::string& reason) override;
    void note_shutdown_complete() override {}
    // The reason recorded, "" before the first call.
    std::string recorded() const;

private:
    mutable std::mutex mutex_;
    bool done_ = false;
    std::string reason_;
};

// The marker in use (the stand-in until one is installed).
RunMarker& run_marker();
// Installs a marker for the rest of the process (nullptr: the stand-in again).
void install_run_marker(std::shared_ptr<RunMarker> marker);

}  // namespace orvane
