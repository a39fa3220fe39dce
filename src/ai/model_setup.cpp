#include "ai/model_setup.h"

#include "ai/ai_engine.h"
#include "ai/ai_settings.h"
#include "core/caught.h"

namespace orvane::ai {

ModelSetup model_setup(bool can_serve, const ConfigManager* config) {
    if (can_serve) return {};
    std::string mode = "hosted";
    try {
        if (config) mode = settings::auth_mode(*config);
    } catch (...) {
        log_caught("model setup: auth mode");
    }
    return {mode.empty() || mode == "hosted" ? NoModel::NotSignedIn : NoModel::NoOwnKey};
}

ModelSetup model_setup(AIEngine& engine) {
    bool serves = false;
    try {
        serves = engine.can_serve();
    } catch (...) {
        log_caught("model setup: can the engine serve");
    }
    return model_setup(serves, &engine.config());
}

}  // namespace orvane::ai
