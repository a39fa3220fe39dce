#include "agent/agent_access.h"

#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/settings.h"

namespace orvane::agent {

int configured_port(const ConfigManager& config) {
    const int port = settings::mcp_port.get(config);
    return port > 0 ? port : MCP_DEFAULT_PORT;
}

AgentAccess::AgentAccess(AgentAccessParts parts) : parts_(std::move(parts)) {
    if (!parts_.config) throw std::invalid_argument("agent access needs the configuration");
}

AgentAccess::~AgentAccess() { stop_server(); }

std::shared_ptr<LocalClientRegistry> AgentAccess::registry() {
    return get_registry(*parts_.config, /*migrate=*/!parts_.selftest);
}

std::shared_ptr<PairingDesk> AgentAccess::desk() {
    if (!desk_) desk_ = std::make_shared<PairingDesk>(*parts_.config, registry());
    return desk_;
}

bool AgentAccess::running() const { return server_ && server_->port().has_value(); }

void AgentAccess::apply_toggle() {
    ConfigManager& config = *parts_.config;
    const bool wanted = settings::mcp_server_enabled.get(config);
    if (wanted && !server_) {
        // A self-test runs beside a live copy, which may hold the port.
        if (parts_.selftest) {
            if (!selftest_noted_) log::info("MCP server not started: a self-test opens no port");
            selftest_noted_ = true;
            return;
        }
        try {
            auto board = std::make_shared<HopBoard>();
            Providers providers = parts_.providers ? parts_.providers(HopBoard::wrap(board, parts_.hop)) : Providers{};
            auto server = std::make_unique<OrvaneMCP>(std::string(), std::move(providers), registry(), desk());
            server->start(configured_port(config));
            server_ = std::move(server);
            board_ = std::move(board);
        } catch (const std::exception& e) {
            // Our own sentence (the port), never anything a client sent.
            log::warningf("MCP server failed to start: %s", std::string(e.what()));
        }
        try {
            if (parts_.start_pairing_watch) parts_.start_pairing_watch(desk());
        } catch (const std::exception& e) {
            log::warningf("pairing watch failed to start: %s", std::string(e.what()));
        }
        return;
    }
    if (!wanted && server_) {
        stop_server();
        try {
            if (parts_.stop_pairing_watch) parts_.stop_pairing_watch();
        } catch (...) {
            log_caught("pairing watch stop");
        }
    }
}

void AgentAccess::stop_server() {
    // Requests parked in a hop answer first; otherwise closing the listener
    // would wait for each of them to time out.
    if (board_) board_->close();
    board_.reset();
    std::unique_ptr<OrvaneMCP> server = std::move(server_);
    if (!server) return;
    try {
        server->stop();
    } catch (...) {
        log_caught("MCP server stop");
    }
}

void AgentAccess::stop() { stop_server(); }

std::string AgentAccess::token(bool create) {
    try {
        std::shared_ptr<LocalClientRegistry> reg = registry();
        if (!reg) throw std::runtime_error("no client registry");
        std::string token = reg->agent_token(create);
        if (!token.empty()) return token;
        // No agent client yet (and none asked for) is not a failure.
        const std::optional<LocalClient> client = reg->agent_client();
        if (!client) return {};
        const TokenRead read = reg->read_token(client->id);
        log::warningf("agent access token unavailable: %s",
                      std::string(read.state == TokenState::Unknown ? "the credential store could not be read"
                                                                    : "this machine holds no token for it"));
        return {};
    } catch (const std::exception& e) {
        log::warningf("agent access token unavailable: %s", std::string(e.what()));
        return {};
    }
}

ConnectInfo AgentAccess::connect_info(bool create) {
    ConnectInfo info;
    info.port = configured_port(*parts_.config);
    info.token = token(create);
    info.running = running();
    try {
        std::shared_ptr<LocalClientRegistry> reg = registry();
        const std::optional<LocalClient> client = reg ? reg->agent_client() : std::nullopt;
        if (client) {
            const TokenRead read = reg->read_token(client->id);
            if (token_write_waiting(client->id) || read.waiting) info.token_place = SecretPlace::Waiting;
            else if (reg->token_for_this_run_only(client->id)) info.token_place = SecretPlace::MemoryOnly;
            else if (read.state == TokenState::Found) info.token_place = SecretPlace::Keyring;
            else if (read.state == TokenState::Unknown && keyring_answer() != KeyringState::Absent)
                info.token_place = SecretPlace::Unreadable;
        }
    } catch (const std::exception& e) {
        log::warningf("agent access token place unknown: %s", std::string(e.what()));
    }
    return info;
}

}  // namespace orvane::agent
