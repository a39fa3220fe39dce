// The agent tools over in-memory stores and a recording dispatcher.  Every
// text a fake store holds carries the word "zebra", and no log line of these
// tests may hold it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <thread>

#include "agent/browser_clients.h"
#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "agent/scopes.h"
#include "agent/tools.h"
#include "core/prose.h"
#include "core/store_files.h"
#include "fakes/library_fakes.h"
#include "monitor/presence.h"
#include "registry_fixture.h"

namespace orvane::test {
namespace {

using agent::call_tool;
using agent::LocalClient;
using agent::ToolResult;

constexpr const char* kMarker = "zebra";

LibraryNote note(const std::string& id, const std::string& title, const std::string& body, double updated,
                 bool deleted = false) {
    LibraryNote n;
    n.id = id;
    n.title = title;
    n.body_md = body;
    n.created_at = updated - 100;
    n.updated_at = updated;
    n.deleted = deleted;
    n.tags = {"work"};
    return n;
}

struct Tools : RegistryRig {
    ScopedEnv tz{"TZ", std::string("Asia/Kolkata")};
    TempDir dir;
    FakeNotes notes;
    FakeBrainDump dump;
    FakePlanning planning;
    agent::DeclaredActivityStore activity{dir.file("data/declared_activity.json")};
    agent::BrowserNudgeStore nudges{dir.file("data/browser_nudges.json"), config.get()};
    std::vector<json> applied;  // what reached the dispatcher
    std::pair<bool, std::string> apply_answer{true, ""};
    agent::Providers p;
    LocalClient agent_client = LocalClient::make("cl_agent01", "Agent", "agent", {}, {"*"});

    Tools() {
        ::tzset();
        nudge_cooldown::reset();
        p.notes_store = [this] { return static_cast<NotesLibrary*>(&notes); };
        p.brain_dump_store = [this] { return static_cast<BrainDumpLibrary*>(&dump); };
        p.declared_activity_store = [this] { return &activity; };
        p.browser_nudge_store = [this] { return &nudges; };
        p.apply_changes = [this](const json& changes) {
            applied.push_back(changes);
            return apply_answer;
        };
        p.planning = [this] { return static_cast<planning::PlanningAccess*>(&planning); };
        p.registry = [this] { return std::shared_ptr<agent::LocalClientRegistry>(reg.get(), [](auto*) {}); };
    }
    ~Tools() override {
        EXPECT_FALSE(logs.mentions(kMarker)) << "a note, capture, label or nudge text reached the log";
        nudge_cooldown::reset();
    }
    void TearDown() override { ::unsetenv("TZ"); }

    ToolResult call(const std::string& name, const json& args = json::object(), const LocalClient* who = nullptr) {
        return call_tool(p, name, args, who ? *who : agent_client);
    }
    json answer(const std::string& name, const json& args = json::object(), const LocalClient* who = nullptr) {
        const ToolResult r = call(name, args, who);
        EXPECT_FALSE(r.is_error) << r.text;
        return json::parse(r.text);
    }
    // A claimed browser client.
    LocalClient browser(const std::string& install, const std::string& name) {
        auto code = reg->connect_browser();
        remember(code.token);
        return *reg->claim_browser(code.client.id, install, name);
    }
};

// ---------------------------------------------------------------- the table

TEST_F(Tools, TheTableListsTwentyToolsInOrderWithTheirScopes) {
    const std::vector<std::string> order{"get_status",   "get_context_thread", "add_task",        "set_reminder",
                                         "start_cowork", "start_away",         "end_away",        "notes_list",
                                         "notes_get",    "notes_search",       "brain_dump_list", "brain_dump_add",
                                         "declare_activity", "next_nudge",     "block_rules",     "get_planning_brief",
                                         "get_days",     "propose_plan",       "get_proposal",    "apply_action"};
    const auto& table = agent::tool_table();
    ASSERT_EQ(table.size(), order.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(table[i].name, order[i]);
        EXPECT_EQ(table[i].scope, agent::scope_for_tool(order[i]));
        EXPECT_NE(table[i].scope, "*");
        EXPECT_EQ(table[i].input_schema["type"], "object");
        EXPECT_EQ(table[i].input_schema["additionalProperties"], false);
        EXPECT_FALSE(table[i].description.empty());
        // Every tool the table lists has a routine.
        EXPECT_NE(call(table[i].name).text.rfind("Unhandled tool", 0), 0u);
    }
    EXPECT_EQ(table[12].input_schema["required"], json({"source"}));
    EXPECT_EQ(table[12].input_schema["properties"]["entries"]["items"]["required"], json({"label", "seconds"}));
    EXPECT_FALSE(table[17].input_schema["properties"]["changes"]["items"].contains("additionalProperties"));
    EXPECT_EQ(table[19].input_schema["properties"]["action"], json({{"type", "object"}}));
    EXPECT_EQ(table[0].input_schema, json({{"type", "object"}, {"properties", json::object()}, {"additionalProperties", false}}));
    const std::string& plan = table[17].description;
    EXPECT_NE(plan.find("Plan well: Respect what is already fixed"), std::string::npos);
    EXPECT_NE(plan.find("turned that off for you. Put your reasons in note, in a sentence or two the person will read."),
              std::string::npos);
    EXPECT_EQ(call("no_such_tool").text, "Unhandled tool no_such_tool");
}

// ---------------------------------------------------------------- notes

TEST_F(Tools, LimitsAreReadAsWholeNumbersBetweenOneAnd200) {
    for (int i = 0; i < 250; ++i) notes.notes.push_back(note("n" + std::to_string(i), "zebra " + std::to_string(i), "", 1000 + i));
    const struct {
        json limit;
        int returned;
    } cases[] = {{0, 1}, {500, 200}, {"lots", 50}, {2.9, 2}, {nullptr, 50}, {-4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit.dump());
        json args = json::object();
        if (!c.limit.is_null()) args["limit"] = c.limit;
        const json a = answer("notes_list", args);
        EXPECT_EQ(a["returned"], c.returned);
        EXPECT_EQ(a["total"], 250);
        EXPECT_EQ(a["notes"].size(), static_cast<std::size_t>(c.returned));
    }
    EXPECT_EQ(answer("notes_list")["notes"][0]["id"], "n249") << "newest edit first";
}

TEST_F(Tools, AnEmptyLibraryIsAnAnswerNotAnError) {
    EXPECT_EQ(answer("notes_list"), json({{"total", 0}, {"returned", 0}, {"notes", json::array()}}));
}

TEST_F(Tools, NoteRowsTitlesPreviewsAndLocalTimestamps) {
    // 1700000000 is 2023-11-14 22:13:20 UTC, 03:43:20 the next morning in India.
    notes.notes.push_back(note("a", "", "\n  ## zebra heading  \nbody", 1'700'000'000));
    notes.notes.push_back(note("b", "", "", 1'699'999'000));
    notes.notes.push_back(note("c", "zebra", std::string(150, 'z'), 1'699'998'000));
    const json rows = answer("notes_list")["notes"];
    EXPECT_EQ(rows[0], json({{"id", "a"},
                             {"title", "zebra heading"},
                             {"created", "2023-11-15T03:41:40"},
                             {"updated", "2023-11-15T03:43:20"},
                             {"pinned", false},
                             {"preview", "zebra heading"}}));
    EXPECT_EQ(rows[1]["title"], "(untitled note)");
    EXPECT_EQ(rows[1]["preview"], "");
    EXPECT_EQ(rows[2]["preview"], std::string(100, 'z') + "…");
    EXPECT_EQ(agent::local_timestamp(0), "1970-01-01T05:30:00");
    EXPECT_EQ(agent::local_timestamp(std::nan("")), "");
}

TEST_F(Tools, NotesGetAnswersTheWholeNoteWithNonAsciiAsItIs) {
    notes.notes.push_back(note("n1", "Café zebra", "Première ligne\nzweite Zeile ☕", 1'700'000'000));
    notes.notes.push_back(note("gone", "zebra", "", 1'700'000'000, true));
    const ToolResult r = call("notes_get", json{{"id", " n1 "}});
    ASSERT_FALSE(r.is_error);
    EXPECT_EQ(r.text,
              "{\n"
              "  \"id\": \"n1\",\n"
              "  \"title\": \"Café zebra\",\n"
              "  \"created\": \"2023-11-15T03:41:40\",\n"
              "  \"updated\": \"2023-11-15T03:43:20\",\n"
              "  \"pinned\": false,\n"
              "  \"tags\": [\n"
              "    \"work\"\n"
              "  ],\n"
              "  \"body_md\": \"Première ligne\\nzweite Zeile ☕\"\n"
              "}");
    const ToolResult missing = call("notes_get", json{{"id", "gone"}});
    EXPECT_TRUE(missing.is_error);
    EXPECT_EQ(missing.text, "No note with id gone. Ids come from notes_list or notes_search; a deleted note won't resolve.");
    EXPECT_EQ(call("notes_get").text, "notes_get needs an id. Call notes_list first.");
}

TEST_F(Tools, SearchIsCaseInsensitiveAndCutsLongLinesAroundTheHit) {
    notes.notes.push_back(note("a", "Plans zebra", "intro\nthe quarterlyreports are due", 3));
    const std::string near = std::string(30, 'x') + "report" + std::string(264, 'y');
    const std::string far = std::string(100, 'x') + "report" + std::string(194, 'y');
    notes.notes.push_back(note("b", "zebra", near, 2));
    notes.notes.push_back(note("c", "zebra", far, 1));
    const json a = answer("notes_search", json{{"query", "Report"}});
    ASSERT_EQ(a["total"], 3);
    EXPECT_EQ(a["notes"][0]["match"], "the quarterlyreports are due");
    EXPECT_EQ(a["notes"][1]["match"], near.substr(0, 140) + "…");
    EXPECT_EQ(a["notes"][2]["match"], "…" + far.substr(100 - 46, 140) + "…");
    EXPECT_EQ(call("notes_search", json{{"query", "  "}}).text, "notes_search needs a query.");
}

TEST_F(Tools, ALockedNotesFileIsNeverReadAndThePlainOneIs) {
    configure(config.get());
    config->set({"settings", "encrypt_local_data"}, true);
    notes.file = dir.file("data/notes.json");
    notes.notes.push_back(note("n1", "zebra", "zebra", 5));
    write_text_atomic(notes.file, R"({"notes": []})");
    store().remove(kDataKeyService, kDataKeyUser);  // the key is gone
    configure(nullptr);
    for (const char* tool : {"notes_list", "notes_get", "notes_search"}) {
        const ToolResult r = call(tool, json{{"id", "n1"}, {"query", "zebra"}});
        EXPECT_TRUE(r.is_error) << tool;
        EXPECT_EQ(r.text, agent::LOCKED_MSG) << tool;
    }
    EXPECT_EQ(notes.reads, 0) << "a locked store is never read";
    write_bytes(notes.file, R"({"notes": []})");
    EXPECT_EQ(answer("notes_list")["total"], 1);
}

TEST_F(Tools, WithoutAStoreTheToolSaysSo) {
    p.notes_store = nullptr;
    p.brain_dump_store = [] { return static_cast<BrainDumpLibrary*>(nullptr); };
    p.declared_activity_store = nullptr;
    p.browser_nudge_store = nullptr;
    EXPECT_EQ(call("notes_list").text, "Notes isn't available in this Orvane session.");
    EXPECT_EQ(call("brain_dump_add", json{{"text", "x"}}).text, "Brain Dump isn't available in this Orvane session.");
    EXPECT_EQ(call("declare_activity").text, "Declared activity isn't available in this Orvane session.");
    EXPECT_EQ(call("next_nudge").text, "Browser nudges isn't available in this Orvane session.");
}

// ---------------------------------------------------------------- brain dump

TEST_F(Tools, BrainDumpListReadsStatusWords) {
    dump.items = {LibraryCapture{"1", "zebra one", "idea", "open", false, 10, 10},
                  LibraryCapture{"2", "zebra two", "task", "done", true, 20, 20}};
    const json all = answer("brain_dump_list", json{{"status", " ANY "}});
    EXPECT_EQ(all["status"], "all");
    EXPECT_EQ(all["total"], 2);
    EXPECT_EQ(all["items"][0]["id"], "2");
    EXPECT_EQ(answer("brain_dump_list")["total"], 1);
    const ToolResult bad = call("brain_dump_list", json{{"status", "someday"}});
    EXPECT_TRUE(bad.is_error);
    EXPECT_EQ(bad.text, "status must be open, done, archived, or all.");
}

TEST_F(Tools, BrainDumpAddFilesCategoriesAndCutsByCharacters) {
    EXPECT_EQ(answer("brain_dump_add", json{{"text", "zebra idea"}, {"category", "Idea"}})["category"], "idea");
    EXPECT_EQ(answer("brain_dump_add", json{{"text", "zebra x"}, {"category", "chores"}})["category"], "note");
    std::string long_text;
    for (int i = 0; i < 3000; ++i) long_text += "é";
    answer("brain_dump_add", json{{"text", "zebra" + long_text}});
    EXPECT_EQ(char_count(dump.items.back().content), 2000u);
    EXPECT_EQ(call("brain_dump_add", json{{"text", "   "}}).text, "brain_dump_add needs some text to capture.");
    EXPECT_EQ(logs.infos("MCP brain_dump_add: new item bd_1 (idea)"), 1);
}

// ---------------------------------------------------------------- the day and actions

TEST_F(Tools, ActionToolsBuildOneChangeRecordForTheDispatcher) {
    const std::string title(250, 't');
    EXPECT_EQ(call("add_task", json{{"title", title}}).text, "Applied.");
    EXPECT_EQ(applied.back(), json::array({json{{"action", "add_task"}, {"title", std::string(200, 't')}}}));
    call("start_cowork", json{{"intent", "zebra essay"}});
    EXPECT_EQ(applied.back()[0], json({{"action", "start_cowork"}, {"intent", "zebra essay"}, {"minutes", 50}}));
    call("set_reminder", json{{"content", 42}, {"in_minutes", 0}});
    EXPECT_EQ(applied.back()[0], json({{"action", "set_reminder"}, {"content", "42"}, {"in_minutes", 0}}));
    call("set_reminder", json{{"content", "zebra"}, {"at", "2026-01-02T15:30"}});
    EXPECT_EQ(applied.back()[0], json({{"action", "set_reminder"}, {"content", "zebra"}, {"at", "2026-01-02T15:30"}}));
    call("start_away", json{{"until", "17:00"}});
    EXPECT_EQ(applied.back()[0], json({{"action", "start_away"}, {"until", "17:00"}}));
    call("end_away");
    EXPECT_EQ(applied.back()[0], json({{"action", "end_away"}}));
    call("apply_action", json{{"action", {{"action", "log_win"}, {"text", "zebra"}}}});
    EXPECT_EQ(applied.back()[0], json({{"action", "log_win"}, {"text", "zebra"}}));
    EXPECT_THROW(call("set_reminder", json{{"content", "x"}, {"in_minutes", "soon"}}), std::invalid_argument);
}

TEST_F(Tools, AnswersOfTheActionStep) {
    const std::size_t before = applied.size();
    for (const json& bad : {json{{"action", "log_win"}}, json{{"action", json{{"text", "x"}}}}}) {
        const ToolResult r = call("apply_action", bad);
        EXPECT_TRUE(r.is_error);
        EXPECT_EQ(r.text, "apply_action needs {'action': {'action': ...}}");
    }
    EXPECT_EQ(applied.size(), before) << "the dispatcher was never called";
    apply_answer = {false, ""};
    EXPECT_EQ(call("end_away").text, "Couldn't apply.");
    apply_answer = {false, "Orvane couldn't apply that change."};
    const ToolResult r = call("end_away");
    EXPECT_TRUE(r.is_error);
    EXPECT_EQ(r.text, "Orvane couldn't apply that change.");
    p.apply_changes = nullptr;
    const ToolResult none = call("add_task", json{{"title", "x"}});
    EXPECT_TRUE(none.is_error);
    EXPECT_EQ(none.text, "Couldn't apply.");
}

TEST_F(Tools, StatusAndContextThread) {
    p.get_status = [] { return json{{"app_version", "1.0"}, {"mission", {{"goal", "Café ☕"}}}, {"away_mode", false}}; };
    EXPECT_EQ(call("get_status").text,
              "{\n  \"app_version\": \"1.0\",\n  \"mission\": {\n    \"goal\": \"Caf\\u00e9 \\u2615\"\n  },\n"
              "  \"away_mode\": false\n}");
    const ToolResult empty = call("get_context_thread");
    EXPECT_FALSE(empty.is_error);
    EXPECT_EQ(empty.text, "(no recent activity recorded)");
    p.get_thread = [] { return std::vector<std::string>{"[09:00] one", "[09:05] two"}; };
    EXPECT_EQ(call("get_context_thread").text, "[09:00] one\n[09:05] two");
}

// ---------------------------------------------------------------- the GUI hop

TEST_F(Tools, ACaptureWhoseWaitRanOutBeforeItBeganNeverLands) {
    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    gui.wait_override = 0.2;
    gui.hold();
    try {
        call("brain_dump_add", json{{"text", "zebra late"}});
        FAIL() << "the wait should have run out";
    } catch (const agent::GuiWaitTimeout& e) {
        EXPECT_STREQ(e.what(), "waiting for on-screen input in Orvane");
        EXPECT_FALSE(e.started());
    }
    gui.release();
    gui.drain();
    EXPECT_TRUE(dump.items.empty()) << "an abandoned call is dropped, never run later";
}

TEST_F(Tools, ACallAlreadyRunningWhenTheWaitRanOutFinishes) {
    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    gui.wait_override = 0.2;
    std::atomic<bool> let_go{false};
    struct SlowDump : FakeBrainDump {
        std::atomic<bool>* gate = nullptr;
        LibraryCapture add(const std::string& c, const std::string& k) override {
            while (!*gate) std::this_thread::yield();
            return FakeBrainDump::add(c, k);
        }
    } slow;
    slow.gate = &let_go;
    p.brain_dump_store = [&] { return static_cast<BrainDumpLibrary*>(&slow); };
    try {
        call("brain_dump_add", json{{"text", "zebra slow"}});
        FAIL() << "the wait should have run out";
    } catch (const agent::GuiWaitTimeout& e) {
        EXPECT_TRUE(e.started());
    }
    let_go = true;
    gui.drain();
    EXPECT_EQ(slow.items.size(), 1u);
}

TEST_F(Tools, APlanningErrorComesBackThroughTheHopAsItself) {
    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    const ToolResult before = call("get_days", json{{"start", "2026-05-10"}, {"end", "2026-05-01"}});
    EXPECT_TRUE(before.is_error);
    EXPECT_EQ(before.text, "The end date comes before the start date.");
    const ToolResult wide = call("get_days", json{{"start", "2026-05-01"}, {"end", "2026-07-09"}});
    EXPECT_TRUE(wide.is_error);
    EXPECT_EQ(wide.text, "That is 70 days. Orvane reads at most 62 at a time.");
    const json days = answer("get_days", json{{"start", "2026-05-01"}, {"end", "2026-05-03"}});
    EXPECT_EQ(days["days"].size(), 3u);
    EXPECT_EQ(gui.hops.load(), 3);
    EXPECT_EQ(logs.infos("MCP get_days: 3 day(s)"), 1);
}

// ---------------------------------------------------------------- planning

TEST_F(Tools, PlanningAnswers) {
    planning.proposal_answer = json{{"status", "refused"}, {"problems", json::array({"Day 1 is in the past."})}};
    LocalClient planner = LocalClient::make("cl_plan0001", "Planner", "agent", {}, {"read", "planning"});
    planner.extra["plans_without_asking"] = true;
    const ToolResult refused = call("propose_plan", json{{"changes", json::array()}, {"note", "zebra"}}, &planner);
    EXPECT_TRUE(refused.is_error);
    EXPECT_NE(refused.text.find("Day 1 is in the past."), std::string::npos);
    ASSERT_EQ(planning.proposers.size(), 1u);
    EXPECT_TRUE(planning.proposers[0].can_plan);
    EXPECT_TRUE(planning.proposers[0].plans_without_asking);
    planning.proposal_answer = json{{"status", "waiting"}, {"id", "pp_1"}};
    const ToolResult waiting = call("propose_plan", json{{"changes", json::array()}}, &planner);
    EXPECT_FALSE(waiting.is_error);
    EXPECT_EQ(logs.infos("MCP propose_plan from cl_plan0001: waiting"), 1);

    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    const ToolResult empty = call("get_proposal", json{{"id", "  "}});
    EXPECT_EQ(empty.text, "No plan with that id. A plan is kept for two days, and ids come from propose_plan.");
    EXPECT_EQ(gui.hops.load(), 0) << "an empty id needs no hop";
    planning.described = json{{"id", "pp_1"}, {"summary", "Montag ☀"}, {"days", json::array({1})}};
    EXPECT_EQ(call("get_proposal", json{{"id", "pp_1"}}).text,
              "{\n \"id\": \"pp_1\",\n \"summary\": \"Montag ☀\",\n \"days\": [\n  1\n ]\n}");
    // The service is told who asks, so it answers only the plan's own client.
    call("get_proposal", json{{"id", "pp_1"}}, &planner);
    ASSERT_EQ(planning.describers.size(), 2u);
    EXPECT_EQ(planning.describers[0].id, agent_client.id);
    EXPECT_EQ(planning.describers[1].id, "cl_plan0001");
    EXPECT_EQ(answer("get_planning_brief")["missing"].size(), 2u);
    planning.brief_error = "The planning brief isn't available in this Orvane session yet.";
    const ToolResult no_brief = call("get_planning_brief");
    EXPECT_TRUE(no_brief.is_error);
    EXPECT_EQ(no_brief.text, *planning.brief_error) << "a planning error answers its own sentence";
    planning.brief_error.reset();
    EXPECT_EQ(logs.infos("MCP get_planning_brief: 1 goal(s), 2 missing"), 1);

    p.planning = nullptr;
    for (const char* tool : {"get_planning_brief", "get_days", "propose_plan", "get_proposal"}) {
        const ToolResult r = call(tool, json{{"id", "pp_1"}, {"start", "2026-05-01"}});
        EXPECT_TRUE(r.is_error) << tool;
        EXPECT_EQ(r.text, "Planning is not available in this Orvane session.") << tool;
    }
    p.planning = []() -> planning::PlanningAccess* { throw std::runtime_error("zebra engine"); };
    EXPECT_EQ(call("get_planning_brief").text, agent::NO_PLANNING);
    EXPECT_EQ(logs.warnings("planning service unavailable: std::runtime_error"), 1);
}

// ---------------------------------------------------------------- the browser

TEST_F(Tools, ReportsAreFiledUnderTheCallersOwnSource) {
    const LocalClient chrome = browser("install-chrome", "Chrome");
    json a = answer("declare_activity",
                    json{{"source", "firefox"}, {"entries", json::array({json{{"label", "zebra.org"}, {"seconds", 60}}})}},
                    &chrome);
    EXPECT_EQ(a["source"], "chrome");
    EXPECT_GT(reg->get(chrome.id)->last_report(), 0) << "the report stamp is kept";

    LocalClient app = LocalClient::make("cl_app00001", "Doc app", "agent", {}, {"activity"});
    a = answer("declare_activity", json{{"source", "chrome"}, {"entries", json::array()}}, &app);
    EXPECT_EQ(a["source"], "app-cl_app00001");

    // An older extension copy without a source of its own.
    auto [old, token] = add("Old copy", "extension", {"activity", "nudges"});
    ToolResult r = call("declare_activity", json{{"source", "chrome"}}, &old);
    EXPECT_TRUE(r.is_error);
    EXPECT_EQ(r.text, agent::SOURCE_TAKEN);
    r = call("declare_activity", json::object(), &old);
    EXPECT_EQ(r.text, "declare_activity needs a source: a short name for whatever is reporting, like chrome.");
    EXPECT_EQ(answer("declare_activity", json{{"source", "edge"}}, &old)["source"], "edge");
    p.registry = []() -> std::shared_ptr<agent::LocalClientRegistry> { throw std::runtime_error("gone"); };
    EXPECT_EQ(call("declare_activity", json{{"source", "edge"}}, &old).text, agent::SOURCE_TAKEN);
}

TEST_F(Tools, DeclareActivityRefusals) {
    const LocalClient chrome = browser("install-chrome", "Chrome");
    EXPECT_EQ(call("declare_activity", json{{"entries", json::object()}}, &chrome).text,
              "entries has to be a list of {label, seconds}.");
    EXPECT_EQ(call("declare_activity", json{{"started", "yesterday"}}, &chrome).text,
              "started and ended are epoch seconds, as numbers.");
    const ToolResult r = call("declare_activity",
                              json{{"entries", json::array({json{{"label", "zebra.org/path"}, {"seconds", 5}}})}}, &chrome);
    EXPECT_FALSE(r.is_error);
    const json a = json::parse(r.text);
    EXPECT_EQ(a["refused"], 1);
    EXPECT_EQ(a["note"],
              "Refused entries carried more than the name of a thing (a scheme, a path, a query or a fragment), or had "
              "no seconds. Reduce to the bare name before sending.");
}

TEST_F(Tools, AnEmptyPollIsAnsweredWithoutAHop) {
    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    const LocalClient chrome = browser("install-chrome", "Chrome");
    json a = answer("next_nudge", json{{"state", {{"nudges_off", false}}}}, &chrome);
    EXPECT_EQ(a, json({{"nudge", nullptr},
                       {"holding", ""},
                       {"waiting", false},
                       {"poll_after", 60},
                       {"acknowledged", {{"shown", 0}, {"dismissed", 0}, {"unknown", 0}}},
                       {"extension", {{"expected", "0.8.0"}, {"running", ""}, {"state", ""}}}}));
    config->set({"state", "away_active"}, true);
    EXPECT_EQ(answer("next_nudge", json::object(), &chrome)["poll_after"], 300);
    config->set({"state", "away_active"}, false);

    // A hundred empty polls in a minute: no hop, and no registry write after the first.
    const json clients_after_first = config->get({"state", "local_clients"});
    for (int i = 0; i < 100; ++i) {
        clock.advance(0.5);
        answer("next_nudge", json{{"state", {{"nudges_off", false}}}, {"shown", json::array()}}, &chrome);
    }
    EXPECT_EQ(gui.hops.load(), 0);
    EXPECT_EQ(config->get({"state", "local_clients"}), clients_after_first);
}

TEST_F(Tools, APollCollectsAndAcknowledgesThroughTheHop) {
    FakeGuiThread gui;
    p.run_on_gui = gui.hop();
    const LocalClient chrome = browser("install-chrome", "Chrome");
    reg->note_browser(chrome.id, "0.7.1");
    const agent::BrowserNudge n = *nudges.enqueue("zebra sentence", "chrome", "nudge");
    json a = answer("next_nudge", json::object(), &chrome);
    EXPECT_EQ(a["nudge"]["id"], n.id);
    EXPECT_EQ(a["extension"], json({{"expected", "0.8.0"}, {"running", "0.7.1"}, {"state", "behind"}}));
    EXPECT_EQ(gui.hops.load(), 1);
    a = answer("next_nudge", json{{"shown", n.id}}, &chrome);
    EXPECT_EQ(a["acknowledged"]["shown"], 1) << "one text is one id";
    EXPECT_EQ(call("next_nudge", json{{"shown", 5}}, &chrome).text, "shown has to be a list of nudge ids.");
    EXPECT_EQ(call("next_nudge", json{{"dismissed", json::object()}}, &chrome).text,
              "dismissed has to be a list of nudge ids.");
    LocalClient app = LocalClient::make("cl_app00001", "App", "agent", {}, {"nudges"});
    EXPECT_EQ(answer("next_nudge", json::object(), &app)["extension"]["running"], "");
}

TEST_F(Tools, BlockRules) {
    EXPECT_EQ(json::parse(call("block_rules").text), json({{"parts", json::array()}, {"refresh_after", 120}}));
    p.block_rules = [] { return json::array({json{{"host", "youtube.com"}, {"path", "/shorts"}}}); };
    EXPECT_EQ(call("block_rules").text, R"({"parts":[{"host":"youtube.com","path":"/shorts"}],"refresh_after":120})");
    p.block_rules = []() -> json { throw std::runtime_error("zebra rules"); };
    const ToolResult r = call("block_rules");
    EXPECT_TRUE(r.is_error);
    EXPECT_EQ(r.text, "Orvane could not read its block rules.");
    EXPECT_EQ(logs.warnings("block_rules failed: std::runtime_error"), 1);
}

}  // namespace
}  // namespace orvane::test
