// A font's size and weight as stylesheet declarations.  The application
// stylesheet gives every widget a font size, which wins over a font set on
// the widget; a widget that sets its own font and its own stylesheet carries
// these in that stylesheet so its font holds.
#pragma once

#include <QFont>
#include <QString>

namespace orvane::gui::theme {

inline QString font_css(const QFont& f) {
    return QStringLiteral(" font-size: %1px; font-weight: %2;").arg(f.pixelSize()).arg(f.weight());
}

}  // namespace orvane::gui::theme
