#include "gui/window/sidebar/help_dot.h"

#include <algorithm>

#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::sidebar {

HelpDot::HelpDot(int diameter, const QString& tooltip, QWidget* parent)
    : QPushButton(QStringLiteral("?"), parent), diameter_(diameter) {
    setObjectName(QStringLiteral("helpDot"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAccessibleDescription(QString::fromLatin1(kHelpDotDescription));
    // Its own sizes in its sheet: the application's button rules would
    // otherwise make it taller.
    restyle();
}

void HelpDot::set_seen(bool seen) {
    if (seen == seen_) return;
    seen_ = seen;
    restyle();
}

void HelpDot::restyle() {
    const int glyph = std::max(12, diameter_ - 3);
    const QString colour = seen_ ? QStringLiteral("#828B9C") : QString::fromLatin1(theme::BRAND_AMBER);
    const QString hover = seen_ ? QStringLiteral("#AEB6C4") : QStringLiteral("#ffd24a");
    const int weight = seen_ ? 700 : 800;
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QPushButton#helpDot { background: transparent; border: none; padding: 0px; "
                             "color: %1; font-size: %2px; font-weight: %3; min-width: %5px; max-width: %5px; "
                             "min-height: %5px; max-height: %5px; }"
                             "QPushButton#helpDot:hover { color: %4; }")
                  .arg(colour)
                  .arg(glyph)
                  .arg(weight)
                  .arg(hover)
                  .arg(diameter_));
}

}  // namespace orvane::gui::sidebar
