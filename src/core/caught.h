// What a catch that goes on leaves in the log.
//
// A catch either handles a failure it names, or calls log_caught() and goes
// on.  The line says what failed and the kind of failure: the exception's
// type, never its message, which may quote the person's words, a window
// title, a host name or a path.  A failure that repeats (on every tick, say)
// is logged the 1st, 10th, 100th, ... time, with its count.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Call inside a catch block: logs "<what> failed (<kind>)" as a warning.
// Never throws.
void log_caught(std::string_view what) noexcept;

// The kind of the exception being handled ("std::runtime_error"), or
// "exception" when the compiler cannot name it or none is being handled.
std::string caught_kind();

}  // namespace orvane
