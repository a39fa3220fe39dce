// The self-test's verdict over the assembled program: "SELFTEST OK" when the
// wiring census names no empty required slot and the parts are the real
// ones, else the first thing found missing; and its end, at once.
#pragma once

#include <string>

namespace orvane {
class ConfigManager;
class MonitorThread;
struct ShellServices;
}  // namespace orvane
namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::app {

struct CensusResult;
struct Stores;

// No required slot may be left empty (named first: a test entry's stand-ins
// fail the checks after it); the assembled program must run the real
// engine, not the stand-in, the mission store must feed the real task log,
// and the engine must read the real goal store and, when a rhythm report is
// on file, see it through the real rhythm store; the companion's new goals
// must reach that store too, and crash reports must name the profile.
std::string selftest_verdict(const CensusResult& census, gui::dashboard::Dashboard& window, Stores& stores,
                             MonitorThread& monitor, ConfigManager& config, const ShellServices& shell);

// Ends a self-test at once: nothing after this point runs, no about-to-quit
// handler, no marker write, no thread is waited for.  A verdict other than
// "SELFTEST OK" ends the process with 1.
[[noreturn]] void end_selftest(const std::string& verdict);

}  // namespace orvane::app
