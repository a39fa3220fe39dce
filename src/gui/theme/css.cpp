#include "gui/theme/css.h"

namespace orvane::gui::theme::css {

QString rule(const QString& selector, std::initializer_list<QString> declarations) {
    QString out = selector + QStringLiteral(" {");
    for (const QString& d : declarations) out += QLatin1Char(' ') + d + QLatin1Char(';');
    out += QStringLiteral(" }");
    return out;
}

QString with_state(const QString& selectors, const QString& suffix) {
    QStringList parts = selectors.split(QLatin1Char(','));
    for (QString& p : parts) p = p.trimmed() + suffix;
    return parts.join(QStringLiteral(", "));
}

}  // namespace orvane::gui::theme::css
