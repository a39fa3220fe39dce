// Facilities of the running process itself: where its executable lives, the
// stack of the calling thread, and the handler that writes the stack into
// crash.log when the process dies of a fatal fault.
#pragma once

#include <string>

namespace orvane::os {

// The folder of the running executable (UTF-8); empty when it cannot be found.
std::string executable_dir();

// The calling thread's stack, innermost frame first, one frame per line
// ("  #0 module(function+0x1a) [0x...]").  `skip` leaves out that many of the
// innermost frames (the caller's own helpers).  Empty when unavailable.
std::string stack_trace(int skip = 0);

// Opens `crash_log_path` for appending, keeps it open for the life of the
// process and installs the fatal-fault handler: on a segmentation fault,
// illegal instruction, abort, bus error or arithmetic fault it writes a
// header line and the faulting thread's stack into the file, then lets the
// fault take its default course.  Answers false when the file cannot be
// opened (the handler is then not installed).  A second call answers true
// without doing anything.
bool install_fault_handler(const std::string& crash_log_path);

// The readable type name of the exception being handled ("std::runtime_error");
// "exception" when there is none or the compiler cannot name it.
std::string current_exception_type();

// ------------------------------------------------------ start-up facts

// Whether this system can relaunch the program with administrator rights
// (the shell's elevation prompt on Windows; nothing comparable elsewhere).
bool can_relaunch_elevated();

enum class ElevatedLaunch {
    Started,   // the elevated copy is starting
    Declined,  // the prompt was declined or the launch refused
    Failed,    // the launch could not be attempted
};
// Starts the program's own executable elevated with the one argument, its
// folder as working folder, shown normally.  Failed where unsupported.
ElevatedLaunch relaunch_elevated(const std::string& argument);

// Whether a shared library of that name can be loaded now (Linux soname,
// Windows DLL name); the library is unloaded again at once.
bool shared_library_loadable(const std::string& linux_name, const std::string& windows_name);

// The process's explicit application id (taskbar grouping on Windows;
// nothing elsewhere).  Failures are ignored.
void set_app_user_model_id(const std::string& id);
// Hides the console window the process may have (Windows); nothing elsewhere.
void hide_console_window();

// A descriptor that becomes readable when the process is asked to quit
// (SIGINT or SIGTERM on POSIX), so the program can wait for it in its event
// loop instead of polling a flag.  The first call installs the handlers;
// every signal adds one byte, which drain_quit_requests() reads away.  -1
// where the platform has no such signals (Windows asks a GUI program to end
// through its windows and the session instead).
int quit_request_fd();
// What asked, read from the descriptor: the last request's kind.
enum class QuitSignal { NoSignal, Interrupt /* Ctrl+C, SIGINT */, Terminate /* a polite kill, SIGTERM */ };
QuitSignal drain_quit_requests();
// Whether a quit request waits in that descriptor now, without reading it
// away (for a start that looks between its steps, before any event loop
// runs).  Never waits; false where the platform has no such signals.
bool quit_requested();

}  // namespace orvane::os
