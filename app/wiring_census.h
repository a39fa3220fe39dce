// The wiring census of the assembled program: the slot structs that live
// on after the start-up (the window's pages and links, the shell's
// services, the interventions' inputs and the other objects' parts), read
// where they live, with the structs the start-up noted as it handed them
// over (core/slot_census.h).  It names every required slot still empty;
// the self-test fails on one, and a run logs the list once the start-up is
// done.  GUI thread only.
#pragma once

#include <string>
#include <vector>

namespace orvane {
struct ShellServices;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::interventions {
class Interventions;
}

namespace orvane::app {

// What the census reads at its moment, besides the hand-overs: the
// program's own parts, handed to each call (none: only the hand-overs).
struct CensusParts {
    const ShellServices* shell = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    gui::interventions::Interventions* interventions = nullptr;
};

struct CensusResult {
    std::vector<std::string> empty;  // "Struct.slot", each once, in reading order
    // The slots a build or a state of the run may lack that are empty:
    // "Struct.slot (when)", each once, in reading order.
    std::vector<std::string> lacking;
    int slot_count = 0;
    int part_count = 0;
    double milliseconds = 0;  // reading the live parts and every hand-over
};

// Reads the live parts and takes over the hand-overs.  A page of the
// window fills its own slots as it is built: `every_page` builds those
// nobody opened yet first (the self-test); otherwise they are left unread,
// unbuilt, as the run leaves them.
enum class CensusPages { AsBuilt, Every };
CensusResult take_wiring_census(const CensusParts& parts, CensusPages pages = CensusPages::AsBuilt);

// The self-test's verdict line: "SELFTEST OK" when nothing is empty, else
// "SELFTEST: empty required slots: A, B".
std::string census_verdict(const CensusResult& result);

// The census as one line in the log, one warning for each empty required
// slot, and one line naming what this run goes without.
void log_wiring_census(const CensusResult& result);
// The same on the next turn of the event loop (once per run, the first
// call wins), reading those of `parts` that are still there then.
void log_wiring_census_soon(const CensusParts& parts);

}  // namespace orvane::app
