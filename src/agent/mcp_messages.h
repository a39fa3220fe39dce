// The JSON-RPC 2.0 layer of agent access: one message from a client the
// transport has already resolved, one response back (or nothing for a
// notification).  Only the tool surface of the Model Context Protocol is
// spoken: initialize, ping, tools/list and tools/call.  Nothing here knows
// about HTTP, so an in-process caller may hand messages straight in.
//
// Tools answer with a text and an isError flag; JSON-RPC errors are kept for
// protocol faults (a malformed message, an unknown method or tool, a tool
// the client was not given).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "agent/local_client.h"
#include "agent/tools.h"
#include "core/json.h"

namespace orvane::agent {

// The protocol versions this server speaks; the first is offered when the
// client asks for another or none.
inline constexpr std::array<std::string_view, 3> PROTOCOL_VERSIONS{"2025-06-18", "2025-03-26", "2024-11-05"};
inline constexpr const char* MCP_SERVER_NAME = "orvane";
inline constexpr const char* APP_SOURCE_PREFIX = "app-";

inline constexpr int RPC_PARSE_ERROR = -32700;
inline constexpr int RPC_INVALID_REQUEST = -32600;
inline constexpr int RPC_METHOD_NOT_FOUND = -32601;
inline constexpr int RPC_INVALID_PARAMS = -32602;
inline constexpr int SCOPE_DENIED = -32003;

inline constexpr const char* CONTEXT_THREAD_REFUSAL =
    "get_context_thread is not given to a browser connection: it names the apps and windows you were in.";

// The fixed caller of single-token mode and of an in-process caller.
inline constexpr const char* LOCAL_CLIENT_ID = "cl_local";
inline constexpr const char* LOCAL_CLIENT_NAME = "Local token";
LocalClient local_token_client();

// The program's version string, sent as the server's version.
std::string program_version();

// The text of initialize's `instructions`.
std::string server_instructions();

// An empty object with room for `members`: an ordered object copies every
// member it holds each time it grows, so one built member by member grows
// once (a reply carries a 1.7 KB text or a whole tool table).
json object_with_room(std::size_t members);

json rpc_ok(const json& id, json result);
json rpc_err(const json& id, int code, const std::string& message);

// One message for one client.  Nothing for a notification (the transport
// answers 202).  `providers.registry` is asked for the browser-source checks.
std::optional<json> handle_message(const Providers& providers, const json& message, const LocalClient& client);

// tools/call: (request id, params, client) -> the response.
json call_tool_step(const Providers& providers, const json& id, const json& params, const LocalClient& client);

// The two sentences of a scope refusal.
std::string scope_refusal(const LocalClient& client, const std::string& tool);

// Stamps the client's last-seen time through the registry (at most once a
// minute); a failure never fails a call.
void touch_client(const Providers& providers, const LocalClient& client);

}  // namespace orvane::agent
