#include "gui/surfaces/error_messages.h"

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::gui {

QString ai_unavailable_message(const ConfigManager* config) {
    std::string mode = "hosted";
    try {
        if (config) mode = trim(settings::auth_mode.get(*config));
    } catch (...) {
        mode = "hosted";
    }
    return QString::fromUtf8(mode.empty() || mode == "hosted" ? kUnavailableHosted : kUnavailableOwnKey);
}

}  // namespace orvane::gui
