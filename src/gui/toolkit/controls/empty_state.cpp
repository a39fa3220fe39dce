#include "gui/toolkit/controls/empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::controls {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

constexpr int kBodyMaxWidth = 420;

QHBoxLayout* centred_row(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->addLayout(row);
    return row;
}

}  // namespace

EmptyState::EmptyState(EmptyStateOptions options, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("emptyState"));
    ps::set_stylesheet(this, QStringLiteral("QFrame#emptyState { background: transparent; border: none; }"));
    const bool compact = options.compact;
    column_ = new QVBoxLayout(this);
    const int vertical = compact ? tk::SPACE_4 : 32;
    column_->setContentsMargins(tk::SPACE_5, vertical, tk::SPACE_5, vertical);
    column_->setSpacing(tk::SPACE_2);

    if (!options.icon.isNull() || !options.icon_text.isEmpty()) {
        const int side = compact ? 36 : 48;
        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("emptyStateIcon"));
        icon_->setFixedSize(side, side);
        icon_->setAlignment(Qt::AlignCenter);
        icon_->setTextFormat(Qt::PlainText);
        ps::set_stylesheet(icon_, QStringLiteral("QLabel#emptyStateIcon { background: rgba(24, 200, 200, 0.08); "
                                                 "border: 1px solid rgba(24, 200, 200, 0.18); border-radius: %1px; "
                                                 "color: %2; font-size: %3px; }")
                                      .arg(side / 2)
                                      .arg(QString::fromLatin1(tk::TEXT_MUTED))
                                      .arg(compact ? 18 : 22));
        if (!options.icon.isNull()) {
            const int px = compact ? 18 : 22;
            icon_->setPixmap(options.icon.pixmap(px, px));
        } else {
            icon_->setText(options.icon_text);
        }
        QHBoxLayout* row = centred_row(column_);
        row->addWidget(icon_);
        row->addStretch(1);
    }

    title_ = new QLabel(options.title, this);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    ps::set_stylesheet(title_, QStringLiteral("color: %1; font-size: %2px; font-weight: 600; background: transparent; "
                                              "padding-top: 4px;")
                                   .arg(QString::fromLatin1(tk::TEXT_PRIMARY))
                                   .arg(compact ? 14 : 15));
    column_->addWidget(title_);

    if (!options.body.isEmpty()) {
        body_ = new QLabel(options.body, this);
        body_->setObjectName(QStringLiteral("emptyStateBody"));
        body_->setTextFormat(Qt::PlainText);
        body_->setAlignment(Qt::AlignCenter);
        body_->setWordWrap(true);
        body_->setMaximumWidth(kBodyMaxWidth);
        ps::set_stylesheet(body_, QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                      .arg(QString::fromLatin1(tk::TEXT_MUTED)));
        // The body takes the row up to its cap; what is left goes to the sides.
        QHBoxLayout* row = centred_row(column_);
        row->addWidget(body_, 100);
        row->addStretch(1);
    }

    if (!options.cta_label.isEmpty() && options.on_cta) {
        column_->addSpacing(tk::SPACE_2);
        cta_ = new QPushButton(options.cta_label, this);
        cta_->setObjectName(QStringLiteral("emptyStateCta"));
        cta_->setCursor(Qt::PointingHandCursor);
        ps::set_stylesheet(cta_, QStringLiteral("QPushButton#emptyStateCta { background: transparent; color: %1; "
                                                "border: 1px solid %2; border-radius: 8px; padding: 6px 16px; "
                                                "font-size: 13px; font-weight: 600; } "
                                                "QPushButton#emptyStateCta:hover { background: rgba(24, 200, 200, 0.08); "
                                                "border-color: %3; }")
                                     .arg(tk::TEXT_BRAND(), tk::BORDER_BRAND(), tk::BORDER_BRAND_STRONG()));
        connect(cta_, &QPushButton::clicked, this, [fn = std::move(options.on_cta)] { fn(); });
        QHBoxLayout* row = centred_row(column_);
        row->addWidget(cta_);
        row->addStretch(1);
    }
}

}  // namespace orvane::gui::controls
