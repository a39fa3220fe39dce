// The JSON-RPC layer, called in process: its edge cases and its error table
// (codes, texts, echoed or null ids), which tools each kind of client sees,
// and how refusals and failing tools are answered.
#include <gtest/gtest.h>

#include "agent/gui_hop.h"
#include "agent/mcp_messages.h"
#include "agent/scopes.h"
#include "agent/tools.h"
#include "fakes/library_fakes.h"
#include "registry_fixture.h"
#include "orvane_version.h"

namespace orvane::test {
namespace {

using agent::LocalClient;

struct Messages : RegistryRig {
    agent::Providers p;
    int status_calls = 0;
    LocalClient full = LocalClient::make("cl_full0001", "Agent", "agent", {}, {"*"});
    LocalClient claude = LocalClient::make("cl_claude01", "Claude Desktop", "agent", {}, {"*", "planning"});
    LocalClient browser =
        LocalClient::make("cl_browse01", "Orvane for Chrome", "extension", {}, agent::EXTENSION_SCOPES);
    LocalClient nobody = LocalClient::make("cl_none0001", "Nothing", "agent", {}, {});

    Messages() {
        p.get_status = [this] {
            ++status_calls;
            return json{{"app_version", ORVANE_VERSION}};
        };
        p.registry = [this] { return std::shared_ptr<agent::LocalClientRegistry>(reg.get(), [](auto*) {}); };
    }

    std::optional<json> send(const json& msg, const LocalClient* who = nullptr) {
        return agent::handle_message(p, msg, who ? *who : full);
    }
    static json req(const json& id, const std::string& method, const json& params = nullptr) {
        json m{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
        if (!params.is_null()) m["params"] = params;
        return m;
    }
    static json call(const json& id, const std::string& tool, const json& args = json::object()) {
        return req(id, "tools/call", json{{"name", tool}, {"arguments", args}});
    }
    std::vector<std::string> listed(const LocalClient& who) {
        std::vector<std::string> names;
        const json r = *send(req(1, "tools/list"), &who);
        for (const json& t : r["result"]["tools"]) {
            EXPECT_EQ(t.size(), 3u);
            EXPECT_TRUE(t.contains("description") && t.contains("inputSchema"));
            names.push_back(t["name"]);
        }
        return names;
    }
};

TEST_F(Messages, ErrorTableCodesTextsAndIds) {
    struct Case {
        const char* what;
        json message;
        const LocalClient* who;
        json id;
        int code;
        std::string text;
    };
    const std::vector<Case> cases{
        {"not an object", json::array({1, 2}), nullptr, nullptr, -32600, "Invalid request"},
        {"a number", json(7), nullptr, nullptr, -32600, "Invalid request"},
        {"jsonrpc 1.0", json{{"jsonrpc", "1.0"}, {"id", 4}, {"method", "ping"}}, nullptr, nullptr, -32600,
         "Invalid request"},
        {"jsonrpc missing, no id", json{{"method", "ping"}}, nullptr, nullptr, -32600, "Invalid request"},
        {"jsonrpc as a number", json{{"jsonrpc", 2.0}, {"id", 4}, {"method", "ping"}}, nullptr, nullptr, -32600,
         "Invalid request"},
        {"unknown method", req("a", "resources/list"), nullptr, "a", -32601, "Method not found: resources/list"},
        {"a notification's method with an id", req(9, "notifications/initialized"), nullptr, 9, -32601,
         "Method not found: notifications/initialized"},
        {"unknown tool, no scopes", call(5, "make_coffee"), &nobody, 5, -32602, "Unknown tool: make_coffee"},
        {"unknown tool, full access", call(json{{"k", 1}}, "make_coffee"), nullptr, json{{"k", 1}}, -32602,
         "Unknown tool: make_coffee"},
        {"tool name missing", req(6, "tools/call", json{{"arguments", json::object()}}), nullptr, 6, -32602,
         "Unknown tool: "},
        {"params a list", req(7, "tools/call", json::array({1})), nullptr, 7, -32602, "Invalid params"},
        {"params a text", req(8, "initialize", "2025-03-26"), nullptr, 8, -32602, "Invalid params"},
        {"params true", req(10, "tools/call", true), nullptr, 10, -32602, "Invalid params"},
        {"arguments a list", req(11, "tools/call", json{{"name", "get_status"}, {"arguments", json::array({1})}}),
         nullptr, 11, -32602, "Invalid params"},
        {"browser-only tool for an agent", call(12, "next_nudge"), nullptr, 12, -32003,
         "next_nudge is the Orvane browser extension's own call. Only a connected browser can make it, so no other "
         "app can report browsing time or collect a browser's nudges."},
        {"planning for full access", call(13, "propose_plan"), nullptr, 13, -32003,
         "propose_plan needs the 'planning' scope. This client has everything Orvane can do, apart from planning "
         "your days. The user can widen it in Orvane under Settings, Agent access."},
        {"no scopes at all", call(14, "get_status"), &nobody, 14, -32003,
         "get_status needs the 'read' scope. This client has nothing yet. The user can widen it in Orvane under "
         "Settings, Agent access."},
        {"context thread for a browser", call(15, "get_context_thread"), &browser, 15, -32003,
         agent::CONTEXT_THREAD_REFUSAL},
        {"notes for a browser", call(16, "notes_list"), &browser, 16, -32003,
         std::string("notes_list needs the 'library.read' scope. This client has ") +
             agent::describe_scopes(agent::EXTENSION_SCOPES) +
             ". The user can widen it in Orvane under Settings, Agent access."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<json> r = send(c.message, c.who);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ((*r)["jsonrpc"], "2.0");
        EXPECT_EQ((*r)["id"], c.id);
        EXPECT_FALSE(r->contains("result"));
        EXPECT_EQ((*r)["error"]["code"], c.code);
        EXPECT_EQ((*r)["error"]["message"], c.text);
    }
    EXPECT_EQ(status_calls, 0);
    EXPECT_EQ(logs.infos("MCP scope refusal: client cl_full0001, tool next_nudge, needs nudges"), 1);
}

TEST_F(Messages, NotificationsAreNeverAnsweredAndRunNothing) {
    for (const json& m : {json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}},
                          json{{"jsonrpc", "2.0"}, {"method", "initialize"}, {"params", json::object()}},
                          json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"method", "tools/call"},
                               {"params", json{{"name", "get_status"}}}},
                          json{{"jsonrpc", "2.0"}, {"method", "no/such/thing"}}}) {
        SCOPED_TRACE(m.dump());
        EXPECT_FALSE(send(m).has_value());
    }
    EXPECT_EQ(status_calls, 0);
}

TEST_F(Messages, InitializeOffersAKnownVersionAndOnlyTools) {
    struct Case {
        json params;
        std::string version;
    };
    for (const Case& c : std::vector<Case>{{json{{"protocolVersion", "2025-03-26"}}, "2025-03-26"},
                                           {json{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
                                           {json{{"protocolVersion", "1999-01-01"}}, "2025-06-18"},
                                           {json{{"protocolVersion", 20250326}}, "2025-06-18"},
                                           {json::object(), "2025-06-18"},
                                           {nullptr, "2025-06-18"},
                                           {json::array(), "2025-06-18"},
                                           {"", "2025-06-18"}}) {
        SCOPED_TRACE(c.params.dump());
        json m = req(3, "initialize");
        if (!c.params.is_null()) m["params"] = c.params;
        const json r = *send(m);
        EXPECT_EQ(r["id"], 3);
        const json& res = r["result"];
        std::vector<std::string> keys;
        for (auto it = res.begin(); it != res.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"protocolVersion", "capabilities", "serverInfo", "instructions"}));
        EXPECT_EQ(res["protocolVersion"], c.version);
        EXPECT_EQ(res["capabilities"], json({{"tools", json::object()}}));
        EXPECT_EQ(res["serverInfo"], json({{"name", "orvane"}, {"version", ORVANE_VERSION}}));
    }
    const std::string text = agent::server_instructions();
    const std::string fixed =
        "Use get_status/get_context_thread to see where their day stands before acting. Actions apply on their "
        "machine immediately; some settings changes pop an in-app confirmation the user must click. To plan their "
        "days (when this connection has the planning tools): read get_planning_brief first, then get_days, then "
        "send one propose_plan; a plan waits for their Confirm in Orvane unless they chose otherwise.";
    ASSERT_GT(text.size(), fixed.size());
    EXPECT_EQ(text.substr(text.size() - fixed.size()), fixed);
    EXPECT_EQ(text.find("Orvane"), 0u);
    EXPECT_EQ(*send(req("p", "ping", 5)), json({{"jsonrpc", "2.0"}, {"id", "p"}, {"result", json::object()}}));
}

TEST_F(Messages, EachClientListsWhatItMayCallInTableOrder) {
    const std::vector<std::string> agent_tools = listed(full);
    EXPECT_EQ(agent_tools.size(), 14u);
    const std::vector<std::string> claude_tools = listed(claude);
    EXPECT_EQ(claude_tools.size(), 18u);
    EXPECT_EQ(listed(browser),
              (std::vector<std::string>{"get_status", "declare_activity", "next_nudge", "block_rules"}));
    EXPECT_TRUE(listed(nobody).empty());
    // Table order, and the agent sees neither browser-only nor planning tools.
    std::vector<std::string> table;
    for (const auto& t : agent::tool_table()) table.push_back(t.name);
    for (const auto* names : {&agent_tools, &claude_tools}) {
        auto pos = table.begin();
        for (const std::string& n : *names) {
            pos = std::find(pos, table.end(), n);
            ASSERT_NE(pos, table.end()) << n << " out of order";
        }
    }
    for (const char* hidden : {"declare_activity", "next_nudge", "get_days", "propose_plan"})
        EXPECT_EQ(std::count(agent_tools.begin(), agent_tools.end(), hidden), 0) << hidden;
    for (const char* planning : {"get_days", "get_planning_brief", "propose_plan", "get_proposal"})
        EXPECT_EQ(std::count(claude_tools.begin(), claude_tools.end(), planning), 1) << planning;
}

TEST_F(Messages, ToolResultsAndFailures) {
    const json ok = *send(call(21, "get_status"));
    EXPECT_EQ(ok["id"], 21);
    EXPECT_EQ(ok["result"]["isError"], false);
    ASSERT_EQ(ok["result"]["content"].size(), 1u);
    EXPECT_EQ(ok["result"]["content"][0]["type"], "text");
    EXPECT_EQ(json::parse(ok["result"]["content"][0]["text"].get<std::string>())["app_version"], ORVANE_VERSION);
    // An empty arguments value of any kind reads as no arguments.
    for (const json& empty : {json(nullptr), json::array(), json(""), json(0)})
        EXPECT_EQ((*send(req(22, "tools/call", json{{"name", "get_status"}, {"arguments", empty}})))["result"]["isError"],
                  false);

    // A tool that throws answers isError with the failure's message; the log
    // gets its kind only.
    p.get_status = []() -> json { throw std::runtime_error("the quokka note"); };
    const json failed = *send(call(23, "get_status"));
    EXPECT_EQ(failed["result"]["isError"], true);
    EXPECT_EQ(failed["result"]["content"][0]["text"], "Tool failed: the quokka note");
    EXPECT_EQ(logs.warnings("MCP tool get_status failed: std::runtime_error"), 1);
    EXPECT_FALSE(logs.mentions("quokka"));

    // A GUI wait that ran out.
    FakeBrainDump dump;
    p.brain_dump_store = [&dump] { return static_cast<BrainDumpLibrary*>(&dump); };
    p.run_on_gui = [](const std::function<void()>&, double, const std::shared_ptr<agent::HopTicket>&) {
        throw agent::GuiWaitTimeout(false);
    };
    const json timed_out = *send(call(24, "brain_dump_add", json{{"text", "buy oat milk"}}));
    EXPECT_EQ(timed_out["result"]["isError"], true);
    EXPECT_EQ(timed_out["result"]["content"][0]["text"], "Tool failed: waiting for on-screen input in Orvane");
}

TEST_F(Messages, TouchStampsTheClientAndNeverFails) {
    auto [client, token] = add("Stamped", "agent", {"read"});
    agent::touch_client(p, client);
    EXPECT_EQ(reg->get(client.id)->last_seen, clock.now());
    p.registry = []() -> std::shared_ptr<agent::LocalClientRegistry> { throw std::runtime_error("gone"); };
    agent::touch_client(p, client);  // logged, not raised
    p.registry = nullptr;
    agent::touch_client(p, client);
}

}  // namespace
}  // namespace orvane::test
