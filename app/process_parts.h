// The process's own parts, made before any data is read: the look
// (fonts, names, accent, motion), the application-wide filters, whether
// the program may change the machine, and the one copy per user.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"

class QApplication;
class QCoreApplication;
class QGuiApplication;
class QSocketNotifier;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::shell {
class InstanceServer;
}
namespace orvane::gui::splash {
class ZuveveSplash;
}

namespace orvane::app {

struct StartFacts;

// The process's identity and the administrator fact (here: whether the
// hosts file may be written), logged with the optional facilities missing.
bool note_the_process();

// Ctrl+C and a polite kill end the run cleanly from the application's
// first moment, whatever window is up: the watch (none without a quit
// descriptor) notes the request through `asked` and ends every event loop,
// a question's or a setup window's own modal loop too, as the tray's Quit
// does.  Every wait on the way out draws on one time limit, started by the
// first about-to-quit handler.
std::unique_ptr<QSocketNotifier> watch_for_quit(QCoreApplication& application, std::function<void()> asked);

// The splash, so a start by hand shows something at once.  Never for a
// quiet start, nor at log-on over something fullscreen; otherwise the
// person's choice in the raw config.json (on by hand, off at log-on unless
// chosen).
std::unique_ptr<gui::splash::ZuveveSplash> splash_if_chosen(const json& raw_config, const StartFacts& start,
                                                             QApplication& application);

// How the last run ended, and whether the data folder's disk is low.
struct RunStart {
    bool previous_unclean = false;
    bool disk_low = false;
};
// The run marker's start in the data folder (disabled in a self-test), with
// the quit fallback first of every about-to-quit hook and the session's end.
RunStart begin_the_run(QGuiApplication& application, const std::string& data_dir, ConfigManager& config,
                       bool selftest);

// The log-on entry matched to the configuration's "When I log in" and
// start-up appearance (left as it is in a self-test).
void match_the_logon_entry(ConfigManager& config, bool selftest);

// Fonts, then the names, encryption, accent, motion and capsule settings.
void start_look(ConfigManager& config);

// The application-wide filters before any window exists: the wheel guard,
// smooth scrolling, the frameless chrome and the surface shape guards; and
// the alarm tones, which are interface sounds.
void install_app_filters(QApplication& application);

// Dialog entrance and interaction filters, the drop-downs' see-through list
// windows, the focus ring and the caret's rest after a quiet spell.
void install_dialog_filters(QApplication& application);

// Whether the program itself may change the machine (hosts file, DNS
// cache, closing applications): tests that run the whole program say
// ORVANE_NO_SYSTEM_CHANGES=1 so a run can never touch the machine; the one
// that must see a blocked program closed also says
// ORVANE_TEST_ONLY_CLOSE_SIBLINGS=1 (a program its own script started).
void allow_system_changes_from_environment();

// One copy per user: the exit code when this copy must not start (another
// runs, or one still closing kept its lock), else nothing, with `server`
// set when this copy answers later launches.
std::optional<int> claim_one_copy(gui::controls::UiPorts& ui, std::unique_ptr<gui::shell::InstanceServer>& server);

}  // namespace orvane::app
