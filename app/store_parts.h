// The stores, made in their order over the data folder, and what is made
// of them for everything after: how the one engine is built and the
// account's token dictation sends.
#pragma once

#include <optional>
#include <string>

#include "core/shell_services.h"

#include "dictation/backend_access.h"
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"

namespace orvane {
class ConfigManager;
struct ShellServices;
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

struct Stores;

// A staged restore goes in before any store loads (what became of it, for
// the window to report once it is up; nothing when none was staged or it
// failed, which is logged).
std::optional<RestoreResult> restore_if_staged(ShellServices& shell, const std::string& root,
                                               const std::string& data_dir);

// Every store of `stores` in its order (a task log that cannot be opened is
// logged and left out); the snippet watch's shortcuts are handed to `shell`,
// and the alarm clock's rings reach the person through `ui`.
void open_stores(Stores& stores, ConfigManager& config, const std::string& data_dir, gui::controls::UiPorts& ui,
                 ShellServices& shell);

// The program's engine over the goal and rhythm stores and the browser
// services (which must outlive every engine it builds).
AIEngineFactory program_engine_factory(Stores& stores, const BrowserServices& browsers);

// The signed-in account's access token, read at each use (empty signed out).
dictation::TokenSource account_token_of(ConfigManager& config);

}  // namespace orvane::app
