#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <string_view>

#include "core/autostart.h"
#include "core/launch_mode.h"
#include "orvane_version.h"
#include "safety/restore_staging.h"

namespace orvane::app {

namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kShortHelp = "-h";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kSelftest = "--selftest";
constexpr std::string_view kBridge = "--mcp-bridge";
// Given by the program to itself when it restarts with administrator rights.
constexpr std::string_view kElevated = "--elevated";

bool known(std::string_view arg) {
    static const std::array<std::string_view, 7> options = {
        launch::QUIET_START_FLAG, launch::HELLO_FLAG, launch::LOGON_FLAG, kSelftest, kBridge, kElevated,
        safety::restore_staging::RELAUNCH_FLAG};
    return std::find(options.begin(), options.end(), arg) != options.end();
}

}  // namespace

std::string usage_text() {
    std::string text;
    text += "Usage: Orvane [option]\n";
    text += "\n";
    text += "Without an option Orvane opens its window (a second start shows the running one).\n";
    text += "\n";
    text += "Options:\n";
    text += "  --startup-hello   start as at log-on with a hello at the top of the screen\n";
    text += "  --quiet-start     start as at log-on, waiting quietly in the tray\n";
    text += "  --logon-start     start as at log-on, the window shown without taking focus\n";
    text += "  --selftest        build everything, print SELFTEST OK and exit\n";
    text += "  --mcp-bridge      run the desktop bridge on standard input and output\n";
    text += "  -h, --help        show this help and exit\n";
    text += "  --version         show the version and exit\n";
    text += "\n";
    text += "Environment:\n";
    text += "  ";
    text += autostart::DEV_VARIABLE;
    text += "=1      developer mode (the developer section in Settings)\n";
    return text;
}

std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == kHelp || arg == kShortHelp) return CommandLineAnswer{0, usage_text(), {}};
        if (arg == kVersion) return CommandLineAnswer{0, std::string("Orvane ") + ORVANE_VERSION + "\n", {}};
    }
    for (const std::string& arg : args) {
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0 || known(arg)) continue;
        return CommandLineAnswer{2, {}, "Orvane: unknown option " + arg + " (try Orvane --help)\n"};
    }
    return std::nullopt;
}

std::optional<int> answer_and_leave(int argc, char** argv) {
    const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
    const auto answer = answer_command_line(given);
    if (!answer) return std::nullopt;
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    std::fflush(stdout);
    return answer->exit_code;
}

}  // namespace orvane::app
