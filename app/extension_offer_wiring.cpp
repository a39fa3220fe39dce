#include "extension_offer_wiring.h"

#include <utility>

#include "agent/browser_discovery.h"
#include "agent/pairing_desk.h"
#include "core/config_manager.h"
#include "core/slot_census.h"

namespace orvane::app {

namespace bd = agent::browser_discovery;

void wire_extension_offer(gui::interventions::ShellHooks& shell, ExtensionOfferParts parts) {
    wiring::note("ExtensionOfferParts", parts);
    shell.offer_text = QString::fromUtf8(bd::OFFER_CAPSULE);
    shell.offer_action = QString::fromUtf8(bd::OFFER_ACTION);
    shell.offer_dismiss = QString::fromUtf8(bd::OFFER_DISMISS);
    shell.offer_dismissed_toast = QString::fromUtf8(bd::DISMISSED_TOAST);
    ConfigManager* config = parts.config;
    if (!config || !parts.browsers) return;
    // Asked right before the capsule is drawn: a browser may have connected
    // or asked to pair since the monitor saw the moment.
    shell.may_offer_extension = [config, browsers = parts.browsers, desk = std::move(parts.desk)] {
        return bd::may_offer_now(*config, browsers->get_registry, bd::PairingProbe(desk ? desk() : nullptr));
    };
    shell.mark_extension_offered = [config] { bd::mark_offered(*config); };
    shell.dismiss_extension_offer = [config] { bd::dismiss(*config); };
    shell.open_get_extension = std::move(parts.open_picker);
}

}  // namespace orvane::app
