// A font's size and weight as stylesheet declarations.  The application
// stylesheet gives every widget a font size, which wins over a font set on
// the widget; a widget that sets its own font and its own stylesheet carries
// these in that stylesheet so its font holds.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace orvane::gui::theme {

inline QString font_css(const QFont& f) {
    return QStringLiteral(" font-size: %1px; font-weight: %2;").arg(f.pixelSize()).arg(f.weight());
}

// The same with the font's families, for a widget whose face differs from
// the application's (the monospace time readouts).
inline QString font_css_with_family(const QFont& f) {
    QStringList quoted;
    for (const QString& family : f.families()) quoted << QStringLiteral("'%1'").arg(family);
    if (quoted.isEmpty()) quoted << QStringLiteral("'%1'").arg(f.family());
    return QStringLiteral(" font-family: %1;").arg(quoted.join(QStringLiteral(", "))) + font_css(f);
}

}  // namespace orvane::gui::theme
