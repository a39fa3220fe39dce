// The tools over other applications and the global keys: the anywhere
// flows and the selection flows over the window, then the hotkeys in their
// order with the clipboard watch and the snippet expansion between them.
#pragma once

#include "program.h"

class QCoreApplication;

namespace orvane::app {

// The anywhere tools' flows (a child of the window; none when they failed
// to start, which is logged): they fill the tools' slots of `shell` that no
// other area filled, the window's members and the Rera's and companion's
// ways in.  Then the selection flows (write into a field, rewrite, actions,
// smart paste, the snippet picker and inline expansion) over the window.
gui::anywhere_flows::AnywhereFlows* start_anywhere_tools(ConfigManager& config, gui::dashboard::Dashboard& window,
                                                         gui::chat::ChatWidget* chat, Stores& stores,
                                                         ClipboardHistory& clipboard, ai::SituationService* situation,
                                                         ShellServices& shell);

// What the global keys are bound over; the two watches are made between
// the keys (the clipboard watch after the screenshot key, the snippet watch
// after the snippet picker's) into the program's own parts.
struct KeyParts {
    ConfigManager& config;
    HotkeyService& hotkeys;
    ShellServices& shell;
    gui::dashboard::Dashboard& window;
    gui::chat::ChatWidget* chat;
    gui::anywhere_flows::AnywhereFlows* flows;
    gui::shortcuts::TapOrHold& dictation_key;
    ClipboardHistory& clipboard;
    MonitorThread& monitor;
    QCoreApplication& application;
    Part<QObject>& clipboard_watch;
    Part<gui::shortcuts::SnippetExpander>& snippet_watch;
};
void bind_the_keys(gui::controls::UiPorts& ui, const KeyParts& parts);

}  // namespace orvane::app
