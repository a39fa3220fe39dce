// The companion's action language: the change objects it may propose (each
// an `action` and that action's fields) and the rules on using each, as the
// chat's stable system block teaches them.  The change applier is the one
// place these objects are applied; the rule normalisers, the wording, the
// offer feedback and the read-back read them by their action names.
#pragma once

#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

// How the surface that sends the prompt applies a reply's changes.  Only
// one instruction on confirming is ever sent, so what the person reads
// matches what happened.
enum class ChangeConfirmation {
    // The person reviews each change and taps Apply: replies are offers.
    Offer,
    // The surface applies the changes at once (the floating window or the
    // Companion tab with ai_action_mode "auto"): replies say it is done.
    AppliedAtOnce,
};

// The floating window and the Companion tab apply a reply's changes at once
// when ai_action_mode is "auto"; every other surface (and every other mode)
// shows them as cards to apply.
ChangeConfirmation confirmation_for(const ConfigManager& config, bool floating_window_or_companion_tab);

// The whole teaching text, in its fixed order: the change instruction,
// getting rules exactly right, the catalogue section by section, goals,
// planning, how changes are applied (with the honesty rule) and common
// process names.
std::string action_language(ChangeConfirmation confirmation = ChangeConfirmation::Offer);

}  // namespace orvane::ai
