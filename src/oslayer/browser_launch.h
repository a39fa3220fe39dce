// Finding an installed web browser's program and starting it on one page.
// The system is asked in small questions (what runs, what the system has
// on record, where browsers usually live), so the caller decides the order
// and what counts as an answer.  Backends: x11/ (procfs, PATH and the
// desktop entries' Exec lines, a fixed table of install places, a spawn in
// a new session), windows/ (the process list with image paths, App Paths
// and StartMenuInternet in the registry, the usual folders under Program
// Files and the local application data, a detached process) and fake/
// (scripted answers that count every question, for tests).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane::os {

// One running process: its name as the process list gives it (case kept)
// and the full path of its executable (empty when it cannot be read).
struct RunningProgram {
    std::string name;
    std::string path;
};

class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // Every running process that can be seen, in the system's order.
    // Throws std::runtime_error when the list cannot be read at all.
    virtual std::vector<RunningProgram> running_programs() = 0;
    // Where the system's record of programs by name says the program lives,
    // most certain first, as recorded (not checked).  Windows: the default
    // value of App Paths\<process>, the user's first, then the machine's.
    // Linux: each of `commands` found on PATH (no shell involved).
    virtual std::vector<std::string> registered_paths(const std::string& process,
                                                      const std::vector<std::string>& commands) = 0;
    // The start commands of the programs the system files as web browsers,
    // in its own order.  Windows: the default value of shell\open\command of
    // each StartMenuInternet entry, the user's first, then the machine's, as
    // recorded (quotes and arguments kept).  Linux: the program of each
    // installed application's Exec line (a bare name found on PATH), entries
    // of the XDG application folders in their order.
    virtual std::vector<std::string> browser_commands() = 0;
    // The places the browser of that process name usually installs itself,
    // most likely first; not checked for existence.
    virtual std::vector<std::string> usual_places(const std::string& process) = 0;
    // Whether the path names an existing file (links followed).
    virtual bool is_file(const std::string& path) = 0;
    // Starts the program with `argument` as its one and only argument,
    // detached: a session (process group) of its own, no descriptor or
    // handle of this process inherited, standard streams on the null
    // device.  Nothing is waited for.  False with a short reason in `error`
    // (never the argument) when it could not be started.
    virtual bool start(const std::string& program, const std::string& argument, std::string* error) = 0;
};

// The one in use: the backend of this build unless a test installed another.
BrowserLauncher& browser_launcher();
// Installs `launcher` (nullptr: the backend again); answers what was installed.
BrowserLauncher* set_browser_launcher(BrowserLauncher* launcher);
// The backend of this build (created on first use, lives for the process).
BrowserLauncher& native_browser_launcher();

// The usual install places of Windows: for each suffix of the process in
// order, under the roots %ProgramFiles%, %ProgramFiles(x86)%, %LOCALAPPDATA%
// and %LOCALAPPDATA%\Programs in that order (an unset root skipped).
// `env` answers an environment variable ("" when unset).
std::vector<std::string> windows_usual_places(const std::string& process,
                                              const std::function<std::string(const std::string&)>& env);
// The usual install places of Linux distributions and vendor packages.
std::vector<std::string> linux_usual_places(const std::string& process);

}  // namespace orvane::os
