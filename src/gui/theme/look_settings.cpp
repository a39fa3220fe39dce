#include "gui/theme/look_settings.h"

#include "core/config_manager.h"
#include "core/settings.h"

namespace orvane::gui::theme::look {

namespace {

QString text_setting(const ConfigManager* config, const settings::Setting<std::string>& entry) {
    return QString::fromStdString(config ? entry.get(*config) : entry.default_value());
}

bool flag_setting(const ConfigManager* config, const settings::Setting<bool>& entry) {
    return config ? entry.get(*config) : false;
}

void store(ConfigManager* config, const settings::Setting<std::string>& entry, const QString& value) {
    if (config) entry.set(*config, value.toStdString());
}

}  // namespace

QString theme(const ConfigManager* config) { return text_setting(config, settings::theme); }
QString ui_palette(const ConfigManager* config) { return text_setting(config, settings::ui_palette); }
QString ui_accent(const ConfigManager* config) { return text_setting(config, settings::ui_accent); }
bool high_contrast(const ConfigManager* config) { return flag_setting(config, settings::high_contrast); }
bool reduce_motion(const ConfigManager* config) { return flag_setting(config, settings::reduce_motion); }
bool readable_font(const ConfigManager* config) { return flag_setting(config, settings::readable_font); }

void set_theme(ConfigManager* config, const QString& value) { store(config, settings::theme, value); }
void set_ui_palette(ConfigManager* config, const QString& value) { store(config, settings::ui_palette, value); }
void set_ui_accent(ConfigManager* config, const QString& value) { store(config, settings::ui_accent, value); }

}  // namespace orvane::gui::theme::look
