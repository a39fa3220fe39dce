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

}  // namespace orvane::os
