// What a restart needs of processes: when one started, waiting for one to
// end, and starting the program again on its own, outside this process's
// session.  Backends: x11/ (procfs, a pidfd, posix_spawn in a new session),
// windows/ (process times, the process handle, a detached process outside
// the job) and fake/ (scripted lives and starts, for tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::os {

enum class ProcessWait {
    Exited,         // it ended within the time
    NoSuchProcess,  // there was no such process to wait for
    TimedOut,       // still running when the time was up
    Failed,         // it could not be waited for
};

class ProcessLife {
public:
    virtual ~ProcessLife() = default;
    // When the process started, in epoch seconds; nullopt when there is no
    // such process or its start cannot be read.
    virtual std::optional<double> start_time(std::int64_t pid) = 0;
    // Waits up to `timeout_s` seconds (never negative) for the process to end.
    virtual ProcessWait wait_exit(std::int64_t pid, double timeout_s) = 0;
    // Starts argv[0] with the rest of `argv` in `workdir`, detached: a new
    // session (a new process group outside any job on Windows), no handle or
    // descriptor of this process inherited, standard streams on the null
    // device.  False with a short reason in `error` (never a secret) when it
    // could not be started.
    virtual bool start_detached(const std::vector<std::string>& argv, const std::string& workdir,
                                std::string* error) = 0;
};

// The one in use: the backend of this build unless a test installed another.
ProcessLife& process_life();
// Installs `life` (nullptr: the backend again); answers what was installed.
ProcessLife* set_process_life(ProcessLife* life);
// The backend of this build (created on first use, lives for the process).
ProcessLife& native_process_life();

// The running executable's whole path (UTF-8); empty when it cannot be found.
std::string executable_path();

}  // namespace orvane::os
