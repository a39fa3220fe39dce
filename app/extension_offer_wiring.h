// The browser extension's one offer in the assembled program: the
// intervention handler's offer slots filled from the discovery module (the
// capsule's words, the gate with the pairing desk, spending and refusing the
// offer) and "Show me" opening the picker with the monitor's statistics.
#pragma once

#include <functional>
#include <memory>

#include "gui/nudges/interventions/interventions.h"

namespace orvane {
struct BrowserServices;
class ConfigManager;
}
namespace orvane::agent {
class PairingDesk;
}

namespace orvane::app {

struct ExtensionOfferParts {
    ConfigManager* config = nullptr;
    // Whether a browser is connected already (they outlive the offer).
    const BrowserServices* browsers = nullptr;
    // The pairing desk when one was made (null: nobody can be waiting).
    std::function<std::shared_ptr<agent::PairingDesk>()> desk;
    // Opens the picker ("Show me").
    std::function<void()> open_picker;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("browsers", browsers);
        c.required("desk", desk);
        c.required("open_picker", open_picker);
    }
};

void wire_extension_offer(gui::interventions::ShellHooks& shell, ExtensionOfferParts parts);

}  // namespace orvane::app
