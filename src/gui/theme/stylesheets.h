// The design-system layer of the application stylesheet: one builder per
// surface, their bundle, the high-contrast layer, and the composition of
// the whole application stylesheet (base layer, design-system layer).
//
// Widgets take a builder's look by their object name (card, navItem, ...)
// or by dynamic properties: a QPushButton with `secondary` or `danger` set
// true, a QLabel with `muted`, `micro`, `h1` or `h2` set true.
#pragma once

#include <QString>

class QApplication;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::theme::stylesheets {

QString app_base();
QString global_primitives();
QString card(const QString& name = QStringLiteral("card"), bool hero = false);
QString primary_button(const QString& name = QStringLiteral("primaryBtn"));
QString secondary_button(const QString& name = QStringLiteral("secondaryBtn"));
QString danger_button(const QString& name = QStringLiteral("dangerBtn"));
QString text_input();
// Empty when any chevron image cannot be had.
QString input_indicators();
QString sidebar(const QString& name = QStringLiteral("navSidebar"));
QString sidebar_item(const QString& name = QStringLiteral("navItem"));
QString sidebar_section_label(const QString& name = QStringLiteral("navSectionLabel"));
// variant: info, success, warning or error (anything else reads as info).
QString toast(const QString& name = QStringLiteral("toast"), const QString& variant = QStringLiteral("info"));
QString label_styles();
QString text_color_classes();
QString high_contrast_overrides();
// The whole design-system layer, builders joined by line breaks.
QString bundle();

// The application stylesheet text for the stored settings: the base layer
// of the key palette, a line break, the bundle, and (high contrast on) a
// line break and the high-contrast layer.
QString composed_app_stylesheet(const ConfigManager* config);
// The main window's theme operation: composes the text, gives the
// application its window colour and sets the text (recoloured) only when
// it differs from what the application has.
void compose_app_stylesheet(const ConfigManager* config, QApplication* app = nullptr);
// How often the application stylesheet has been set by the composition.
int app_stylesheet_sets();

// The Window colour of the application palette (all three groups) to
// bg.base; false, touching nothing, when it already was.
bool apply_window_palette(QApplication* app);

}  // namespace orvane::gui::theme::stylesheets
