// The connected apps as the planning side reads and changes them: whether an
// app may plan, whether its plans apply without asking, and the switches the
// Settings card of each app turns.  The local client registry of agent access
// implements it (agent/planning_clients.h); the planning engine, the plan
// review and the Settings cards hold only this.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "planning/planning_access.h"

namespace orvane::planning {

// One connected app with what the Settings card shows of it.
struct ConnectedApp {
    PlanningClient client;
    std::string kind;  // "agent", "extension", ...
};

class PlanningClients {
public:
    virtual ~PlanningClients() = default;
    // The app whose id equals the trimmed id; nothing for an empty or
    // unknown id.  Read afresh, so a switch changed in Settings counts at once.
    virtual std::optional<ConnectedApp> get(std::string_view id) const = 0;
    // Every app, read afresh, oldest first.
    virtual std::vector<ConnectedApp> list_clients() const = 0;
    // A new app with a fresh id and token (the token goes to the caller
    // once); an empty name becomes "Unnamed client".  Throws
    // std::invalid_argument for a pinned origin that is not one exact origin.
    virtual std::pair<ConnectedApp, std::string> register_client(const std::string& name, const std::string& kind,
                                                                 const std::string& origin,
                                                                 const std::vector<std::string>& scopes) = 0;
    // Gives or takes the planning scope; taking it also switches planning
    // without asking off.  Nothing for an unknown id.
    virtual std::optional<ConnectedApp> set_planning(std::string_view id, bool on) = 0;
    // On only for an app that may plan (for any other nothing changes);
    // off removes the stored switch.  Nothing for an unknown id.
    virtual std::optional<ConnectedApp> set_plans_without_asking(std::string_view id, bool on) = 0;
    // Drops the app's token from this machine, so agent access refuses
    // anyone presenting it; the record and its switches stay.
    virtual void forget_token(std::string_view /*id*/) {}
};

}  // namespace orvane::planning
