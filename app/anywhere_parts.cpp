#include "anywhere_parts.h"

#include <QCoreApplication>
#include <exception>
#include <string>

#include "anywhere_wiring.h"
#include "chat_wiring.h"
#include "clipboard_watch.h"
#include "core/log.h"
#include "gui/anywhere/selection_flows/selection_flows.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/window/dashboard/dashboard.h"
#include "hotkey_wiring.h"
#include "monitor/monitor_thread.h"
#include "selection_wiring.h"

namespace orvane::app {

gui::anywhere_flows::AnywhereFlows* start_anywhere_tools(ConfigManager& config, gui::dashboard::Dashboard& window,
                                                         gui::chat::ChatWidget* chat, Stores& stores,
                                                         ClipboardHistory& clipboard, ai::SituationService* situation,
                                                         ShellServices& shell) {
    gui::anywhere_flows::AnywhereFlows* flows = nullptr;
    try {
        flows = wire_anywhere({.config = &config,
                               .window = &window,
                               .chat = chat,
                               .brain_dump = stores.brain_dump.get(),
                               .clipboard_history = &clipboard,
                               .dictation_history = stores.dictation_history.get(),
                               .conversation = stores.conversation.get(),
                               .profiles = stores.profiles.get(),
                               .situation = situation,
                               .missions = stores.missions.get(),
                               .reminders = stores.reminders.get(),
                               .goals = stores.goals.get()},
                              shell.anywhere);
    } catch (const std::exception& e) {
        log::warningf("anywhere tools failed to start: %s", std::string(e.what()));
    }
    wire_selection_flows({.config = &config,
                          .window = &window,
                          .snippets = stores.snippets.get(),
                          .tools = &shell.anywhere,
                          .expand_snippet = &shell.expand_snippet});
    return flows;
}

void bind_the_keys(gui::controls::UiPorts& ui, const KeyParts& p) {
    HotkeyWiring keys;
    keys.config = &p.config;
    keys.hotkeys = &p.hotkeys;
    keys.tools = p.shell.anywhere;
    keys.helm = helm_toggle(p.chat);
    keys.companion = companion_toggle(p.chat);
    add_anywhere_keys(keys, p.flows);
    keys.teleprompter = [w = &p.window] { w->toggle_teleprompter(); };
    keys.dictation_toggle = p.shell.dictation.toggle;
    keys.dictation_gesture = &p.dictation_key;
    keys.window = &p.window;
    const auto sensitive = [m = &p.monitor] { return m->last_was_sensitive(); };
    keys.after_screenshot_assist = [clipboard = &p.clipboard, config = &p.config, watch = &p.clipboard_watch,
                                    sensitive] { *watch = watch_clipboard(*clipboard, *config, nullptr, sensitive); };
    keys.after_snippet_picker = [config = &p.config, shell = &p.shell, window = &p.window, app = &p.application,
                                 watch = &p.snippet_watch, sensitive] {
        *watch = start_snippet_watch(*config, *shell, sensitive);
        if (auto* flows = gui::selection_flows::selection_flows_of(*window)) flows->set_snippet_expander(watch->get());
        if (*watch)
            QObject::connect(app, &QCoreApplication::aboutToQuit, [watch] {
                if (*watch) (*watch)->stop();
            });
    };
    wire_hotkeys(ui, keys);
}

}  // namespace orvane::app
