#include "agent/claude_desktop.h"

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/scopes.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/store_files.h"
#include "core/text.h"
#include "oslayer/files.h"

namespace orvane::agent {

namespace fs = std::filesystem;

namespace {

bool marked_for_claude(const LocalClient& c) {
    if (!c.extra.is_object()) return false;
    auto it = c.extra.find(EXTRA_FOR_APP);
    return it != c.extra.end() && it->is_string() && it->get<std::string>() == CLAUDE_APP_VALUE;
}

// Full access plus planning, switched on, with no narrowing to go back to.
void grant_full(LocalClient& c) {
    c.scopes = CLAUDE_GRANT;
    c.enabled = true;
    if (c.extra.is_object()) c.extra.erase(EXTRA_PRIOR_SCOPES);
}

LocalClient register_claude(LocalClientRegistry& registry, std::string& key) {
    auto [client, token] = registry.register_client(CLAUDE_CLIENT_NAME, std::string(KIND_AGENT), {}, CLAUDE_GRANT);
    key = token;
    client.extra[EXTRA_FOR_APP] = CLAUDE_APP_VALUE;
    return registry.replace(client).value_or(client);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno, std::generic_category(), "reading Claude Desktop's settings");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::system_error(errno, std::generic_category(), "reading Claude Desktop's settings");
    return bytes;
}

}  // namespace

bool is_desktop_client(const LocalClient& client) { return marked_for_claude(client); }

std::optional<LocalClient> desktop_client(const LocalClientRegistry& registry) {
    for (const LocalClient& c : registry.list_clients())
        if (marked_for_claude(c)) return c;
    return std::nullopt;
}

DesktopConnection connect(LocalClientRegistry& registry) {
    if (std::optional<LocalClient> existing = desktop_client(registry)) {
        const TokenRead read = registry.read_token(existing->id);
        if (read.state == TokenState::Found) {
            LocalClient now = registry.get(existing->id).value_or(*existing);
            if (now.clean_scopes() != CLAUDE_GRANT || !now.enabled || now.extra.contains(EXTRA_PRIOR_SCOPES)) {
                grant_full(now);
                now = registry.replace(now).value_or(now);
            }
            return {now, read.token, false};
        }
        // A locked store says nothing about the key: revoking then would cut
        // off a Claude Desktop that still works.
        if (read.state == TokenState::Unknown) throw KeyStoreUnreadable();
        registry.revoke(existing->id);
    }
    std::string key;
    LocalClient client = register_claude(registry, key);
    log::infof("Claude Desktop client %s set up", client.id);
    return {client, key, true};
}

std::pair<LocalClient, std::string> pair(LocalClientRegistry& registry) {
    std::string key;
    LocalClient client;
    if (std::optional<LocalClient> existing = desktop_client(registry)) {
        key = registry.reissue_token(existing->id);
        if (key.empty()) throw std::runtime_error("Claude Desktop's client is gone");
        client = registry.get(existing->id).value_or(*existing);
    } else {
        client = register_claude(registry, key);
    }
    grant_full(client);
    client.extra[EXTRA_FOR_APP] = CLAUDE_APP_VALUE;
    client.extra[EXTRA_CONNECTED_VIA] = CLAUDE_VIA_EXTENSION;
    client = registry.replace(client).value_or(client);
    log::infof("Claude Desktop client %s paired", client.id);
    return {client, key};
}

BridgeCommand bridge_command(const BridgeOverrides& o) {
    std::string program = o.program;
    if (program.empty()) program = QCoreApplication::applicationFilePath().toStdString();
    const fs::path main_program = fs::absolute(fs::path(program));
    // A development run looks in its build folder the way an installed
    // build looks beside itself.
    fs::path folder = main_program.parent_path();
    if (o.installed.has_value() && !*o.installed && !o.dev_root.empty()) folder = fs::absolute(fs::path(o.dev_root));
    const fs::path bridge = folder / (std::string(BRIDGE_PROGRAM) + std::string(os::executable_suffix()));
    std::error_code ec;
    if (fs::is_regular_file(bridge, ec)) return {bridge.string(), {}};
    return {main_program.string(), {BRIDGE_SWITCH}};
}

json config_entry(const std::string& token, int port, const BridgeOverrides& overrides) {
    const BridgeCommand cmd = bridge_command(overrides);
    json entry = json::object();
    entry["command"] = cmd.command;
    if (!cmd.args.empty()) {
        json args = json::array();
        for (const std::string& a : cmd.args) args.push_back(a);
        entry["args"] = std::move(args);
    }
    json env = json::object();
    env[ENV_TOKEN] = token;
    env[ENV_PORT] = std::to_string(port);
    entry["env"] = std::move(env);
    return entry;
}

std::string config_snippet(const std::string& token, int port, const BridgeOverrides& overrides) {
    json servers = json::object();
    servers[CLAUDE_SERVER_KEY] = config_entry(token, port, overrides);
    json out = json::object();
    out["mcpServers"] = std::move(servers);
    return dump(out, 2, true);
}

std::string config_path(const std::optional<EnvMap>& env) {
    os::EnvLookup lookup = os::process_env;
    if (env) {
        lookup = [map = *env](const char* name) {
            auto it = map.find(name);
            return it == map.end() ? std::string() : it->second;
        };
    }
    return (fs::path(os::user_config_base(lookup)) / "Claude" / "claude_desktop_config.json").string();
}

MergeResult merged_config(const std::string& existing, const std::string& token, int port,
                          const BridgeOverrides& overrides) {
    const std::string text = trim(existing);
    json tree = json::object();
    if (!text.empty()) {
        tree = parse_checked(text);
        if (tree.is_discarded()) return {{}, MERGE_NOT_JSON};
        if (!tree.is_object()) return {{}, MERGE_NOT_OBJECT};
    }
    auto servers = tree.find("mcpServers");
    if (servers != tree.end() && !servers->is_null() && !servers->is_object()) return {{}, MERGE_SERVERS_NOT_OBJECT};
    if (servers == tree.end() || servers->is_null()) tree["mcpServers"] = json::object();
    tree["mcpServers"][CLAUDE_SERVER_KEY] = config_entry(token, port, overrides);
    return {dump(tree, 2, true), {}};
}

std::string write_config(const std::string& path, const std::string& text) {
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::string backup;
    std::error_code ec;
    if (fs::exists(target, ec)) {
        backup = path + CLAUDE_BACKUP_SUFFIX;
        // The backup keeps the file as it was before Orvane first wrote it;
        // a later write must not put Orvane's own version in its place.
        if (!fs::exists(fs::path(backup), ec)) {
            const os::FileWrite w = os::write_new_file(backup, read_all(path), true);
            if (!w.ok())
                throw std::system_error(w.error, std::generic_category(), "keeping Claude Desktop's settings");
        }
    }
    write_file_atomic(path, text, true, CLAUDE_TMP_SUFFIX);
    log::infof("Claude Desktop settings written (%s)", backup.empty() ? "no earlier file" : "earlier file kept");
    return backup;
}

}  // namespace orvane::agent
