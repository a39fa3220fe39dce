// What the start-up wires for dictation's services that need the screen:
// the cloud-fallback notice goes up as a capsule on the GUI thread.
#pragma once

#include <functional>
#include <string>

namespace orvane::app {

// Posts `fn` to the GUI thread; false when there is no application object
// (nothing can be shown then) or it could not be posted.
bool run_on_gui_thread(std::function<void()> fn);

// The notice: a capsule with the sentence, the accent and the duration,
// shown on the GUI thread (a failure there is ignored).  Whether it could
// be posted.
bool post_fallback_notice(const std::string& message, const std::string& accent, int duration_ms);

// Installs post_fallback_notice as the fallback state's sink (and removes it).
void install_dictation_notices();
void remove_dictation_notices();

}  // namespace orvane::app
