#include "agent/planning_clients.h"

#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

std::optional<planning::ConnectedApp> connected_app_or_none(const std::optional<LocalClient>& c) {
    if (!c) return std::nullopt;
    return connected_app(*c);
}

class RegistryClients final : public planning::PlanningClients {
public:
    explicit RegistryClients(ConfigManager& config) : config_(config) {}

    std::optional<planning::ConnectedApp> get(std::string_view id) const override {
        const std::string clean = trim(id);
        if (clean.empty()) return std::nullopt;
        return connected_app_or_none(registry().get(clean));
    }
    std::vector<planning::ConnectedApp> list_clients() const override {
        std::vector<planning::ConnectedApp> out;
        for (const LocalClient& c : registry().list_clients()) out.push_back(connected_app(c));
        return out;
    }
    std::pair<planning::ConnectedApp, std::string> register_client(const std::string& name, const std::string& kind,
                                                                   const std::string& origin,
                                                                   const std::vector<std::string>& scopes) override {
        auto [client, token] = registry().register_client(name, kind, origin, scopes);
        return {connected_app(client), std::move(token)};
    }
    std::optional<planning::ConnectedApp> set_planning(std::string_view id, bool on) override {
        return connected_app_or_none(registry().set_planning(trim(id), on));
    }
    std::optional<planning::ConnectedApp> set_plans_without_asking(std::string_view id, bool on) override {
        return connected_app_or_none(registry().set_plans_without_asking(trim(id), on));
    }
    void forget_token(std::string_view id) override {
        const std::string clean = trim(id);
        if (!clean.empty()) agent::forget_token(config_, clean);
    }

private:
    LocalClientRegistry registry() const { return LocalClientRegistry(config_); }
    ConfigManager& config_;
};

}  // namespace

planning::PlanningClient planning_client(const LocalClient& client) {
    planning::PlanningClient out;
    out.id = client.id;
    out.name = client.name;
    out.can_plan = client.can_plan();
    out.plans_without_asking = client.plans_without_asking();
    out.claude_desktop = is_desktop_client(client);
    return out;
}

planning::ConnectedApp connected_app(const LocalClient& client) {
    planning::ConnectedApp app;
    app.client = planning_client(client);
    app.kind = client.clean_kind();
    return app;
}

std::shared_ptr<planning::PlanningClients> planning_clients(ConfigManager& config) {
    return std::make_shared<RegistryClients>(config);
}

}  // namespace orvane::agent
