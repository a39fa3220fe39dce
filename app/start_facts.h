// What this start is, as one value: how it was launched (its mode, whether
// the system started it at log-on, over something fullscreen), whether it
// is a self-test, and, once the profile is read, whether the first-run
// setup is still to come and what the start then shows.
#pragma once

#include <string>
#include <vector>

namespace orvane::app {

struct StartFacts {
    // The command line after the program's name.
    std::vector<std::string> args;
    // A self-test runs beside a live copy and changes nothing.
    bool selftest = false;
    // The launch's mode (launch::MODE_*), and whether it asks for no window.
    std::string launch_mode;
    bool quiet_launch = false;
    // Whether the system started the program at log-on, and then whether
    // something fullscreen was in front (asked only for a start with the
    // window).
    bool from_logon = false;
    bool logon_over_fullscreen = false;

    // Settled once the profile is read (settle_first_run): whether the
    // first-run setup has not been finished, and the mode the start shows
    // and whether it is quiet, which a quiet launch of someone who has not
    // finished setup turns into a start with the window (so the wizard
    // shows).
    bool setup_unfinished = false;
    std::string start_mode;
    bool quiet = false;

    // The facts of the command line (`fullscreen_ahead` asks the desktop).
    static StartFacts of_launch(int argc, char** argv, bool (*fullscreen_ahead)());
    void settle_first_run(bool unfinished);
};

}  // namespace orvane::app
