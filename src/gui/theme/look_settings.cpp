#include "gui/theme/look_settings.h"

#include "core/config_manager.h"
#include "core/json.h"

namespace orvane::gui::theme::look {

namespace {

QString text_setting(const ConfigManager* config, std::string_view key, const char* def) {
    if (!config) return QString::fromUtf8(def);
    try {
        const json v = config->setting(key, def);
        if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    } catch (...) {
    }
    return {};
}

bool flag_setting(const ConfigManager* config, std::string_view key) {
    if (!config) return false;
    try {
        return truthy(config->setting(key, false));
    } catch (...) {
        return false;
    }
}

void store(ConfigManager* config, std::string_view key, const QString& value) {
    if (config) config->set({"settings", key}, value.toStdString());
}

}  // namespace

QString theme(const ConfigManager* config) { return text_setting(config, kTheme, "dark"); }
QString ui_palette(const ConfigManager* config) { return text_setting(config, kUiPalette, "teal"); }
QString ui_accent(const ConfigManager* config) { return text_setting(config, kUiAccent, ""); }
bool high_contrast(const ConfigManager* config) { return flag_setting(config, kHighContrast); }
bool reduce_motion(const ConfigManager* config) { return flag_setting(config, kReduceMotion); }
bool readable_font(const ConfigManager* config) { return flag_setting(config, kReadableFont); }

void set_theme(ConfigManager* config, const QString& value) { store(config, kTheme, value); }
void set_ui_palette(ConfigManager* config, const QString& value) { store(config, kUiPalette, value); }
void set_ui_accent(ConfigManager* config, const QString& value) { store(config, kUiAccent, value); }

}  // namespace orvane::gui::theme::look
