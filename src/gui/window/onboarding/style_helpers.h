// The two helpers the setup wizard and its question widgets both style
// with: the backend's UTF-8 strings as QStrings, and brand teal at an
// opacity. Shared here rather than defined in each file, so the two can
// build together in one translation unit.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "gui/theme/tokens.h"

namespace orvane::gui::onboarding {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Brand teal with an opacity, as a stylesheet colour.
inline QString teal_at(double alpha) {
    const QColor c(::orvane::gui::theme::BRAND_TEAL());
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace orvane::gui::onboarding
