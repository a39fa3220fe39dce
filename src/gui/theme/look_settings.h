// The look's settings, read at the moment of use.  Each answers the value
// the configuration holds (its default when none is stored); a missing
// configuration reads as the default.
#pragma once

#include <QString>
#include <string_view>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::theme::look {

// The names of the look settings that apply live when changed.
inline constexpr std::string_view kTheme = "theme";
inline constexpr std::string_view kUiPalette = "ui_palette";
inline constexpr std::string_view kUiAccent = "ui_accent";
inline constexpr std::string_view kHighContrast = "high_contrast";
inline constexpr std::string_view kReduceMotion = "reduce_motion";
inline constexpr std::string_view kReadableFont = "readable_font";

QString theme(const ConfigManager* config);
QString ui_palette(const ConfigManager* config);
QString ui_accent(const ConfigManager* config);
bool high_contrast(const ConfigManager* config);
bool reduce_motion(const ConfigManager* config);
bool readable_font(const ConfigManager* config);

void set_theme(ConfigManager* config, const QString& value);
void set_ui_palette(ConfigManager* config, const QString& value);
void set_ui_accent(ConfigManager* config, const QString& value);

}  // namespace orvane::gui::theme::look
