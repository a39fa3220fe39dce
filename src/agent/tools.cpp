#include "agent/tools.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "agent/browser_clients.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/planning_clients.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/library_seam.h"
#include "planning/planning_access.h"

namespace orvane::agent {

namespace {

constexpr int kLimitCap = 200;
constexpr std::size_t kPreviewChars = 100;
constexpr std::size_t kMatchWindow = 140;
constexpr std::size_t kMatchLead = kMatchWindow / 3;  // 46
constexpr std::size_t kListTextChars = 500;
constexpr std::size_t kCaptureChars = 2000;
constexpr const char* kEllipsis = "…";

ToolResult ok(std::string text) { return {std::move(text), false}; }
ToolResult error(std::string text) { return {std::move(text), true}; }

// Answers are written by the streaming writer: the text of dump() at a
// fraction of its cost, which is most of a read tool's own time.
std::string pretty(const json& v) { return write_json(v, 2, false); }
std::string pretty_ascii(const json& v) { return write_json(v, 2, true); }
std::string pretty_one(const json& v) { return write_json(v, 1, false); }

const json& arg(const json& args, const char* key) {
    static const json none;
    if (!args.is_object()) return none;
    auto it = args.find(key);
    return it == args.end() ? none : *it;
}

// ------------------------------------------------------------ the GUI hop

// Runs fn on the GUI thread (or here, without a hop) and answers its result;
// its failure is raised again here with its own type.  `fn` owns what it
// uses: a call that began may finish after this thread stopped waiting.
template <class T>
T on_gui(const Providers& p, std::function<T()> fn) {
    struct Box {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    auto box = std::make_shared<Box>();
    const std::function<void()> call = [box, fn = std::move(fn)] {
        try {
            box->value.emplace(fn());
        } catch (...) {
            box->failure = std::current_exception();
        }
    };
    if (p.run_on_gui) p.run_on_gui(call, STORE_WAIT_SECONDS, std::make_shared<HopTicket>());
    else call();
    if (box->failure) std::rethrow_exception(box->failure);
    if (!box->value) throw std::runtime_error("the call did not run");
    return std::move(*box->value);
}

// ------------------------------------------------------------ arguments

// A number argument: nothing when missing (or null); throws when present
// and not a number.
std::optional<double> number_arg(const json& args, const char* key) {
    const json& v = arg(args, key);
    if (v.is_null()) return std::nullopt;
    const std::optional<double> n = json_number_or_text(v);
    if (!n || !std::isfinite(*n)) throw std::invalid_argument(std::string(key) + " has to be a number");
    return n;
}

int limit_arg(const json& args, int def) {
    const std::optional<double> n = json_number_or_text(arg(args, "limit"));
    if (!n || !std::isfinite(*n)) return def;
    const long long whole = to_whole<long long>(std::trunc(*n));
    return static_cast<int>(std::clamp<long long>(whole, 1, kLimitCap));
}

// ------------------------------------------------------------ text helpers

std::u32string lower32(std::string_view text) {
    std::u32string out;
    for (char32_t ch : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4())
        out.push_back(QChar::toLower(ch));
    return out;
}

std::u32string to32(std::string_view text) {
    std::u32string out;
    for (char32_t ch : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) out.push_back(ch);
    return out;
}

std::string from32(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string note_preview(const std::string& body) {
    for (const std::string& raw : lines_of(body)) {
        std::string line = trim(raw);
        if (line.empty()) continue;
        std::size_t hashes = 0;
        while (hashes < line.size() && line[hashes] == '#') ++hashes;
        line = trim(std::string_view(line).substr(hashes));
        if (line.empty()) continue;
        if (char_count(line) > kPreviewChars) return cut_chars(line, kPreviewChars) + kEllipsis;
        return line;
    }
    return {};
}

// The first line (title, then body lines, each trimmed) holding the needle,
// cut to a window around the hit when it is long.
std::string match_line(const LibraryNote& note, const std::u32string& needle) {
    std::vector<std::string> candidates{trim(note.title)};
    for (const std::string& line : lines_of(note.body_md)) candidates.push_back(trim(line));
    for (const std::string& line : candidates) {
        const std::u32string lower = lower32(line);
        const std::size_t hit = lower.find(needle);
        if (hit == std::u32string::npos) continue;
        const std::u32string full = to32(line);
        if (full.size() <= kMatchWindow) return line;
        const std::size_t start = hit > kMatchLead ? hit - kMatchLead : 0;
        std::string out = start > 0 ? kEllipsis : "";
        out += from32(full.substr(start, kMatchWindow));
        out += kEllipsis;
        return out;
    }
    return {};
}

double edit_key(const LibraryNote& n) {
    if (n.updated_at) return n.updated_at;
    if (n.created_at) return n.created_at;
    return 0;
}

void newest_first(std::vector<LibraryNote>& notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const LibraryNote& a, const LibraryNote& b) { return edit_key(a) > edit_key(b); });
}

json note_row(const LibraryNote& n, bool with_preview = true) {
    json row = json{{"id", n.id},
                    {"title", note_display_title(n.title, n.body_md)},
                    {"created", local_timestamp(n.created_at)},
                    {"updated", local_timestamp(n.updated_at)},
                    {"pinned", n.pinned}};
    if (with_preview) row["preview"] = note_preview(n.body_md);
    return row;
}

// ------------------------------------------------------------ stores

std::string store_missing(const char* label) { return std::string(label) + " isn't available in this Orvane session."; }

// An encrypted store file whose key is not here loads empty; an agent must
// not take that for an empty library.  The decrypted text is dropped at once.
bool locked(const std::string& path) {
    try {
        if (path.empty()) return false;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::string head(MAGIC.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        if (in.gcount() != static_cast<std::streamsize>(MAGIC.size()) || head != MAGIC) return false;
        return is_blank(read_text(path));
    } catch (const std::exception&) {
        log_caught("agent tools: locked check");
        return false;
    }
}

template <class Store>
struct Reached {
    Store* store = nullptr;
    std::optional<ToolResult> refusal;
};

template <class Store>
Reached<Store> reach(const std::function<Store*()>& provider, const char* label) {
    Reached<Store> r;
    r.store = provider ? provider() : nullptr;
    if (!r.store) {
        r.refusal = error(store_missing(label));
        return r;
    }
    if (locked(r.store->path())) {
        r.store = nullptr;
        r.refusal = error(LOCKED_MSG);
    }
    return r;
}

// ------------------------------------------------------------ the action step

ToolResult action_step(const Providers& p, json change) {
    bool applied = false;
    std::string detail;
    if (p.apply_changes) std::tie(applied, detail) = p.apply_changes(json::array({std::move(change)}));
    if (detail.empty()) detail = applied ? "Applied." : "Couldn't apply.";
    return {detail, !applied};
}

// ------------------------------------------------------------ browser notes

std::shared_ptr<LocalClientRegistry> registry_of(const Providers& p) {
    if (!p.registry) return nullptr;
    return p.registry();
}

void note_browser(const Providers& p, const LocalClient& client, const json& state, bool reported, bool collected) {
    if (client.clean_kind() != KIND_EXTENSION) return;
    try {
        auto reg = registry_of(p);
        if (!reg) return;
        reg->note_browser(client.id, {}, state, reported, collected);
    } catch (const std::exception&) {
        // Diagnostics never take a working call down.
        log::warningf("could not record what a browser is doing: %s", caught_kind());
    }
}

json extension_note(const Providers& p, const LocalClient& client) {
    std::string running = client.extension_version();
    try {
        if (auto reg = registry_of(p))
            if (auto stored = reg->get(client.id)) running = stored->extension_version();
    } catch (const std::exception&) {
        log_caught("agent tools: reading the extension version");
    }
    return json{{"expected", EXTENSION_VERSION}, {"running", running}, {"state", version_state(running)}};
}

bool holds_ids(const json& v) {
    if (v.is_string()) return !trim(v.get<std::string>()).empty();
    return v.is_array() && !v.empty();
}

// ------------------------------------------------------------ the day and actions

ToolResult get_status(const Providers& p) {
    json record = p.get_status ? p.get_status() : json::object();
    return ok(pretty_ascii(record));
}

ToolResult get_context_thread(const Providers& p) {
    std::vector<std::string> lines;
    if (p.get_thread) lines = p.get_thread();
    if (lines.empty()) return ok(NO_RECENT_ACTIVITY);
    std::string out;
    for (const std::string& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return ok(out);
}

ToolResult add_task(const Providers& p, const json& args) {
    return action_step(p, json{{"action", "add_task"}, {"title", cut_chars(text_arg(args, "title"), 200)}});
}

ToolResult set_reminder(const Providers& p, const json& args) {
    json change = json{{"action", "set_reminder"}, {"content", cut_chars(text_arg(args, "content"), 300)}};
    if (const std::optional<double> minutes = number_arg(args, "in_minutes")) change["in_minutes"] = number_json(*minutes);
    if (const std::string at = text_arg(args, "at"); !at.empty()) change["at"] = at;
    return action_step(p, std::move(change));
}

ToolResult start_cowork(const Providers& p, const json& args) {
    const std::optional<double> minutes = number_arg(args, "minutes");
    return action_step(p, json{{"action", "start_cowork"},
                               {"intent", cut_chars(text_arg(args, "intent"), 160)},
                               {"minutes", minutes && *minutes != 0 ? number_json(*minutes) : json(50)}});
}

ToolResult start_away(const Providers& p, const json& args) {
    json change = json{{"action", "start_away"}};
    if (const std::optional<double> minutes = number_arg(args, "minutes")) change["minutes"] = number_json(*minutes);
    if (const std::string until = text_arg(args, "until"); !until.empty()) change["until"] = until;
    return action_step(p, std::move(change));
}

ToolResult apply_action(const Providers& p, const json& args) {
    const json& action = arg(args, "action");
    if (!action.is_object() || !action.contains("action") || !truthy(action["action"]))
        return error("apply_action needs {'action': {'action': ...}}");
    return action_step(p, action);
}

// ------------------------------------------------------------ notes

ToolResult notes_list(const Providers& p, const json& args) {
    auto r = reach(p.notes_store, "Notes");
    if (r.refusal) return *r.refusal;
    const int limit = limit_arg(args, 50);
    NotesLibrary* store = r.store;
    std::vector<LibraryNote> notes = on_gui<std::vector<LibraryNote>>(p, [store] { return store->all(); });
    newest_first(notes);
    json rows = json::array();
    for (std::size_t i = 0; i < notes.size() && i < static_cast<std::size_t>(limit); ++i) rows.push_back(note_row(notes[i]));
    log::infof("MCP notes_list: %d of %d note(s)", static_cast<long long>(rows.size()), static_cast<long long>(notes.size()));
    const long long returned = static_cast<long long>(rows.size());
    return ok(pretty(json{{"total", static_cast<long long>(notes.size())}, {"returned", returned}, {"notes", std::move(rows)}}));
}

ToolResult notes_get(const Providers& p, const json& args) {
    auto r = reach(p.notes_store, "Notes");
    if (r.refusal) return *r.refusal;
    const std::string sent = text_arg(args, "id");
    const std::string id = trim(sent);
    if (id.empty()) return error("notes_get needs an id. Call notes_list first.");
    NotesLibrary* store = r.store;
    const std::optional<LibraryNote> note =
        on_gui<std::optional<LibraryNote>>(p, [store, id] { return store->get(id); });
    if (!note || note->deleted)
        return error("No note with id " + sent +
                     ". Ids come from notes_list or notes_search; a deleted note won't resolve.");
    log::infof("MCP notes_get: note %s", note->id);
    json out = note_row(*note, false);
    json tags = json::array();
    for (const std::string& t : note->tags) tags.push_back(t);
    out["tags"] = std::move(tags);
    out["body_md"] = note->body_md;
    return ok(pretty(out));
}

ToolResult notes_search(const Providers& p, const json& args) {
    auto r = reach(p.notes_store, "Notes");
    if (r.refusal) return *r.refusal;
    const std::string query = trim(text_arg(args, "query"));
    if (query.empty()) return error("notes_search needs a query.");
    const std::u32string needle = lower32(query);
    const int limit = limit_arg(args, 20);
    NotesLibrary* store = r.store;
    std::vector<LibraryNote> notes = on_gui<std::vector<LibraryNote>>(p, [store] { return store->all(); });
    std::vector<LibraryNote> hits;
    for (LibraryNote& n : notes)
        if (lower32(n.title + "\n" + n.body_md).find(needle) != std::u32string::npos) hits.push_back(std::move(n));
    newest_first(hits);
    json rows = json::array();
    for (std::size_t i = 0; i < hits.size() && i < static_cast<std::size_t>(limit); ++i) {
        json row = note_row(hits[i]);
        row["match"] = match_line(hits[i], needle);
        rows.push_back(std::move(row));
    }
    log::infof("MCP notes_search: %d hit(s)", static_cast<long long>(hits.size()));
    const long long returned = static_cast<long long>(rows.size());
    return ok(pretty(json{{"total", static_cast<long long>(hits.size())}, {"returned", returned}, {"notes", std::move(rows)}}));
}

// ------------------------------------------------------------ brain dump

ToolResult brain_dump_list(const Providers& p, const json& args) {
    auto r = reach(p.brain_dump_store, "Brain Dump");
    if (r.refusal) return *r.refusal;
    const json& raw = arg(args, "status");
    std::string status = to_lower_ascii(trim(raw.is_null() ? std::string("open") : text_arg(args, "status")));
    std::optional<std::string> wanted;
    if (status == "all" || status == "any" || status == "*") status = "all";
    else if (status == "open" || status == "done" || status == "archived") wanted = status;
    else return error("status must be open, done, archived, or all.");
    const int limit = limit_arg(args, 50);
    BrainDumpLibrary* store = r.store;
    std::vector<LibraryCapture> items =
        on_gui<std::vector<LibraryCapture>>(p, [store, wanted] { return store->all(wanted); });
    std::stable_sort(items.begin(), items.end(),
                     [](const LibraryCapture& a, const LibraryCapture& b) { return a.created_at > b.created_at; });
    json rows = json::array();
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(limit); ++i) {
        const LibraryCapture& c = items[i];
        rows.push_back(json{{"id", c.id},
                            {"text", cut_chars(c.content, kListTextChars)},
                            {"category", c.category},
                            {"status", c.status},
                            {"pinned", c.pinned},
                            {"created", local_timestamp(c.created_at)},
                            {"updated", local_timestamp(c.updated_at)}});
    }
    log::infof("MCP brain_dump_list: %d of %d item(s), status=%s", static_cast<long long>(rows.size()),
               static_cast<long long>(items.size()), status);
    const long long returned = static_cast<long long>(rows.size());
    return ok(pretty(json{{"status", status},
                          {"total", static_cast<long long>(items.size())},
                          {"returned", returned},
                          {"items", std::move(rows)}}));
}

ToolResult brain_dump_add(const Providers& p, const json& args) {
    auto r = reach(p.brain_dump_store, "Brain Dump");
    if (r.refusal) return *r.refusal;
    const std::string text = trim(text_arg(args, "text"));
    if (text.empty()) return error("brain_dump_add needs some text to capture.");
    const json& raw = arg(args, "category");
    std::string category = to_lower_ascii(trim(raw.is_null() ? std::string("note") : text_arg(args, "category")));
    if (std::find_if(std::begin(CAPTURE_CATEGORIES), std::end(CAPTURE_CATEGORIES),
                     [&](const char* c) { return category == c; }) == std::end(CAPTURE_CATEGORIES))
        category = "note";
    BrainDumpLibrary* store = r.store;
    const std::string content = cut_chars(text, kCaptureChars);
    const LibraryCapture item =
        on_gui<LibraryCapture>(p, [store, content, category] { return store->add(content, category); });
    log::infof("MCP brain_dump_add: new item %s (%s)", item.id, item.category);
    return ok(pretty(json{{"id", item.id},
                          {"category", item.category},
                          {"status", item.status},
                          {"created", local_timestamp(item.created_at)}}));
}

// ------------------------------------------------------------ the browser

ToolResult declare_activity(const Providers& p, const json& args, const LocalClient& client) {
    auto r = reach(p.declared_activity_store, "Declared activity");
    if (r.refusal) return *r.refusal;
    const std::string source = source_for(p, client, args);
    if (source.empty()) {
        if (!trim(text_arg(args, "source")).empty()) return error(SOURCE_TAKEN);
        return error("declare_activity needs a source: a short name for whatever is reporting, like chrome.");
    }
    const json& entries_arg = arg(args, "entries");
    if (!entries_arg.is_null() && !entries_arg.is_array()) return error("entries has to be a list of {label, seconds}.");
    double started = 0, ended = 0;
    for (auto [key, slot] : {std::pair{"started", &started}, std::pair{"ended", &ended}}) {
        const json& v = arg(args, key);
        if (v.is_null()) continue;
        const std::optional<double> n = json_number_or_text(v);
        if (!n || !std::isfinite(*n)) return error("started and ended are epoch seconds, as numbers.");
        *slot = *n;
    }
    DeclaredActivityStore* store = r.store;
    const json entries = entries_arg.is_array() ? entries_arg : json::array();
    const std::string kind = text_arg(args, "kind");
    const json current = arg(args, "current");
    json summary = on_gui<json>(p, [store, source, entries, kind, started, ended, current] {
        return store->record(source, entries, kind, started, ended, current);
    });
    note_browser(p, client, json(), true, false);
    if (!truthy(summary.value("ok", json(false)))) {
        const json& reason = summary.contains("reason") ? summary["reason"] : json();
        return error(reason.is_string() && !reason.get<std::string>().empty() ? reason.get<std::string>()
                                                                              : "That report went nowhere.");
    }
    if (get_num(summary, "refused") > 0)
        summary["note"] =
            "Refused entries carried more than the name of a thing (a scheme, a path, a query or a fragment), or had "
            "no seconds. Reduce to the bare name before sending.";
    return ok(pretty(summary));
}

ToolResult next_nudge(const Providers& p, const json& args, const LocalClient& client) {
    auto r = reach(p.browser_nudge_store, "Browser nudges");
    if (r.refusal) return *r.refusal;
    const std::string source = source_for(p, client, args);
    if (source.empty()) {
        if (!trim(text_arg(args, "source")).empty()) return error(SOURCE_TAKEN);
        return error("next_nudge needs a source: a short name for whoever is asking, like chrome.");
    }
    const json& shown = arg(args, "shown");
    const json& dismissed = arg(args, "dismissed");
    for (auto [key, v] : {std::pair{"shown", &shown}, std::pair{"dismissed", &dismissed}})
        if (!v->is_null() && !v->is_array() && !v->is_string())
            return error(std::string(key) + " has to be a list of nudge ids.");
    // Only a browser may take over a nudge queued for another browser that
    // never came for it; an application sees only its own queue.
    const bool adopt = client.clean_kind() == KIND_EXTENSION;
    note_browser(p, client, arg(args, "state"), false, true);
    BrowserNudgeStore* store = r.store;
    json answer;
    if (!holds_ids(shown) && !holds_ids(dismissed) && !store->has_work(source, 0, adopt)) {
        // Nothing to say and nothing to acknowledge: answered here, without
        // a hop to the GUI thread.
        const std::string holding = store->hold_reason();
        answer = json{{"nudge", nullptr},
                      {"holding", holding},
                      {"waiting", false},
                      {"poll_after", poll_after(holding, false)},
                      {"acknowledged", json{{"shown", 0}, {"dismissed", 0}, {"unknown", 0}}}};
    } else {
        const json s = shown, d = dismissed;
        answer = on_gui<json>(p, [store, source, s, d, adopt] { return store->exchange(source, s, d, 0, adopt); });
    }
    answer["extension"] = extension_note(p, client);
    return ok(pretty(answer));
}

ToolResult block_rules(const Providers& p) {
    json parts = json::array();
    if (p.block_rules) {
        try {
            parts = p.block_rules();
        } catch (const std::exception&) {
            log::warningf("block_rules failed: %s", caught_kind());
            return error("Orvane could not read its block rules.");
        }
    }
    if (!parts.is_array()) parts = json::array();
    return ok(write_json(json{{"parts", std::move(parts)}, {"refresh_after", BLOCK_RULES_REFRESH_AFTER}}, -1, false));
}

// ------------------------------------------------------------ planning

planning::PlanningAccess* planner(const Providers& p) {
    if (!p.planning) return nullptr;
    try {
        return p.planning();
    } catch (const std::exception&) {
        log::warningf("planning service unavailable: %s", caught_kind());
        return nullptr;
    }
}

std::size_t list_size(const json& obj, const char* key) {
    if (!obj.is_object()) return 0;
    auto it = obj.find(key);
    return it != obj.end() && it->is_array() ? it->size() : 0;
}

ToolResult get_planning_brief(const Providers& p) {
    planning::PlanningAccess* service = planner(p);
    if (!service) return error(NO_PLANNING);
    json brief;
    try {
        brief = on_gui<json>(p, [service] { return service->planning_brief(); });
    } catch (const planning::PlanningError& e) {
        return error(e.what());
    }
    log::infof("MCP get_planning_brief: %d goal(s), %d missing", static_cast<long long>(list_size(brief, "goals")),
               static_cast<long long>(list_size(brief, "missing")));
    return ok(pretty_one(brief));
}

ToolResult get_days(const Providers& p, const json& args) {
    planning::PlanningAccess* service = planner(p);
    if (!service) return error(NO_PLANNING);
    const std::string start = text_arg(args, "start");
    const std::optional<std::string> end =
        arg(args, "end").is_null() ? std::nullopt : std::optional<std::string>(text_arg(args, "end"));
    json days;
    try {
        days = on_gui<json>(p, [service, start, end] { return service->read_days(start, end); });
    } catch (const planning::PlanningError& e) {
        // A sentence for the caller: answered as it is, never logged.
        return error(e.what());
    }
    log::infof("MCP get_days: %d day(s)", static_cast<long long>(days.is_array() ? days.size() : 0));
    return ok(pretty_one(json{{"days", std::move(days)}}));
}

ToolResult propose_plan(const Providers& p, const json& args, const LocalClient& client) {
    planning::PlanningAccess* service = planner(p);
    if (!service) return error(NO_PLANNING);
    const planning::PlanningClient who = planning_client(client);
    const json changes = arg(args, "changes");
    const std::string note = text_arg(args, "note");
    json answer = on_gui<json>(p, [service, who, changes, note] { return service->propose(who, changes, note); });
    const std::string status = get_str(answer, "status");
    log::infof("MCP propose_plan from %s: %s", client.id, status);
    return {pretty_one(answer), status == "refused" || status == "failed"};
}

ToolResult get_proposal(const Providers& p, const json& args, const LocalClient& client) {
    planning::PlanningAccess* service = planner(p);
    if (!service) return error(NO_PLANNING);
    const std::string id = trim(text_arg(args, "id"));
    // Only the plan's own client hears about it: another app's plan reads
    // as not found.
    const planning::PlanningClient who = planning_client(client);
    std::optional<json> found;
    if (!id.empty())
        found = on_gui<std::optional<json>>(p, [service, who, id] { return service->describe(who, id); });
    if (!found) return error("No plan with that id. A plan is kept for two days, and ids come from propose_plan.");
    return ok(pretty_one(*found));
}

}  // namespace

// ------------------------------------------------------------ public

std::string text_arg(const json& args, const char* key) {
    const json& v = arg(args, key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number_float()) return to_text(v.get<double>());
    return {};
}

std::string local_timestamp(double epoch) {
    if (!std::isfinite(epoch) || std::abs(epoch) > 1e13) return {};
    const QDateTime t = local_from_epoch(std::floor(epoch));
    if (!t.isValid()) return {};
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

std::string source_for(const Providers& p, const LocalClient& client, const json& args) {
    if (std::string assigned = client.activity_source(); !assigned.empty()) return assigned;
    if (client.clean_kind() == KIND_EXTENSION) {
        const std::string named = trim(text_arg(args, "source"));
        if (named.empty()) return {};
        try {
            auto reg = registry_of(p);
            // Without a registry nobody can say the source is free.
            if (!reg || reg->source_taken(named, client.id)) return {};
        } catch (const std::exception&) {
            log_caught("agent tools: checking a named source");
            return {};
        }
        return named;
    }
    const std::string id = trim(client.id);
    return id.empty() ? std::string() : "app-" + id;
}

ToolResult call_tool(const Providers& p, const std::string& name, const json& args, const LocalClient& client) {
    if (name == "get_status") return get_status(p);
    if (name == "get_context_thread") return get_context_thread(p);
    if (name == "add_task") return add_task(p, args);
    if (name == "set_reminder") return set_reminder(p, args);
    if (name == "start_cowork") return start_cowork(p, args);
    if (name == "start_away") return start_away(p, args);
    if (name == "end_away") return action_step(p, json{{"action", "end_away"}});
    if (name == "notes_list") return notes_list(p, args);
    if (name == "notes_get") return notes_get(p, args);
    if (name == "notes_search") return notes_search(p, args);
    if (name == "brain_dump_list") return brain_dump_list(p, args);
    if (name == "brain_dump_add") return brain_dump_add(p, args);
    if (name == "declare_activity") return declare_activity(p, args, client);
    if (name == "next_nudge") return next_nudge(p, args, client);
    if (name == "block_rules") return block_rules(p);
    if (name == "get_planning_brief") return get_planning_brief(p);
    if (name == "get_days") return get_days(p, args);
    if (name == "propose_plan") return propose_plan(p, args, client);
    if (name == "get_proposal") return get_proposal(p, args, client);
    if (name == "apply_action") return apply_action(p, args);
    return error("Unhandled tool " + name);
}

}  // namespace orvane::agent
