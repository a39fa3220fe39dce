// The tool table: names, scopes, input schemas and descriptions as tools/list
// sends them.  The schemas are advertised only; each tool reads the members
// it knows and ignores the rest.
#include "agent/scopes.h"
#include "agent/tools.h"
#include "planning/planning_access.h"

namespace orvane::agent {

namespace {

json str() { return json{{"type", "string"}}; }
json num() { return json{{"type", "number"}}; }
json boolean() { return json{{"type", "boolean"}}; }

// A closed object: the members given, `required` listed when any.
json closed(json properties, std::vector<std::string> required = {}) {
    json out = json{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) out["required"] = required;
    out["additionalProperties"] = false;
    return out;
}

json open_object(json properties, std::vector<std::string> required = {}) {
    json out = json{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) out["required"] = required;
    return out;
}

json no_arguments() { return closed(json::object()); }

json enum_of(std::initializer_list<const char*> values) {
    json list = json::array();
    for (const char* v : values) list.push_back(v);
    return json{{"type", "string"}, {"enum", std::move(list)}};
}

const char* kApplyActionDescription =
    "Advanced: apply one raw action from Orvane's companion action DSL (the same engine the in-app AI uses; the "
    "security denylist and privacy confirms still apply). Common actions: add_blocked_app/add_moderated_app "
    "{\"value\":\"steam.exe\"}, add_blocked_website {\"value\":\"reddit.com\"}, set_setting "
    "{\"key\":\"warn_after_minutes\",\"value\":10}, quiet_category {\"value\":\"focus\",\"minutes\":60}, log_win "
    "{\"text\":\"...\"}, apply_focus_profile {\"name\":\"Deep work\"}.";

const char* kDeclareActivityDescription =
    "Tell Orvane where the user's time went, from software that can see something Orvane cannot (the browser "
    "extension knows which tab is in front; a companion app knows which document is open). Send a ROLL UP, never "
    "an event log and never a URL: one entry per thing, with the seconds it got, plus the window the roll up covers "
    "(started/ended, epoch seconds). Optionally set current to what the user is on right now. label is the NAME of "
    "a thing and nothing more: a hostname like github.com, an app, a document title. A label carrying a scheme, a "
    "path, a query or a fragment is refused and counted, never stored, so do the reducing on your side. Local to "
    "this machine; never sent anywhere.";

const char* kNextNudgeDescription =
    "Collect the next nudge Orvane wants shown, and tell it what happened to the last one. Orvane cannot call out "
    "to you, so this is a POLL: ask, act on what comes back, ask again after poll_after seconds. Send your own name "
    "as source, plus the ids you have now displayed in shown, and the ids the user has closed in dismissed. Both "
    "lists are optional and are applied before the next nudge is chosen, so one call is a whole round trip. The "
    "answer is nudge (an object with id, kind and text, or null when there is nothing to say), holding (which of "
    "the user's own switches is keeping Orvane quiet right now: away, paused, quiet, cooldown, or empty), waiting "
    "(whether something is queued behind the gate) and poll_after (seconds to wait before asking again). Show a "
    "nudge once, let the user dismiss it, and acknowledge both, or Orvane cannot tell a delivered nudge from a lost "
    "one. Optionally send state: your OWN switches and what became of the last thing you drew, so Orvane can tell "
    "somebody which link in the chain is broken. It is state about Orvane's behaviour in your surface only, never "
    "about the page: there is no field here for an address, a hostname or a title, and one will not be added. The "
    "answer also carries extension, which is the version of the Orvane browser extension this Orvane expects and "
    "whether the version you sent in the X-Orvane-Extension-Version header is current, behind or ahead of it.";

const char* kBlockRulesDescription =
    "The parts of sites the user asked Orvane to keep them off, in force right now: each one a host and a path, "
    "like youtube.com and /shorts. A whole site is blocked by Orvane itself on this PC and is not in this list; a "
    "part of a site cannot be, so the browser extension turns a tab away from it instead. Hours, the user's never "
    "block list and the block mode are already applied: an entry here is in force now, and an empty list means "
    "nothing to block. Ask again after refresh_after seconds. These are the user's own rules going out; nothing "
    "about what the browser was on comes back, and there is no field for it.";

const char* kPlanningBriefDescription =
    "Start here before planning. Everything Orvane knows that a good plan needs, as JSON: the person's hours and "
    "days, realistic focused hours a day, whether starting or stopping is harder, best work and drift times, "
    "distracting apps, coaching style; their goals with dates, progress, steps and goal ids; the last 14 days "
    "(planned against done, focused minutes, tasks that keep slipping, whether to plan lighter); rhythm (best focus "
    "hours, best and hardest weekday); what is already fixed in the next 14 days (reminders, alarms, block "
    "schedules, rule windows, time blocks, existing plans); the planning principles; and `missing`, what Orvane "
    "does not know. Where something is missing, say so to the person rather than guessing. Read only.";

const char* kGetDaysDescription =
    "The person's days from start to end (YYYY-MM-DD, inclusive, at most 62 days), exactly as Orvane's Calendar "
    "shows them: each day's mission and why, its tasks with ids and state, everything at a set time (reminders, "
    "alarms, block schedules, rule windows), its planned time blocks, goals due, focused minutes for past days, and "
    "can_plan (today and the next 31 days). Read it before proposing, so you plan around what is already there. "
    "Read only.";

const char* kProposePlanLead =
    "Propose changes to the person's days. It WAITS for the person to press Confirm in Orvane, unless they chose to "
    "let you change their plans without asking; the answer's status says which (waiting or applied), with the "
    "proposal id and a day by day summary. All or nothing: if any change is wrong, nothing is kept and every "
    "problem is named (status refused). Today and the next 31 days only, at most 120 changes. Changes (kind and "
    "fields): set_mission {date, mission, why}; add_task {date, title}; remove_task {date, task_id}; add_reminder "
    "{at: local YYYY-MM-DDTHH:MM, text, repeat: once, daily or weekdays}; add_alarm {at, label} (rings once); "
    "set_blocks {date, blocks: [{label, minutes}]} (replaces that day's time blocks, which run one after another "
    "when the person presses Start; an empty list takes them off); put_step {date, goal_id, step} (a step of a "
    "goal, as a task on that day). Nothing else: settings, blocking and schedules are not planning. Plan well: ";

const char* kGetProposalDescription =
    "What became of a plan you proposed: waiting, applied, declined (the person said not now), replaced (you sent "
    "a newer one), expired (nobody answered within a day), failed, or undone, with its day by day summary. Read "
    "only.";

std::vector<ToolInfo> build_table() {
    const auto row = [](const char* name, json schema, std::string description) {
        return ToolInfo{name, scope_for_tool(name), std::move(schema), std::move(description)};
    };
    const json entry = closed(json{{"label", str()}, {"seconds", num()}, {"kind", str()}}, {"label", "seconds"});
    const json current = closed(json{{"label", str()}, {"kind", str()}});
    const json strings = json{{"type", "array"}, {"items", str()}};
    const json state = closed(json{{"overlay_off", boolean()},
                                   {"page_access", boolean()},
                                   {"overlay_state", str()},
                                   {"overlay_mode", str()},
                                   {"overlay_fell_back", boolean()},
                                   {"overlay_at", num()},
                                   {"nudges_off", boolean()},
                                   {"reporting_off", boolean()}});
    const json block = open_object(json{{"label", str()}, {"minutes", num()}}, {"label", "minutes"});
    const json change = open_object(
        json{{"kind", enum_of({"set_mission", "add_task", "remove_task", "add_reminder", "add_alarm", "set_blocks",
                               "put_step"})},
             {"date", str()},
             {"mission", str()},
             {"why", str()},
             {"title", str()},
             {"task_id", str()},
             {"at", str()},
             {"text", str()},
             {"repeat", enum_of({"once", "daily", "weekdays"})},
             {"label", str()},
             {"blocks", json{{"type", "array"}, {"items", block}}},
             {"goal_id", str()},
             {"step", str()}},
        {"kind"});

    return {
        row("get_status", no_arguments(),
            "Orvane's live state: today's mission and tasks, focused vs distracted minutes, and whether monitoring "
            "is paused or in away mode. Read-only."),
        row("get_context_thread", no_arguments(),
            "The last ~25 minutes of the user's activity thread (app switches, nudges, screen-level observations). "
            "Read-only; respects the user's privacy settings; kept in RAM only."),
        row("add_task", closed(json{{"title", str()}}, {"title"}), "Add a task to today's mission."),
        row("set_reminder", closed(json{{"content", str()}, {"in_minutes", num()}, {"at", str()}}, {"content"}),
            "Set a one-off reminder. Give either in_minutes (relative) or at (local ISO datetime like "
            "2026-01-02T15:30)."),
        row("start_cowork", closed(json{{"intent", str()}, {"minutes", num()}}, {"intent"}),
            "Start a body-doubling co-work session on one thing."),
        row("start_away", closed(json{{"minutes", num()}, {"until", str()}}),
            "Pause EVERYTHING (nudges + stats) until the user's next input after a buffer. Optional until is a 24h "
            "HH:MM hard deadline."),
        row("end_away", no_arguments(), "End away mode and resume monitoring right now."),
        row("notes_list", closed(json{{"limit", num()}}),
            "The user's notes, newest first: id, title, created/updated timestamps, and a short first line preview. "
            "Bodies are NOT included; call notes_get with an id for the full text. Optional limit. Read only."),
        row("notes_get", closed(json{{"id", str()}}, {"id"}),
            "Read one note in full (its markdown body) by id. Get ids from notes_list or notes_search. Read only."),
        row("notes_search", closed(json{{"query", str()}, {"limit", num()}}, {"query"}),
            "Find notes whose title or body contains the query (case insensitive substring match). Returns the "
            "notes_list shape plus the matching line from each hit. Read only."),
        row("brain_dump_list", closed(json{{"status", str()}, {"limit", num()}}),
            "The user's Brain Dump captures (their quick inbox for loose thoughts), newest first, with ids and "
            "timestamps. Defaults to open items; status can be open, done, archived, or all. Optional limit. Read "
            "only."),
        row("brain_dump_add", closed(json{{"text", str()}, {"category", str()}}, {"text"}),
            "Capture a new Brain Dump item, exactly as if the user had typed it in the app. Category is optional and "
            "must be one of task, reminder, idea, note, question (defaults to note). Returns the new item's id."),
        row("declare_activity",
            closed(json{{"source", str()},
                        {"kind", str()},
                        {"started", num()},
                        {"ended", num()},
                        {"entries", json{{"type", "array"}, {"items", entry}}},
                        {"current", current}},
                   {"source"}),
            kDeclareActivityDescription),
        row("next_nudge",
            closed(json{{"source", str()}, {"shown", strings}, {"dismissed", strings}, {"state", state}}, {"source"}),
            kNextNudgeDescription),
        row("block_rules", no_arguments(), kBlockRulesDescription),
        row("get_planning_brief", no_arguments(), kPlanningBriefDescription),
        row("get_days", closed(json{{"start", str()}, {"end", str()}}, {"start"}), kGetDaysDescription),
        row("propose_plan",
            closed(json{{"changes", json{{"type", "array"}, {"items", change}}}, {"note", str()}}, {"changes"}),
            std::string(kProposePlanLead) + planning::principles_text() +
                " Put your reasons in note, in a sentence or two the person will read."),
        row("get_proposal", closed(json{{"id", str()}}, {"id"}), kGetProposalDescription),
        row("apply_action", closed(json{{"action", json{{"type", "object"}}}}, {"action"}), kApplyActionDescription),
    };
}

}  // namespace

const std::vector<ToolInfo>& tool_table() {
    static const std::vector<ToolInfo> table = build_table();
    return table;
}

}  // namespace orvane::agent
