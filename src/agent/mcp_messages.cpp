#include "agent/mcp_messages.h"

#include <algorithm>
#include <exception>

#include "agent/client_registry.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "orvane_version.h"

namespace orvane::agent {

namespace {

// What the protocol counts as "nothing given": absent, null, or an empty
// value of any kind.  Such params read as an empty object.
bool empty_value(const json& v) {
    if (v.is_null()) return true;
    if (v.is_object() || v.is_array()) return v.empty();
    if (v.is_string()) return v.get_ref<const std::string&>().empty();
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.get<long long>() == 0;
    if (v.is_number_float()) return v.get<double>() == 0.0;
    return false;
}

// The member as an object: empty when not given, nothing when given as
// something that is not an object.
std::optional<json> object_member(const json& holder, const char* key) {
    if (!holder.is_object()) return json::object();
    auto it = holder.find(key);
    if (it == holder.end() || empty_value(*it)) return json::object();
    if (!it->is_object()) return std::nullopt;
    return *it;
}

std::string method_text(const json& m) {
    if (m.is_string()) return m.get<std::string>();
    return m.dump();
}

json initialize_result(const json& params) {
    std::string chosen(PROTOCOL_VERSIONS.front());
    auto it = params.find("protocolVersion");
    if (it != params.end() && it->is_string()) {
        const std::string asked = it->get<std::string>();
        if (std::find(PROTOCOL_VERSIONS.begin(), PROTOCOL_VERSIONS.end(), asked) != PROTOCOL_VERSIONS.end())
            chosen = asked;
    }
    json out = json::object();
    out["protocolVersion"] = chosen;
    out["capabilities"] = json{{"tools", json::object()}};
    out["serverInfo"] = json{{"name", MCP_SERVER_NAME}, {"version", program_version()}};
    out["instructions"] = server_instructions();
    return out;
}

json tools_list(const LocalClient& client) {
    json tools = json::array();
    for (const ToolInfo& t : tool_table()) {
        if (!client.allows_tool(t.name)) continue;
        json row = object_with_room(3);
        row["name"] = t.name;
        row["description"] = t.description;
        row["inputSchema"] = t.input_schema;
        tools.push_back(std::move(row));
    }
    json out = object_with_room(1);
    out["tools"] = std::move(tools);
    return out;
}

bool is_tool(const std::string& name) {
    const auto& table = tool_table();
    return std::any_of(table.begin(), table.end(), [&](const ToolInfo& t) { return t.name == name; });
}

json tool_result(ToolResult r) {
    json text = object_with_room(2);
    text["type"] = "text";
    text["text"] = std::move(r.text);
    json content = json::array();
    content.push_back(std::move(text));
    json out = object_with_room(2);
    out["content"] = std::move(content);
    out["isError"] = r.is_error;
    return out;
}

}  // namespace

LocalClient local_token_client() {
    return LocalClient::make(LOCAL_CLIENT_ID, LOCAL_CLIENT_NAME, std::string(KIND_AGENT), {},
                             {std::string(SCOPE_ALL)});
}

std::string program_version() { return ORVANE_VERSION; }

std::string server_instructions() {
    return "Orvane is the user's AI app for keeping them to what they set out to do today. "
           "Use get_status/get_context_thread to see where their day stands before acting. Actions apply on their "
           "machine immediately; some settings changes pop an in-app confirmation the user must click. To plan their "
           "days (when this connection has the planning tools): read get_planning_brief first, then get_days, then "
           "send one propose_plan; a plan waits for their Confirm in Orvane unless they chose otherwise.";
}

json object_with_room(std::size_t members) {
    json out = json::object();
    out.get_ref<json::object_t&>().reserve(members);
    return out;
}

json rpc_ok(const json& id, json result) {
    json out = object_with_room(3);
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["result"] = std::move(result);
    return out;
}

json rpc_err(const json& id, int code, const std::string& message) {
    json out = object_with_room(3);
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["error"] = json{{"code", code}, {"message", message}};
    return out;
}

std::string scope_refusal(const LocalClient& client, const std::string& tool) {
    if (tool == CONTEXT_THREAD_TOOL && client.clean_kind() == KIND_EXTENSION) return CONTEXT_THREAD_REFUSAL;
    const std::string needed = scope_for_tool(tool);
    const bool browser_only =
        std::find(BROWSER_ONLY_SCOPES.begin(), BROWSER_ONLY_SCOPES.end(), needed) != BROWSER_ONLY_SCOPES.end();
    if (browser_only && client.clean_kind() != KIND_EXTENSION)
        return tool +
               " is the Orvane browser extension's own call. Only a connected browser can make it, so no other app "
               "can report browsing time or collect a browser's nudges.";
    return tool + " needs the '" + needed + "' scope. This client has " + describe_scopes(client.scopes) +
           ". The user can widen it in Orvane under Settings, Agent access.";
}

json call_tool_step(const Providers& p, const json& id, const json& params, const LocalClient& client) {
    std::string name;
    if (auto it = params.find("name"); it != params.end() && it->is_string()) name = it->get<std::string>();
    const std::optional<json> args = object_member(params, "arguments");
    if (!args) return rpc_err(id, RPC_INVALID_PARAMS, "Invalid params");
    if (!is_tool(name)) return rpc_err(id, RPC_INVALID_PARAMS, "Unknown tool: " + name);
    if (!client.allows_tool(name)) {
        log::infof("MCP scope refusal: client %s, tool %s, needs %s", client.id, name, scope_for_tool(name));
        return rpc_err(id, SCOPE_DENIED, scope_refusal(client, name));
    }
    ToolResult result;
    try {
        result = call_tool(p, name, *args, client);
    } catch (const std::exception& e) {
        // The message may quote what the person wrote: it goes to the
        // client only, the log gets the failure's kind.
        log::warningf("MCP tool %s failed: %s", name, caught_kind());
        result = {std::string("Tool failed: ") + e.what(), true};
    } catch (...) {
        log::warningf("MCP tool %s failed: %s", name, caught_kind());
        result = {"Tool failed: an unexpected error", true};
    }
    return rpc_ok(id, tool_result(std::move(result)));
}

std::optional<json> handle_message(const Providers& p, const json& message, const LocalClient& client) {
    if (!message.is_object()) return rpc_err(nullptr, RPC_INVALID_REQUEST, "Invalid request");
    auto version = message.find("jsonrpc");
    if (version == message.end() || !version->is_string() || version->get<std::string>() != "2.0")
        return rpc_err(nullptr, RPC_INVALID_REQUEST, "Invalid request");
    auto id_it = message.find("id");
    if (id_it == message.end() || id_it->is_null()) return std::nullopt;
    const json& id = *id_it;
    const auto m = message.find("method");
    const std::string method = m == message.end() ? std::string() : method_text(*m);
    const bool named = m != message.end() && m->is_string();
    if (named && method == "initialize") {
        const std::optional<json> params = object_member(message, "params");
        if (!params) return rpc_err(id, RPC_INVALID_PARAMS, "Invalid params");
        return rpc_ok(id, initialize_result(*params));
    }
    if (named && method == "ping") return rpc_ok(id, json::object());
    if (named && method == "tools/list") return rpc_ok(id, tools_list(client));
    if (named && method == "tools/call") {
        const std::optional<json> params = object_member(message, "params");
        if (!params) return rpc_err(id, RPC_INVALID_PARAMS, "Invalid params");
        return call_tool_step(p, id, *params, client);
    }
    return rpc_err(id, RPC_METHOD_NOT_FOUND, "Method not found: " + method);
}

void touch_client(const Providers& p, const LocalClient& client) {
    if (!p.registry || client.id.empty()) return;
    // The record as the token check read it says the stamp is not due: the
    // registry would find the same under its lock, so it is not asked.
    if (now() - client.last_seen < TOUCH_INTERVAL_SECONDS) return;
    try {
        if (auto reg = p.registry()) reg->touch(client.id);
    } catch (const std::exception&) {
        log_caught("MCP last-seen stamp");
    }
}

}  // namespace orvane::agent
