// What handing the Claude extension to the Claude app needs of the system:
// the program that opens a ".mcpb" file, whether this program runs
// elevated, opening a file by its association, starting a program with the
// file (directly, or as the signed-in user through the desktop's shell),
// showing the file selected in the file manager, and whether a path exists
// as a file or as a link (an execution alias is a link an ordinary check
// need not follow).
//
// Backends: windows/ (the file association, the administrator check, the
// desktop shell's own process for a start as the user, File Explorer),
// x11/ (the handler from xdg-mime, root counts as elevated, no start as the
// user, the file manager's ShowItems over D-Bus on a thread of its own,
// else the folder opened) and
// fake/ (scripted answers; every start recorded).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace orvane::os {

// A start that the system refused.  The message is a short reason for the
// caller; the caller logs the class name only.
class StartRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClaudeAppShell {
public:
    virtual ~ClaudeAppShell() = default;
    // The program (Windows: its executable; Linux: the desktop entry) the
    // system opens a ".mcpb" file with, as the system answers; empty when
    // there is none or on any error.
    virtual std::string mcpb_handler() = 0;
    // Whether this program runs as administrator (Linux: as root).
    virtual bool is_elevated() = 0;
    // Opens the file through the system's default action for it, as this
    // program runs.  Throws StartRefused when the system refused.
    virtual void open_by_association(const std::string& path) = 0;
    // Starts `program` with `argument` as its one argument, detached (a new
    // process group or session), inheriting no handles.  Throws StartRefused.
    virtual void start_detached(const std::string& program, const std::string& argument) = 0;
    // Starts `program` with `argument` through the desktop's own shell, so it
    // runs as the signed-in user even when this program is elevated.
    // Throws StartRefused on any failure on the way, and where the system
    // has no such route.
    virtual void start_as_user(const std::string& program, const std::string& argument) = 0;
    // Shows the file selected in the file manager, and returns without
    // waiting on it (on Linux the file manager is asked over the session
    // bus, which may be slow or never answer).  `answer(true)` once the file
    // manager or the file's folder was started, `answer(false)` when nothing
    // could be (an empty path included).  `answer` runs exactly once, in
    // this call or later on a thread of the backend, so the caller hops
    // back to its own thread.
    virtual void reveal(const std::string& path, std::function<void(bool shown)> answer) = 0;
    // Whether `path` exists as a regular file or as a link (not followed).
    virtual bool file_or_link_exists(const std::string& path) = 0;
    // The folder where the installed program keeps its data files.
    virtual std::string installed_data_folder() = 0;
};

// The one in use: the backend of this build unless a test installed another.
ClaudeAppShell& claude_app_shell();
// Installs `shell` (nullptr: the backend again); answers what was installed.
ClaudeAppShell* set_claude_app_shell(ClaudeAppShell* shell);
// The backend of this build (created on first use, lives for the process).
ClaudeAppShell& native_claude_app_shell();

}  // namespace orvane::os
