// The way out's own steps: the steps that end every run (that pass, the run marker's clean end,
// the last log line), and the leave at once while a thread still runs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "safety/local_wipe.h"

class QCoreApplication;

namespace orvane {
class CredentialService;
class HotkeyService;
}  // namespace orvane

namespace orvane::app {

// A step's own bound, or what the quit clock has left, but never less than
// a second: a stop that is merely slow still gets its turn, and one that
// overruns leaves after the final save.
std::chrono::milliseconds bound_at_quit(std::chrono::milliseconds own);

// At about-to-quit: the global keys are released (the wait on the hotkey
// thread is bounded: one stuck in the display connection must not keep a
// quitting program alive; every way out quits the loop with 0, the code to
// leave with), and the day form's workers get a bounded wait (one still
// running is left to the end of the process, never ended by force).
void release_at_quit(QCoreApplication& application, HotkeyService& hotkeys);

// The credential service, made once this copy is the one that runs; at a quit
// what is queued for the keyring gets a moment, a keyring stuck in a
// prompt is left, and every thread waiting on it is let go at once, so
// none holds the way out.
std::unique_ptr<CredentialService> start_the_credentials(QCoreApplication& application);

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
