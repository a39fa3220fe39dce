#include "gui/theme/badges.h"

#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "gui/theme/palettes.h"

namespace orvane::gui::theme::badges {

const QStringList& BETA_FEATURES() {
    static const QStringList ids{QStringLiteral("roadmap"), QStringLiteral("text_tools"),
                                 QStringLiteral("ambient_learning")};
    return ids;
}

bool is_beta(const QString& feature_id) { return BETA_FEATURES().contains(feature_id); }

QString pill_style(bool small, int radius) {
    QString s = QStringLiteral(
        "color: #F2C230; background-color: rgba(242,194,48,0.12); border: 1px solid rgba(242,194,48,0.40); ");
    s += small ? QStringLiteral("padding:0px 4px; font-size:7px; font-weight:800; letter-spacing:0.5px;")
               : QStringLiteral("padding:1px 7px; font-size:9px; font-weight:800; letter-spacing:1px;");
    if (radius >= 0) s += QStringLiteral(" border-radius: %1px;").arg(radius);
    return s;
}

QLabel* beta_pill(const QString& text, bool small, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setToolTip(QString::fromUtf8(kBetaTooltip));
    palettes::set_stylesheet(label, pill_style(small, -1));
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->ensurePolished();
    const int height = std::max(1, label->sizeHint().height());
    label->setFixedHeight(height);
    palettes::set_stylesheet(label, pill_style(small, height / 2));
    return label;
}

}  // namespace orvane::gui::theme::badges
