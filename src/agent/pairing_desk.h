// The pairing desk: how a browser, or the Claude app, gets its own scoped
// token by the person's consent instead of by copying a secret.  The asker
// knocks on a tokenless door of the agent-access server; the knock lands
// here; Settings shows a consent card; Allow mints a token that the asker's
// next poll collects once.
//
// Any program on this computer can knock, so the desk is sparing: one
// request waits at a time, an unanswered one expires into a cooling-off
// period, a refusal is remembered for the install that asked and grows with
// each repeat, every refusal quiets all askers for ten minutes, and a budget
// caps the cards raised in an hour.  Answers carry states, ids, counts and
// clocks only; the log carries request and client ids, never a token, an
// install id or a name.
//
// One desk per process: the pending request and the hourly budget live in
// its memory.  Every public operation takes the one re-entrant lock for its
// whole run, minting included, so a knock, a poll and the person's answer
// never interleave.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::agent {

class LocalClientRegistry;

inline constexpr double PENDING_TTL = 180;
inline constexpr int POLL_AFTER = 2;
inline constexpr double ANSWER_TTL = 300;
inline constexpr double EXPIRE_BACKOFF = 900;
inline constexpr std::array<double, 3> DENY_BACKOFF{21600, 259200, 2592000};
inline constexpr double GLOBAL_DENY_QUIET = 600;
inline constexpr double RATE_WINDOW = 3600;
inline constexpr int RATE_MAX_ASKS = 5;
inline constexpr int BAD_INSTALL_RETRY = 600;
inline constexpr const char* APP_CLAUDE = "claude";
inline constexpr int PAIR_DEFAULT_PORT = 8377;
// How long the application door stays open after the person asked to
// connect an application.
inline constexpr double APP_DOOR_OPEN = 900;
inline constexpr char APP_DOOR_OPEN_LOG[] = "pairing: the application door is open for 15 minutes";

// An application that may pair: its display name and its grant.
struct PairableApp {
    const char* key;
    const char* name;
    std::vector<std::string> scopes;
};
const std::vector<PairableApp>& pairable_apps();

// One knock.  Carries nothing about the person.
struct PairingRequest {
    std::string id;  // "pr_" + 24 URL-safe characters
    std::string install_id;
    std::string browser;
    std::string app;  // empty for a browser
    double created = 0;
    double expires_at = 0;
    std::string state = "pending";
    double decided_at = 0;
    std::string token;  // while it waits to be collected
    std::string client_id;
    bool delivered = false;

    // The application's name for an application, else the cleaned browser name.
    std::string display_browser() const;
};

class PairingDesk {
public:
    // `registry` mints the tokens; `browser_grant` empty means the extension's grant.
    PairingDesk(ConfigManager& config, std::shared_ptr<LocalClientRegistry> registry,
                std::vector<std::string> browser_grant = {});

    // A knock on /pair (app empty) or /pair/app.  An application's knock is
    // answered "off" unless the application door is open.
    json request(const std::string& install_id, const std::string& browser = {}, const std::string& app = {});
    // The asker's poll on /pair/status.
    json poll(const std::string& request_id, const std::string& install_id);
    // The request waiting on the person, if any (a copy).
    std::optional<PairingRequest> pending();
    // The person's answers, on the GUI thread.  Nothing when the request is
    // gone, no longer pending, or (Allow) no token could be minted.
    std::optional<PairingRequest> allow(const std::string& request_id);
    std::optional<PairingRequest> deny(const std::string& request_id);
    // Opens the application door for 15 minutes: Connect Claude, or the
    // developer section's simulated ask.  Never from the wire.
    void open_app_door();
    // The door opened quietly just ahead of a hand-over that may still fail
    // (the application may knock while it is being started); settle it with
    // the outcome: handed over, it stays open and is logged as open; failed,
    // it shuts again and nothing says it was open.
    void open_app_door_for_hand_over();
    void settle_app_door(bool handed_over);
    // Forgets remembered refusals (of one application, or all) and lifts the
    // global quiet; how many were forgotten.
    int clear_denials(const std::string& app = {});
    // Forgets the refusal remembered for one install only; with
    // `lift_quiet`, also the quiet period after the latest no.  Whether one
    // was forgotten.
    bool clear_denial_of(const std::string& install_id, bool lift_quiet);
    // Counts and clocks for a panel.
    json summary();
    // Every text the consent card shows; port 0 means the default port.
    json card_for(const PairingRequest& request, int port = 0);

private:
    void sweep(double now);
    PairingRequest* find(const std::string& id);
    json waiting(const PairingRequest& r, double now) const;
    json denials() const;
    void write_denials(const json& map);
    // Hard (a refusal) or soft (an expiry); answers the wait.
    double remember_denial(const std::string& install_id, const std::string& app, bool hard, double now);
    // Seconds left on this install's remembered refusal (0 when none).
    double denial_left(const std::string& install_id, double now) const;
    std::vector<std::string> grant_for(const PairingRequest& r) const;
    // (client id, token); throws on failure.
    std::pair<std::string, std::string> mint(const PairingRequest& r);

    ConfigManager& config_;
    std::shared_ptr<LocalClientRegistry> registry_;
    std::vector<std::string> browser_grant_;
    std::recursive_mutex mu_;
    std::vector<PairingRequest> requests_;
    std::vector<double> asks_;
    double last_denial_ = 0;
    double app_door_until_ = 0;
};

}  // namespace orvane::agent
