// Pointing Claude Desktop at agent access.  Claude Desktop starts each local
// MCP server as a program it talks to over standard input and output, so it
// is given the bridge program with its own client's key and the server's
// port in the environment.  Here: Claude Desktop's one client in the
// registry, the bridge command, the `mcpServers` entry as text to paste and
// as a merge into Claude Desktop's settings file, and the backed-up write of
// that file (only ever after the person saw the text and confirmed).
//
// Nothing here logs a key or the file's contents.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "agent/local_client.h"
#include "core/json.h"

namespace orvane::agent {

class LocalClientRegistry;

inline constexpr const char* CLAUDE_CLIENT_NAME = "Claude Desktop";
inline constexpr const char* CLAUDE_APP_VALUE = "claude_desktop";
inline constexpr const char* CLAUDE_VIA_EXTENSION = "extension";
inline const std::vector<std::string> CLAUDE_GRANT{"*", "planning"};
// The bridge program's file name, without the system's suffix.
inline constexpr const char* BRIDGE_PROGRAM = "OrvaneMCP";
inline constexpr const char* BRIDGE_SWITCH = "--mcp-bridge";
inline constexpr const char* CLAUDE_SERVER_KEY = "orvane";
inline constexpr const char* ENV_TOKEN = "ORVANE_MCP_TOKEN";
inline constexpr const char* ENV_PORT = "ORVANE_MCP_PORT";
inline constexpr const char* CLAUDE_BACKUP_SUFFIX = ".before-orvane";
inline constexpr const char* CLAUDE_TMP_SUFFIX = ".orvane-tmp";

inline constexpr const char* MERGE_NOT_JSON =
    "Claude Desktop's settings file is not plain JSON that can be changed safely, so it was left alone. Use Copy "
    "and paste the lines in yourself.";
inline constexpr const char* MERGE_NOT_OBJECT =
    "Claude Desktop's settings file is not laid out the expected way, so it was left alone. Use Copy and paste the "
    "lines in yourself.";
inline constexpr const char* MERGE_SERVERS_NOT_OBJECT =
    "Claude Desktop's list of servers is not laid out the expected way, so it was left alone. Use Copy and paste "
    "the lines in yourself.";

// The credential store could not be read, so whether Claude Desktop's key is
// still there is unknown: nothing is revoked and the caller is told.
class KeyStoreUnreadable : public std::runtime_error {
public:
    KeyStoreUnreadable()
        : std::runtime_error("Orvane could not read its key store (it may be locked), so Claude Desktop's key "
                             "was left as it is. Unlock the key store and try again.") {}
};

// Whether the client carries Claude Desktop's marker.
bool is_desktop_client(const LocalClient& client);
// Claude Desktop's client: the first, by creation, marked for Claude Desktop.
std::optional<LocalClient> desktop_client(const LocalClientRegistry& registry);

struct DesktopConnection {
    LocalClient client;
    std::string key;
    bool is_new = false;
};

// Set up by hand: the existing client put back to full access plus planning
// and switched on with its key kept, or a new client.  A client whose key is
// confirmed gone is revoked first; a key store that cannot be read throws
// KeyStoreUnreadable.  Registry failures propagate.
DesktopConnection connect(LocalClientRegistry& registry);

// Allow on the Claude app's consent card: a fresh key always (the old one
// stops working), full access plus planning, switched on, marked as
// connected through the extension.
std::pair<LocalClient, std::string> pair(LocalClientRegistry& registry);

// Overrides of what the program knows about itself, for tests.
struct BridgeOverrides {
    std::optional<bool> installed;  // an installed build (else a development run)
    std::string program;            // the main program's absolute path
    std::string dev_root;           // the development build's folder
};

struct BridgeCommand {
    std::string command;
    std::vector<std::string> args;
};

// The bridge program beside the main program (a development run: in the
// build folder) when that file exists, else the main program with
// "--mcp-bridge".
BridgeCommand bridge_command(const BridgeOverrides& overrides = {});

// {command, args (only when there are any), env {token, port as text}}.
json config_entry(const std::string& token, int port, const BridgeOverrides& overrides = {});
// {"mcpServers": {"orvane": entry}} with two-space indentation, non-ASCII escaped.
std::string config_snippet(const std::string& token, int port, const BridgeOverrides& overrides = {});

// Claude Desktop's settings file, read through `env` (the process's own
// environment when not given).
using EnvMap = std::map<std::string, std::string>;
std::string config_path(const std::optional<EnvMap>& env = std::nullopt);

struct MergeResult {
    std::string text;    // the new file, or empty
    std::string reason;  // why the file was left alone, or empty
};
MergeResult merged_config(const std::string& existing, const std::string& token, int port,
                          const BridgeOverrides& overrides = {});

// Writes the settings file: the folder made, the file as it stood first
// kept as the backup unless an earlier backup already holds it, the new text
// put in place through a temporary file in one replace.  Both files are
// readable by the owner alone.  The backup's path, or empty when there was
// neither a file nor a backup.  Throws on any file failure.
std::string write_config(const std::string& path, const std::string& text);

}  // namespace orvane::agent
