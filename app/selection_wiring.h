// The selection flows of the anywhere tools in the assembled program: the
// flows over the main window (its engine, its hop to the GUI thread, the
// reminder road and today's list), their five hotkey slots and the snippet
// expansion handler, and the snippet watch that calls it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orvane {
class ConfigManager;
class SnippetStore;
struct AnywhereTools;
struct ShellServices;
}  // namespace orvane
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::selection_flows {
class SelectionFlows;
}
namespace orvane::gui::shortcuts {
class SnippetExpander;
}

namespace orvane::app {

struct SelectionWiring {
    ConfigManager* config = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    SnippetStore* snippets = nullptr;
    // The slots filled: the shell's tools and its expansion handler.
    AnywhereTools* tools = nullptr;
    std::function<void(const std::string& shortcut)>* expand_snippet = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.required("snippets", snippets);
        c.required("tools", tools);
        c.required("expand_snippet", expand_snippet);
    }
};

// Makes the flows as a child of the window (selection_flows_of finds them)
// and fills every empty selection slot of `tools`, the expansion handler and the window's members `_start_write_into_field` …
// `_open_snippet_manager` with them.  Call before the hotkeys are bound.
gui::selection_flows::SelectionFlows* wire_selection_flows(const SelectionWiring& in);

// Whether the window in front is sensitive now (empty: never).
using SensitiveNow = std::function<bool()>;

// The snippet watch over the shell's snippet shortcuts and expansion
// handler, when snippet_expansion_enabled is on: logs "Snippet
// inline-expansion started: %s", or "Snippet expander wiring failed: %s".
// Its buffer starts afresh whenever the window in front changes and stays
// empty while `sensitive` answers true.  Null when it is off or missing.
std::unique_ptr<gui::shortcuts::SnippetExpander> start_snippet_watch(const ConfigManager& config,
                                                                     const ShellServices& shell,
                                                                     SensitiveNow sensitive);

}  // namespace orvane::app
