// Agent access inside the running program: the one pairing desk of the
// process, the registry getter, the agent token, and the toggle that starts
// or stops the server to match `mcp_server_enabled`.  The toggle is the one
// way the server starts: start-up runs it once, Settings, Connect Claude,
// connecting a browser and the local wipe run it again after they changed
// the setting.  The toggle, the getters and the token run on the GUI thread.
//
// Switching off never waits on a request parked in a GUI hop: every ticket
// of the server's hops is cut first (a call not yet begun is dropped, its
// request answers that it was waiting for on-screen input), then the
// listener closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "agent/gui_hop.h"
#include "core/secret_place.h"
#include "agent/tools.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

class OrvaneMCP;
class PairingDesk;
class LocalClientRegistry;

// The port agent access listens on: `mcp_port`, 8377 when missing or 0.
int configured_port(const ConfigManager& config);

// What Settings shows and copies: the port, the agent token (empty when it
// cannot be had) and whether the server is up.
struct ConnectInfo {
    int port = 0;
    std::string token;
    bool running = false;
    // Where the agent's token is now (Nowhere: there is no agent client yet).
    SecretPlace token_place = SecretPlace::Nowhere;
};

struct AgentAccessParts {
    ConfigManager* config = nullptr;
    // A self-test runs beside a live copy: it opens no port and never
    // migrates the old agent token.
    bool selftest = false;
    // The providers of one server over the hop its calls must take (a new
    // set for every server, so stopping one cuts only its own hops).
    std::function<Providers(RunOnGui hop)> providers;
    // The GUI hop (the main window's run-on-main); none: called in place.
    RunOnGui hop;
    // The Settings pairing watch, started with the desk whenever the
    // toggle starts the server (also when the start failed) and stopped
    // when it stops a running one.
    std::function<void(std::shared_ptr<PairingDesk> desk)> start_pairing_watch;
    std::function<void()> stop_pairing_watch;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("providers", providers);
        c.required("hop", hop);
        c.required("start_pairing_watch", start_pairing_watch);
        c.required("stop_pairing_watch", stop_pairing_watch);
    }
};

class AgentAccess {
public:
    explicit AgentAccess(AgentAccessParts parts);
    ~AgentAccess();
    AgentAccess(const AgentAccess&) = delete;
    AgentAccess& operator=(const AgentAccess&) = delete;

    // Starts or stops the server to match the setting; a second call with
    // the setting unchanged does nothing.  A port that cannot be bound is
    // logged ("MCP server failed to start: ...") and leaves the setting on,
    // so the next toggle or launch tries again.
    void apply_toggle();
    ConnectInfo connect_info(bool create = false);
    // The registry of the configuration, migrating the old agent token
    // (except in a self-test).  Throws when it cannot be had.
    std::shared_ptr<LocalClientRegistry> registry();
    // The one desk, made on first use.
    std::shared_ptr<PairingDesk> desk();
    // The agent-access client's token.  With create, a revoked client is
    // registered again (or a token confirmed gone is made anew).  A token
    // that cannot be read is logged ("agent access token unavailable: ...")
    // and answered with empty text.
    std::string token(bool create = false);

    bool running() const;
    // The running server, or null (tests).
    OrvaneMCP* server() const { return server_.get(); }
    bool desk_made() const { return desk_ != nullptr; }
    // At quit: stops a running server (its hops cut first); the setting
    // and the pairing watch are left alone.
    void stop();

private:
    void stop_server();

    AgentAccessParts parts_;
    std::unique_ptr<OrvaneMCP> server_;
    std::shared_ptr<HopBoard> board_;
    std::shared_ptr<PairingDesk> desk_;
    bool selftest_noted_ = false;
};

}  // namespace orvane::agent
