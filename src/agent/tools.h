// The agent tools: what a connected client can actually do.  Twenty named
// operations, each with the scope it needs, an input schema and a
// description (the tool table), and a behaviour over the providers the
// program hands in.  Tools that change the program build one change record
// of the companion's action language and hand it to the change dispatcher,
// so the deny list, the privacy confirmations and the applied-changes log
// apply to agents exactly as to the companion.  Every store call hops to the
// GUI thread; sorting, rows and JSON are made on the request thread.  Log
// lines carry counts, ids, kinds and sources, never a note, a capture, a
// label or a nudge's text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agent/gui_hop.h"
#include "agent/local_client.h"
#include "core/json.h"
#include "monitor/site_parts.h"

namespace orvane {
class NotesLibrary;
class BrainDumpLibrary;
namespace planning {
class PlanningAccess;
}
}  // namespace orvane

namespace orvane::agent {

class LocalClientRegistry;
class DeclaredActivityStore;
class BrowserNudgeStore;

struct ToolInfo {
    std::string name;
    std::string scope;
    json input_schema;
    std::string description;
};

// The twenty tools in the order tools/list gives them.
const std::vector<ToolInfo>& tool_table();

struct ToolResult {
    std::string text;
    bool is_error = false;
};

// Waits of the GUI hop, in seconds.
inline constexpr double STORE_WAIT_SECONDS = 10;

inline constexpr const char* LOCKED_MSG =
    "That library is encrypted at rest and Orvane can't unlock it right now (the local data key isn't available "
    "on this machine). Nothing was read. Ask the user to open Orvane and check Settings, Privacy, local "
    "encryption.";
inline constexpr const char* NO_PLANNING = "Planning is not available in this Orvane session.";
inline constexpr const char* SOURCE_TAKEN =
    "That source belongs to a browser connected to Orvane, so this connection cannot report or collect under it.";
inline constexpr const char* NO_RECENT_ACTIVITY = "(no recent activity recorded)";
inline constexpr int BLOCK_RULES_REFRESH_AFTER = site_parts::REFRESH_AFTER_SECONDS;

// The program's side of the tools.  A store the program did not make is
// not available to the tools that need it; the wiring census reads the
// set agent access would hand its server.
struct Providers {
    std::function<json()> get_status;
    std::function<std::vector<std::string>()> get_thread;
    // (ok, detail) for a list of change records: ok when they applied, or
    // wait their turn to apply without asking the person anything.
    std::function<std::pair<bool, std::string>(const json& changes)> apply_changes;
    std::function<NotesLibrary*()> notes_store;
    std::function<BrainDumpLibrary*()> brain_dump_store;
    std::function<DeclaredActivityStore*()> declared_activity_store;
    std::function<BrowserNudgeStore*()> browser_nudge_store;
    // The parts of sites the extension keeps the person off now ({host, path}).
    std::function<json()> block_rules;
    std::function<planning::PlanningAccess*()> planning;
    RunOnGui run_on_gui;
    // The local client registry; may throw.
    std::function<std::shared_ptr<LocalClientRegistry>()> registry;

    template <class Census>
    void describe(Census& c) const {
        c.required("get_status", get_status);
        c.required("get_thread", get_thread);
        c.required("apply_changes", apply_changes);
        c.required("notes_store", notes_store);
        c.required("brain_dump_store", brain_dump_store);
        c.required("declared_activity_store", declared_activity_store);
        c.required("browser_nudge_store", browser_nudge_store);
        c.required("block_rules", block_rules);
        c.may_lack("planning", planning, "no planning in this session");
        c.required("run_on_gui", run_on_gui);
        c.required("registry", registry);
    }
};

// Runs a tool by name for a client.  Answers (text, is error); a failure
// the tool does not answer itself (a GUI wait that ran out, a store call
// that failed) is thrown for the message handling to answer as a failed call.
ToolResult call_tool(const Providers& providers, const std::string& name, const json& args,
                     const LocalClient& client);

// Under which source a browser call is filed or collects: a claimed
// browser's own source whatever it names; an extension client without one
// the source it names, unless that source is another client's (or the
// registry cannot tell); any other client "app-" and its id.  Empty text:
// the call may not go ahead.
std::string source_for(const Providers& providers, const LocalClient& client, const json& args);

// The text argument as the tools read it: a text as it is, a number as its
// digits, anything else (missing, null) empty.
std::string text_arg(const json& args, const char* key);

// An epoch stamp as local date and time to the second, without a zone;
// empty text for a value that cannot be converted.
std::string local_timestamp(double epoch);

}  // namespace orvane::agent
