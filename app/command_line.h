// What the command line asks before anything else runs: --help (or -h) and
// --version print and leave, and an option of two dashes the program does
// not know is refused with one line.  No display, no log, no data folder:
// the answer is decided from the arguments alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::app {

// The usage, as --help prints it.
std::string usage_text();

struct CommandLineAnswer {
    int exit_code = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// The answer for these arguments (the program name left out), or none when
// the program should start.  The options the start-up reads (the launch
// flags, --selftest, the takeover flags) pass; so does a word without two
// leading dashes, which Qt or the desktop may hand over.
std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args);

// --help, --version and an unknown option answer before anything is made:
// the exit code once the answer is printed, else nothing.
std::optional<int> answer_and_leave(int argc, char** argv);

}  // namespace orvane::app
