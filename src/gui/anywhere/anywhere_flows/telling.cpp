#include "gui/anywhere/anywhere_flows/telling.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "core/log.h"
#include "gui/toolkit/surfaces/floating_message.h"
#include "monitor/privacy.h"

namespace orvane::gui::anywhere_flows {

void _say_floating(const QString& message, int duration_ms) {
    try {
        surfaces::FloatingOptions options;
        if (duration_ms > 0) options.duration_ms = duration_ms;
        surfaces::show_floating_message(message, options);
    } catch (const std::exception& e) {
        log::warningf("floating message failed: %s", std::string(typeid(e).name()));
    } catch (...) {
        log::warningf("floating message failed: %s", std::string("unknown"));
    }
}

QString _cloud_off_note(const ConfigManager* config) {
    if (!config) return {};
    try {
        return QString::fromStdString(privacy::fully_local_notice(config));
    } catch (...) {
        return {};
    }
}

}  // namespace orvane::gui::anywhere_flows
