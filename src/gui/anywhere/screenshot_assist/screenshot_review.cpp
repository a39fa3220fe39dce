#include "gui/anywhere/screenshot_assist/screenshot_review.h"

#include <QByteArray>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/toolkit/controls/card_shadow.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::screenshot {

namespace tk = orvane::gui::theme;

namespace {

QPushButton* button(const QString& text, bool primary, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    tk::palettes::set_stylesheet(
        b, primary ? QStringLiteral("QPushButton { background: #18C8C8; color: #0F1115; border: none; border-radius: 8px; "
                                    "padding: 8px 20px; font-size: 13px; font-weight: 700; }"
                                    "QPushButton:hover { background: #2ed8d8; }")
                   : QStringLiteral("QPushButton { background: transparent; color: #cfd6e0; "
                                    "border: 1px solid rgba(255,255,255,0.18); border-radius: 8px; "
                                    "padding: 8px 16px; font-size: 12px; }"
                                    "QPushButton:hover { border-color: #18C8C8; }"));
    return b;
}

}  // namespace

ScreenshotReviewDialog::ScreenshotReviewDialog(const QString& screenshot_b64, const QString& purpose, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send screenshot to AI?"));
    setModal(true);
    setMinimumSize(560, 520);
    setObjectName(QStringLiteral("shot_review"));
    tk::palettes::set_stylesheet(this, QStringLiteral("QDialog#shot_review { background: %1; }").arg(QLatin1String(tk::BG_BASE)));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("shot_review_card"));
    tk::palettes::set_stylesheet(card, QStringLiteral("QFrame#shot_review_card { background: %1; border: 1px solid %2; "
                                                      "border-radius: 14px; }")
                                           .arg(QLatin1String(tk::BG_CARD), QLatin1String(tk::BORDER_DEFAULT)));
    try {
        controls::add_card_shadow(card);
    } catch (...) {
        // A flat card is still a card.
    }
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 22, 24, 22);
    col->setSpacing(10);

    auto* kicker = new QLabel(QStringLiteral("REVIEW MODE"), card);
    kicker->setTextFormat(Qt::PlainText);
    tk::palettes::set_stylesheet(kicker, QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 2px; "
                                                        "background: transparent; border: none;")
                                             .arg(QLatin1String(tk::BRAND_AMBER)));
    col->addWidget(kicker);

    auto* heading = new QLabel(QStringLiteral("Send this screenshot to Claude?"), card);
    heading->setTextFormat(Qt::PlainText);
    tk::palettes::set_stylesheet(heading, QStringLiteral("color: %1; font-size: 18px; font-weight: 700; background: transparent; "
                                                         "border: none;")
                                              .arg(QLatin1String(tk::TEXT_PRIMARY)));
    col->addWidget(heading);

    // The one rich line: the caller's purpose in bold (escaped all the same).
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("shot_review_purpose"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setText(QStringLiteral("Purpose: <b>%1</b>. The screenshot will be uploaded as part of your message. If you "
                                 "skip, the message still sends without the image.")
                      .arg(purpose.toHtmlEscaped()));
    tk::palettes::set_stylesheet(text, QStringLiteral("color: %1; font-size: 13px; background: transparent; border: none;")
                                           .arg(QLatin1String(tk::TEXT_SECONDARY)));
    col->addWidget(text);

    preview_ = new QLabel(card);
    preview_->setObjectName(QStringLiteral("shot_review_preview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setTextFormat(Qt::PlainText);
    preview_->setMinimumHeight(200);
    tk::palettes::set_stylesheet(preview_, QStringLiteral("QLabel#shot_review_preview { background: #0b0e13; border: 1px solid #252a33; "
                                                          "border-radius: 8px; padding: 6px; }"));
    const auto decoded = QByteArray::fromBase64Encoding(screenshot_b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const bool ascii = screenshot_b64 == QString::fromLatin1(screenshot_b64.toLatin1());
    if (!decoded || !ascii) {
        preview_->setText(QString::fromLatin1(PREVIEW_UNAVAILABLE));
        tk::palettes::set_stylesheet(preview_, QStringLiteral("QLabel#shot_review_preview { color: %1; background: #0b0e13; "
                                                              "border: 1px solid #252a33; border-radius: 8px; }")
                                                   .arg(QLatin1String(tk::SEMANTIC_ERROR)));
    } else {
        QPixmap pic;
        if (pic.loadFromData(*decoded, "JPEG")) {
            const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
            QPixmap shown = pic.scaled(QSize(500, 280) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            shown.setDevicePixelRatio(dpr);
            preview_->setPixmap(shown);
        }
        // Bytes that are no JPEG: no preview and no message.
    }
    col->addWidget(preview_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    disable_ = button(QStringLiteral("Don't ask again"), false, card);
    row->addWidget(disable_);
    row->addStretch(1);
    skip_ = button(QStringLiteral("Skip this one"), false, card);
    row->addWidget(skip_);
    send_ = button(QStringLiteral("Send"), true, card);
    send_->setDefault(true);
    row->addWidget(send_);
    col->addLayout(row);

    connect(send_, &QPushButton::clicked, this, [this] { choose(ReviewChoice::APPROVE); });
    connect(skip_, &QPushButton::clicked, this, [this] { choose(ReviewChoice::SKIP); });
    connect(disable_, &QPushButton::clicked, this, [this] { choose(ReviewChoice::DISABLE); });
    // Escape and the window's close button reject: the choice stays SKIP.
}

void ScreenshotReviewDialog::choose(ReviewChoice c) {
    choice_ = c;
    accept();
}

}  // namespace orvane::gui::screenshot
