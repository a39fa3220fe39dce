#include "gui/theme/look_apply.h"

#include <QAbstractButton>
#include <QRegularExpression>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"

namespace orvane::gui::theme::look {

namespace {

// A look entry of the settings section, stored as its registry entry reads it.
void store_setting(ConfigManager* config, std::string_view key, const json& value) {
    const settings::Entry* entry = settings::find("settings." + std::string(key));
    if (config && entry && !entry->set_json(*config, value)) log::infof("Look change ignored: set_setting");
}

bool is_hex_digits(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    return re.match(v).hasMatch();
}

}  // namespace

bool apply_look_setting(ConfigManager* config, std::string_view key) {
    if (key == kReduceMotion) motion::set_reduce_motion(look::reduce_motion(config));
    if (key == kTheme || key == kHighContrast || key == kReduceMotion || key == kReadableFont) {
        stylesheets::compose_app_stylesheet(config);
        return true;
    }
    if (key == kUiPalette || key == kUiAccent) {
        palettes::apply(config);
        return true;
    }
    return false;
}

bool apply_look_change(ConfigManager* config, const json& change) {
    if (!change.is_object()) return false;
    const std::string action = get_str(change, "action");
    if (action == "set_theme") {
        const std::string value = get_str(change, "value");
        if (value != "dark" && value != "light") {
            log::infof("Look change ignored: %s", action);
            return true;
        }
        look::set_theme(config, QString::fromStdString(value));
        stylesheets::compose_app_stylesheet(config);
        return true;
    }
    if (action == "set_palette") {
        const QString value = QString::fromStdString(get_str(change, "value"));
        if (value.startsWith(QLatin1Char('#')) || is_hex_digits(value)) {
            look::set_ui_accent(config, value.startsWith(QLatin1Char('#')) ? value : QLatin1Char('#') + value);
        } else if (palettes::preset_color(value.toLower())) {
            look::set_ui_palette(config, value.toLower());
            look::set_ui_accent(config, QString());
        } else {
            log::infof("Look change ignored: %s", action);
            return true;
        }
        palettes::apply(config);
        return true;
    }
    if (action == "set_setting") {
        const std::string key = get_str(change, "key");
        for (std::string_view k : {kUiAccent, kUiPalette, kTheme, kHighContrast, kReduceMotion, kReadableFont}) {
            if (key != k) continue;
            store_setting(config, k, change.contains("value") ? change["value"] : json(nullptr));
            apply_look_setting(config, k);
            return true;
        }
    }
    return false;
}

void invalidate_ai_clients(const std::vector<std::function<void()>>& engines) {
    for (const auto& drop : engines) {
        if (!drop) continue;
        try {
            drop();
        } catch (...) {
            log::infof("Model client reset skipped: %s", exception_text(std::current_exception()));
        }
    }
}

void style_accent_swatch(QAbstractButton* swatch, const QString& preset, bool selected) {
    if (!swatch) return;
    const QString colour = palettes::preset_color(preset).value_or(QString::fromLatin1(palettes::ACCENT_DEFAULT));
    QString label = preset;
    for (const auto& [name, text] : palettes::PRESET_LABELS())
        if (name == preset) label = text;
    swatch->setFixedSize(kSwatchSize, kSwatchSize);
    swatch->setToolTip(label);
    swatch->setAccessibleName(label);
    const QString ring = selected ? QStringLiteral("2px solid #FFFFFF") : QStringLiteral("2px solid transparent");
    palettes::set_raw_stylesheet(
        swatch, QStringLiteral("QAbstractButton { background-color: %1; border: %2; border-radius: %3px; }")
                    .arg(colour, ring)
                    .arg(kSwatchSize / 2));
}

}  // namespace orvane::gui::theme::look
