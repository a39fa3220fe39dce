#include "start_facts.h"

#include <algorithm>

#include "core/launch_mode.h"
#include "core/log.h"

namespace orvane::app {

StartFacts StartFacts::of_launch(int argc, char** argv, bool (*fullscreen_ahead)()) {
    StartFacts facts;
    facts.args.assign(argv + std::min(argc, 1), argv + argc);
    for (const std::string& a : facts.args)
        if (a == "--selftest") facts.selftest = true;
    facts.launch_mode = launch::mode_from_argv(facts.args);
    facts.from_logon = launch::is_logon_launch(facts.args);
    facts.quiet_launch = facts.launch_mode != launch::MODE_WINDOW;
    if (facts.from_logon && !facts.quiet_launch && fullscreen_ahead) facts.logon_over_fullscreen = fullscreen_ahead();
    if (facts.from_logon)
        log::infof("Logon start (%s): fullscreen ahead of me=%s", facts.launch_mode,
                   facts.logon_over_fullscreen ? "True" : "False");
    facts.start_mode = facts.launch_mode;
    facts.quiet = facts.quiet_launch;
    return facts;
}

void StartFacts::settle_first_run(bool unfinished) {
    setup_unfinished = unfinished;
    start_mode = launch_mode;
    quiet = quiet_launch;
    if (quiet && setup_unfinished) {
        start_mode = launch::MODE_WINDOW;
        quiet = false;
        log::info("First-run setup is not finished: this quiet start shows the window and the setup wizard");
    }
}

}  // namespace orvane::app
