// Whether a model is set up to answer, and when not, why, with the one
// sentence every surface says about it: the chat, the day form's task
// suggestions, the deck generator and the Brain Dump's reminder line all
// tell the person the same thing and name both ways out.
#pragma once

#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::ai {

class AIEngine;

enum class NoModel {
    None,         // a model is set up (or fully local, where the rules answer)
    NotSignedIn,  // the hosted companion, without a sign-in
    NoOwnKey,     // an own key chosen, none given
};

struct ModelSetup {
    NoModel missing = NoModel::None;
    bool ready() const { return missing == NoModel::None; }
};

inline constexpr char NO_MODEL_SET_UP[] =
    "No AI model is set up yet.  Sign in to Orvane on the Account tab, or add your own Anthropic API key in "
    "Settings, Account.";

// From whether the engine could be asked now and how the person connects
// (auth_mode, hosted when missing or unreadable).
ModelSetup model_setup(bool can_serve, const ConfigManager* config);
// The engine's own answer (may read the credential store the first time).
ModelSetup model_setup(AIEngine& engine);

}  // namespace orvane::ai
