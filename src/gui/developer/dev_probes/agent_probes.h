// The developer buttons of agent access and the browser bridge: a narrow
// throwaway client with the command lines that prove its gate, the list of
// clients with their clean-up, connecting the browser extension the Settings
// way, the five checks of the bridge with the extension's own token and
// origin, fake browsing time through the real declare_activity tool, and
// what the browser has reported.  Every call to the loopback server runs on
// a named worker thread (the server answers some tools on the GUI thread);
// the boxes open back on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "gui/developer/dev_probes/bridge_call.h"
#include "gui/developer/dev_probes/detail_box.h"
#include "gui/developer/dev_probes/dev_outlets.h"

namespace orvane::agent {
class LocalClientRegistry;
struct LocalClient;
class DeclaredActivityStore;
}  // namespace orvane::agent

namespace orvane::gui::dev_probes {

// The bridge call, replaceable in tests.
using BridgeCaller =
    std::function<BridgeReply(const std::string& url, const std::string& token, const std::string& origin,
                              const std::string& tool, const std::string& method, const json& arguments)>;
// The program's: dev_bridge_call with its own time limit.
BridgeReply program_bridge_call(const std::string& url, const std::string& token, const std::string& origin,
                                const std::string& tool, const std::string& method, const json& arguments);

struct AgentSources {
    // The local client registry (null or a throw: none to be had).
    std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry;
    // The port agent access listens on.
    std::function<int()> port;
    // The declared activity store the program attached, or null.
    std::function<agent::DeclaredActivityStore*()> declared_activity;
    // Settings' list of local clients and its list of reported sites redrawn.
    std::function<void()> refresh_client_settings;
    std::function<void()> refresh_browsing_report;
    // The Settings page's Connect the browser extension.
    std::function<void()> connect_browser_extension;
    // Every loopback call (the program's: program_bridge_call).
    BridgeCaller bridge;

    template <class Census>
    void describe(Census& c) const {
        c.required("registry", registry);
        c.required("port", port);
        c.required("declared_activity", declared_activity);
        c.required("refresh_client_settings", refresh_client_settings);
        c.required("refresh_browsing_report", refresh_browsing_report);
        c.required("connect_browser_extension", connect_browser_extension);
        c.required("bridge", bridge);
    }
};

// The five checks of the bridge, made in order with `call` (from a worker
// thread).  Each check a "PASS  "/"FAIL  " line and a detail line; a check
// skipped a "SKIP  " line, not counted.  Nothing listening stops after the
// first check.
struct BridgeProof {
    QStringList lines;
    int passed = 0;
    int total = 0;
    bool nothing_listening = false;
};
BridgeProof prove_bridge(const std::string& url, const std::string& token, bool full_access, const BridgeCaller& call);

// The throwaway client's details (with the token as given) and the curl
// lines that prove its gate.
QString test_client_details(const std::string& id, const std::string& token, const std::string& origin,
                            const std::string& scopes, const std::string& url);

// The arguments of the fake browsing-time report at `now`.
json fake_activity_arguments(double now);

class AgentProbes : public QObject {
    Q_OBJECT
public:
    AgentProbes(AgentSources sources, DevOutlets outlets, BoxRunner box, QObject* parent = nullptr);

    void register_test_client();
    void list_local_clients();
    void connect_browser_extension();
    void prove_extension_bridge();
    void declare_fake_activity();
    void show_declared_activity();

    // Tests: turns the event loop until every worker's answer has come back.
    bool wait_for_workers(int ms = 15000);

private:
    std::shared_ptr<agent::LocalClientRegistry> registry(QString* error = nullptr) const;
    BridgeCaller caller() const;
    std::string url() const;
    bool box(const DetailBox& b) const;
    // The extension's client and its key, or nothing once a box under `title`
    // has said why there is none.
    std::optional<std::pair<agent::LocalClient, std::string>> extension_key(const QString& title) const;
    void refresh_clients() const;
    void refresh_browsing() const;
    template <class T>
    void off_main_counted(const char* name, std::function<T()> job, std::function<T(const QString&)> on_throw,
                          std::function<void(const T&)> back);

    AgentSources s_;
    DevOutlets out_;
    BoxRunner box_;
    int running_ = 0;
};

}  // namespace orvane::gui::dev_probes
