#include "gui/anywhere/screenshot_assist/screenshot_assist.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "ai/capture_engine.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::screenshot {

namespace tk = orvane::gui::theme;

QString pixmap_to_jpeg_b64(const QPixmap& picture, int quality, int max_dim) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return {};
    QImage image = picture.toImage();
    if (max_dim > 0 && (image.width() > max_dim || image.height() > max_dim))
        image = image.scaled(max_dim, max_dim, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha; a picture with one would be flattened by the
    // writer anyway, and RGB32 is the writer's fast path.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return QString::fromLatin1(bytes.toBase64());
}

namespace {

std::string ask(const std::shared_ptr<ai::CaptureEngine>& engine, const std::string& image, const std::string& q) {
    if (!engine || image.empty()) return {};
    try {
        return engine->ask_about_screenshot(image, q).text;
    } catch (...) {
        return {};
    }
}

}  // namespace

ScreenshotWorker::ScreenshotWorker(std::shared_ptr<ai::CaptureEngine> engine, QString image_b64, QString question,
                                   QObject* parent)
    : ai::OneShotWorker(
          [engine = std::move(engine), image = image_b64.toStdString(), q = question.toStdString()] {
              return ask(engine, image, q);
          },
          parent) {}

// ---------------------------------------------------------------------------

RegionCapture::RegionCapture(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Capture a region"));

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        geometry_ = screen->geometry();
        // Once: dragging repaints from this picture, never from the screen.
        frozen_ = screen->grabWindow(0);
        const double r = frozen_.devicePixelRatio();
        ratio_ = r > 0 ? r : 1.0;
        setScreen(screen);
    }
    setGeometry(geometry_);
}

QRect RegionCapture::picture_rect(const QRect& logical, double ratio) {
    // Each value cut to a whole number, as the picture's pixels are.
    return QRect(static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio),
                 static_cast<int>(logical.width() * ratio), static_cast<int>(logical.height() * ratio));
}

void RegionCapture::start() {
    setGeometry(geometry_);
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void RegionCapture::finish_cancelled() {
    if (done_) return;
    done_ = true;
    emit cancelled();
    close();
}

void RegionCapture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || done_) return;
    origin_ = event->position().toPoint();
    selection_ = QRect(*origin_, *origin_);
    update();
}

void RegionCapture::mouseMoveEvent(QMouseEvent* event) {
    if (!origin_) return;
    selection_ = QRect(*origin_, event->position().toPoint()).normalized();
    update();
}

void RegionCapture::mouseReleaseEvent(QMouseEvent* event) {
    if (!origin_ || done_) return;
    if (event->button() != Qt::LeftButton) return;
    selection_ = QRect(*origin_, event->position().toPoint()).normalized();
    origin_.reset();
    const QRect sel = selection_;
    if (sel.width() < MIN_SIZE || sel.height() < MIN_SIZE) {
        finish_cancelled();
        return;
    }
    QPixmap copy = frozen_.copy(picture_rect(sel, ratio_));
    copy.setDevicePixelRatio(ratio_);
    done_ = true;
    emit captured(copy);
    close();
}

void RegionCapture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        finish_cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RegionCapture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    if (!frozen_.isNull()) p.drawPixmap(all, frozen_, frozen_.rect());
    p.fillRect(all, QColor(8, 10, 14, 130));
    if (!selection_.isNull() && selection_.width() > 0 && selection_.height() > 0) {
        p.drawPixmap(selection_, frozen_, picture_rect(selection_, ratio_));
        QPen pen(QColor(24, 200, 200));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(selection_);
    } else {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(245, 247, 250));
        p.drawText(all, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("\n\n") + HINT);
    }
}

// ---------------------------------------------------------------------------

ScreenshotAskPopup::ScreenshotAskPopup(const QPixmap& picture, QWidget* parent) : BubblePopup(WIDTH, parent) {
    setWindowTitle(QStringLiteral("Ask Orvane about this"));
    auto* title = new QLabel(QStringLiteral("Ask Orvane about this"), this);
    title->setTextFormat(Qt::PlainText);
    tk::palettes::set_stylesheet(title, QStringLiteral("color: %1; font-size: 15px; font-weight: 700; background: transparent;")
                                            .arg(QLatin1String(tk::TEXT_PRIMARY)));
    body()->addWidget(title);

    thumb_ = new QLabel(this);
    thumb_->setObjectName(QStringLiteral("shot_thumb"));
    thumb_->setAlignment(Qt::AlignCenter);
    thumb_->setMinimumHeight(120);
    tk::palettes::set_stylesheet(thumb_, QStringLiteral("QLabel#shot_thumb { background: #0b0e13; border: 1px solid #252a33; "
                                                        "border-radius: 8px; padding: 6px; }"));
    if (!picture.isNull()) {
        // Scaled in device pixels so the thumbnail stays sharp on a scaled screen.
        const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
        QPixmap small = picture.scaled(QSize(424, 240) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        small.setDevicePixelRatio(dpr);
        thumb_->setPixmap(small);
    }
    body()->addWidget(thumb_);

    question_ = new QLineEdit(this);
    question_->setPlaceholderText(
        QStringLiteral("What do you want? (explain, fix, summarize, draft a reply\u2026) or just press Enter"));
    question_->setMinimumHeight(40);
    tk::palettes::set_stylesheet(question_, QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid #252a33; "
                                                           "border-radius: 8px; padding: 8px 12px; font-size: 13px; }"
                                                           "QLineEdit:focus { border: 1px solid #18C8C8; }")
                                                .arg(QLatin1String(tk::BG_INPUT), QLatin1String(tk::TEXT_PRIMARY)));
    connect(question_, &QLineEdit::returnPressed, this, &ScreenshotAskPopup::ask);
    body()->addWidget(question_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setAutoDefault(false);
    tk::palettes::set_stylesheet(cancel_, QStringLiteral("QPushButton { background: transparent; color: #9aa3b2; "
                                                         "border: 1px solid rgba(255,255,255,0.18); border-radius: 8px; "
                                                         "padding: 7px 16px; font-size: 12px; }"
                                                         "QPushButton:hover { border-color: #18C8C8; }"));
    connect(cancel_, &QPushButton::clicked, this, &ScreenshotAskPopup::cancel);
    row->addWidget(cancel_);
    ask_ = new QPushButton(QStringLiteral("Ask Orvane"), this);
    ask_->setCursor(Qt::PointingHandCursor);
    ask_->setAutoDefault(false);
    tk::palettes::set_stylesheet(ask_, QStringLiteral("QPushButton { background: #18C8C8; color: #0F1115; border: none; "
                                                      "border-radius: 8px; padding: 7px 18px; font-size: 13px; font-weight: 700; }"
                                                      "QPushButton:hover { background: #2ed8d8; }"));
    connect(ask_, &QPushButton::clicked, this, &ScreenshotAskPopup::ask);
    row->addWidget(ask_);
    body()->addLayout(row);
}

void ScreenshotAskPopup::show_centered() {
    BubblePopup::show_centered();
    question_->setFocus(Qt::OtherFocusReason);
}

void ScreenshotAskPopup::ask() {
    emit asked(question_->text().trimmed());
    close();
}

void ScreenshotAskPopup::cancel() {
    emit cancelled();
    close();
}

void ScreenshotAskPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    BubblePopup::keyPressEvent(event);
}

}  // namespace orvane::gui::screenshot
