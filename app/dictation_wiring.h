// What the start-up wires for dictation's services that need the screen:
// the cloud-fallback notice goes up as a capsule on the GUI thread, and
// dictation anywhere (the controller behind the dictation key).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dictation/cloud_fallback.h"

class QObject;

namespace orvane {
class ConfigManager;
struct ShellServices;
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::dictation {
class DictationAnywhere;
}
namespace orvane::gui::shortcuts {
class TapOrHold;
}

namespace orvane::app {

// Posts `fn` to the GUI thread; false when there is no application object
// (nothing can be shown then) or it could not be posted.
bool run_on_gui_thread(std::function<void()> fn);

// The notice: a capsule with the sentence, the accent and the duration,
// asked of `ui` on the GUI thread while `window` (whose ports they are) is
// still there (a failure there is ignored).  The sink answers whether it
// could be posted.  The window lends it to every recording.
dictation::NoticeSink fallback_notices(gui::controls::UiPorts& ui, QObject& window);

// Dictation anywhere for the program, made after every store and the main
// window: its results reach the GUI thread through the window, its messages
// and timers are the window's UI ports, its privacy test reads the window in
// front from the window's monitor (once it has one), it records
// with the window's dictation stores and account, its clean-up uses the
// window's engine, its latest pill is the window's, its
// usage events go to the shell's, and its operations fill the shell's
// dictation callbacks (so fill before the dictation key is made).  The
// callbacks do nothing once it is gone.
std::unique_ptr<gui::dictation::DictationAnywhere> make_dictation_anywhere(gui::dashboard::Dashboard& window,
                                                                           ConfigManager* config,
                                                                           ShellServices& shell);
// The dictation key (tap or hold) over the dictation's callbacks in `shell`;
// it outlives every binding of the hotkey manager made after it.
std::unique_ptr<gui::shortcuts::TapOrHold> make_dictation_key(const ShellServices& shell);
// The key's one-time hands-free tip, and the window's toggle and gesture.
void attach_dictation_key(gui::dictation::DictationAnywhere& dictation, gui::shortcuts::TapOrHold& key,
                          gui::dashboard::Dashboard& window, ConfigManager* config);

}  // namespace orvane::app
