// The developer buttons of pairing by consent card: a knock on the desk as
// a browser would make it (at once or after a delay, so the real card can
// be photographed over any tab), the whole tokenless handshake driven over
// the loopback socket from the thread "pairing-proof" with the refusals it
// must meet, and what the desk holds with a way to forget the noes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "gui/developer/dev_probes/agent_probes.h"

namespace orvane::agent {
class PairingDesk;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

// The made-up browser every raised card belongs to, and the name it knocks
// under when none is given.
inline constexpr char DEV_PAIR_INSTALL[] = "devpairinstall0001";
inline constexpr char DEV_PAIR_BROWSER[] = "Test Browser";

struct PairingSources {
    // The live desk of the program (null: none, a desk of the probes' own
    // is made over the registry's configuration).
    std::function<std::shared_ptr<agent::PairingDesk>()> desk;
    std::function<std::shared_ptr<agent::LocalClientRegistry>()> registry;
    std::function<int()> port;
    // Holds the Settings pairing watch back while the proof runs.
    std::function<void(bool hold)> hold_cards;
    std::function<void()> refresh_client_settings;
    // The loopback calls (the program's: program_bridge_call and pair_knock).
    BridgeCaller bridge;
    std::function<BridgeReply(const std::string& base, const std::string& path, const json& body,
                              const std::string& install_id, const std::string& browser, const std::string& origin)>
        knock;

    template <class Census>
    void describe(Census& c) const {
        c.required("desk", desk);
        c.required("registry", registry);
        c.required("port", port);
        c.required("hold_cards", hold_cards);
        c.required("refresh_client_settings", refresh_client_settings);
        c.required("bridge", bridge);
        c.required("knock", knock);
    }
};

// One tokenless knock on a pairing path, as the extension makes it.
BridgeReply pair_knock(const std::string& base, const std::string& path, const json& body,
                       const std::string& install_id, const std::string& browser, const std::string& origin);

struct PairingProof {
    QStringList lines;
    int passed = 0;
    int total = 0;
    // The minted client could not be revoked, even on the second try.
    bool cleanup_failed = false;
};

// The handshake, from a worker thread: knocks, the answer on the desk, the
// token on the bridge, and the clean-up of what it minted.
PairingProof prove_pairing(int port, agent::PairingDesk& desk, agent::LocalClientRegistry* registry,
                           const PairingSources& calls);

// The desk's summary as the state readout prints it.
QString pairing_state_details(const json& summary);

class PairingProbes : public QObject {
    Q_OBJECT
public:
    // The raise's two questions and its delay go through `ui`, which
    // outlives the probes.
    PairingProbes(controls::UiPorts& ui, PairingSources sources, DevOutlets outlets, BoxRunner box,
                  QObject* parent = nullptr);
    ~PairingProbes() override;

    void raise_pairing_request();
    void knock(const QString& name, bool quiet);
    void prove_pairing();
    void show_pairing_state();

    bool proof_running() const { return proving_; }
    bool wait_for_workers(int ms = 20000);

private:
    std::shared_ptr<agent::PairingDesk> desk();
    void hold(bool on);
    bool box(const DetailBox& b) const;
    void finish(const PairingProof& proof);

    controls::UiPorts& ui_;
    PairingSources s_;
    DevOutlets out_;
    BoxRunner box_;
    std::shared_ptr<agent::PairingDesk> own_desk_;
    bool proving_ = false;
};

}  // namespace orvane::gui::dev_probes
