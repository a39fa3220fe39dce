// The amber BETA capsule for features still being refined.
#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace orvane::gui::theme::badges {

// The one list of feature ids that wear the badge.
const QStringList& BETA_FEATURES();
bool is_beta(const QString& feature_id);

inline constexpr char kBetaTooltip[] =
    "This feature is in beta: it works, but it's still being refined and may be rough around the edges.";

// A centred label whose corners are rounded by exactly half its measured
// height (Qt squares the corners when asked for more).
QLabel* beta_pill(const QString& text = QStringLiteral("BETA"), bool small = false, QWidget* parent = nullptr);
// The stylesheet of a badge with the given radius (pixels).
QString pill_style(bool small, int radius);

}  // namespace orvane::gui::theme::badges
