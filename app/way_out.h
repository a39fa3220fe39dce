// The way out's own steps: the wipe's second pass taken from the ports in
// use, the steps that end every run (that pass, the run marker's clean end,
// the last log line), and the leave at once while a thread still runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "safety/local_wipe.h"

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

// The wipe's second pass the window asked for through the ports in use: the
// program's own, or a test entry's made over them (nothing when none was).
std::optional<safety::local_wipe::FinalPass> take_the_final_pass(gui::controls::UiPorts& ui);

// The wipe's second pass when one was asked for, then the run marker's
// clean end and "Orvane stopped".
std::function<void()> final_steps_of(std::optional<safety::local_wipe::FinalPass> pass);

// A thread still running past the bounded waits (a held worker: a
// background job, the reflection, an export, a poll; a sync cycle; the
// keyring's worker) may
// hold any store, the configuration or the window: then every store writes
// what it holds (`save`), the final steps run and the process ends here
// with `rc`, destroying nothing a thread still uses.  Returns when nothing
// runs any more.
// `also_running` names threads outside those counts that still run (the
// keyring's worker held by a prompt).
void leave_now_if_threads_run(int rc, const std::function<void()>& save, const std::function<void()>& final_steps,
                              const std::vector<std::string>& also_running = {});

}  // namespace orvane::app
