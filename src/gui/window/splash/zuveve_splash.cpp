#include "gui/window/splash/zuveve_splash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "gui/theme/icons.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"
#include "oslayer/window_order.h"

namespace orvane::gui::splash {

namespace {

const QRectF kCardRect(0.5, 0.5, CARD_W - 1, CARD_H - 1);

QPainterPath card_path() {
    QPainterPath path;
    path.addRoundedRect(kCardRect, theme::RADIUS_XL, theme::RADIUS_XL);
    return path;
}

QFont ui_font(double points, bool bold) {
    QFont font(theme::typography::resolve_family());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

QImage grab_primary_screen(const QRect& global_area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || global_area.isEmpty()) return {};
    const QRect geo = screen->geometry();
    const QPixmap pixels = screen->grabWindow(0, global_area.x() - geo.x(), global_area.y() - geo.y(),
                                              global_area.width(), global_area.height());
    if (pixels.isNull()) return {};
    return pixels.toImage();
}

QImage blurred(const QImage& image, int radius) {
    if (image.isNull() || radius <= 0) return image;
    // The blur darkens towards the edges (it mixes in the transparent
    // outside): the image is first widened by the radius, its edge rows
    // and columns stretched outwards, and cut back afterwards.
    const int w = image.width(), h = image.height(), r = radius;
    QImage padded(w + 2 * r, h + 2 * r, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter p(&padded);
        p.drawImage(QRect(r, r, w, h), image);
        p.drawImage(QRect(0, r, r, h), image, QRect(0, 0, 1, h));
        p.drawImage(QRect(r + w, r, r, h), image, QRect(w - 1, 0, 1, h));
        p.drawImage(QRect(r, 0, w, r), image, QRect(0, 0, w, 1));
        p.drawImage(QRect(r, r + h, w, r), image, QRect(0, h - 1, w, 1));
        p.drawImage(QRect(0, 0, r, r), image, QRect(0, 0, 1, 1));
        p.drawImage(QRect(r + w, 0, r, r), image, QRect(w - 1, 0, 1, 1));
        p.drawImage(QRect(0, r + h, r, r), image, QRect(0, h - 1, 1, 1));
        p.drawImage(QRect(r + w, r + h, r, r), image, QRect(w - 1, h - 1, 1, 1));
    }
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(padded));
    auto* effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(radius);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(effect);
    scene.addItem(item);
    scene.setSceneRect(QRectF(0, 0, padded.width(), padded.height()));
    QImage out(padded.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        scene.render(&p, QRectF(0, 0, out.width(), out.height()), scene.sceneRect());
    }
    return out.copy(r, r, w, h);
}

double settled_for(int logo_y) { return std::clamp((logo_y - 38) / 40.0, 0.0, 1.0); }

ZuveveSplash::ZuveveSplash(ScreenGrab grab) : QWidget(nullptr), grab_(std::move(grab)) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(CARD_W, CARD_H);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, CARD_W, CARD_H), theme::RADIUS_XL, theme::RADIUS_XL);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click anywhere to hide this. Orvane keeps starting up."));
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Orvane is starting"));  // never shown: the card is frameless
}

ZuveveSplash::~ZuveveSplash() = default;

std::unique_ptr<ZuveveSplash> ZuveveSplash::create_and_show(QApplication* app, ScreenGrab grab) {
    auto splash = std::make_unique<ZuveveSplash>(std::move(grab));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint c = screen->availableGeometry().center();
        splash->move(c.x() - CARD_W / 2, c.y() - CARD_H / 2 - 40);
    }
    // Read the screen before showing: afterwards the grab would hold the
    // splash itself.
    splash->prepare_backdrop();
    splash->show();
    if (app) QCoreApplication::processEvents();
    splash->start_hard_cap();
    splash->play_entrance();
    return splash;
}

void ZuveveSplash::prepare_backdrop() {
    backdrop_ = QImage();
    try {
        if (!grab_) return;
        const QImage shot = grab_(QRect(pos(), size()));
        if (shot.isNull()) return;
        backdrop_ = blurred(shot.scaled(size()), BLUR_RADIUS);
    } catch (const std::exception&) {
        // No frosted backdrop: the card is simply translucent over the desktop.
        backdrop_ = QImage();
    }
}

void ZuveveSplash::start_hard_cap() {
    if (cap_armed_) return;
    cap_armed_ = true;
    // Precise: a coarse timer may fire up to 5% early.
    QTimer::singleShot(HARD_CAP_MS, Qt::PreciseTimer, this, [this] {
        if (!dismissed_) dismiss();
    });
}

void ZuveveSplash::play_entrance() {
    if (dismissed_) return;
    // The animation runs on the event loop's clock: whatever turns the loop
    // next (the boot between its heavy steps, then the main loop) paints
    // the mark where it should be by then.  Nothing waits for it.
    auto* anim = new QPropertyAnimation(this, "logo_y", this);
    anim->setStartValue(LOGO_HIDDEN_Y);
    anim->setEndValue(LOGO_REST_Y);
    anim->setDuration(ENTRANCE_MS);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    entrance_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ZuveveSplash::entrance_running() const {
    return entrance_ && entrance_->state() == QAbstractAnimation::Running;
}

void ZuveveSplash::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    if (entrance_) entrance_->stop();
    hide();
    QWidget::close();
}

bool ZuveveSplash::close_splash() {
    dismissed_ = true;
    if (entrance_) entrance_->stop();
    return QWidget::close();
}

void ZuveveSplash::set_logo_y(int y) {
    if (y == logo_y_) return;
    logo_y_ = y;
    update();
}

QRect ZuveveSplash::close_rect() { return QRect(CARD_W - 10 - 34, 10, 34, 34); }

void ZuveveSplash::paintEvent(QPaintEvent*) {
    ++frames_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath card = card_path();

    if (!backdrop_.isNull()) {
        p.save();
        p.setClipPath(card);
        p.drawImage(QPoint(0, 0), backdrop_);
        p.restore();
    }

    const QPointF centre(CARD_W / 2.0, CARD_H / 2.0 + 8);
    const double radius = 0.7 * std::max(CARD_W, CARD_H);
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0.0, QColor(24, 200, 200, 60));
    glow.setColorAt(0.55, QColor(24, 200, 200, 24));
    glow.setColorAt(1.0, QColor(24, 200, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(QRect(0, 0, CARD_W, CARD_H));

    QLinearGradient fill(0, 0, 0, CARD_H);
    fill.setColorAt(0.0, QColor(34, 40, 58, 130));
    fill.setColorAt(1.0, QColor(28, 34, 50, 110));
    p.setBrush(fill);
    p.drawPath(card);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(24, 200, 200, 70), 1.6));
    p.drawPath(card);

    p.setClipPath(card);
    theme::icons::paint_zuveve_mark(p, LOGO_X, logo_y_, LOGO_SIZE);

    const double settled = settled_for(logo_y_);
    if (settled > 0) {
        p.setOpacity(settled);
        p.setPen(QColor(theme::TEXT_PRIMARY));
        p.setFont(ui_font(18, true));
        p.drawText(QRect(0, logo_y_ + 122, CARD_W, 28), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Orvane"));
        if (settled > 0.6) {
            p.setOpacity((settled - 0.6) / 0.4);
            p.setPen(QColor(theme::TEXT_MUTED));
            p.setFont(ui_font(9, false));
            p.drawText(QRect(0, logo_y_ + 150, CARD_W, 18), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("Warming up your companion\u2026"));
        }
        p.setOpacity(1.0);
    }

    const QRectF close = close_rect();
    if (close_hover_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 34));
        p.drawEllipse(close);
    }
    const QPointF c = close.center() + QPointF(0.5, 0.5);
    QPen x_pen(close_hover_ ? QColor(236, 242, 250, 255) : QColor(200, 210, 226, 225), 2.0);
    x_pen.setCapStyle(Qt::RoundCap);
    p.setPen(x_pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(c + QPointF(-5.5, -5.5), c + QPointF(5.5, 5.5));
    p.drawLine(c + QPointF(-5.5, 5.5), c + QPointF(5.5, -5.5));

    if (!painted_once_) {
        painted_once_ = true;
        QTimer::singleShot(0, this, [this] { drop_always_on_top(); });
    }
}

void ZuveveSplash::drop_always_on_top() {
    if (dismissed_) return;
    // The native call, not the toolkit's flag: changing the flag re-creates
    // the window and would snap the mark back in the middle of its entrance.
    // A refusal only leaves the splash on top for its short life.
    try {
        (void)os::window_order().drop_always_on_top(static_cast<std::uint64_t>(winId()));
    } catch (const std::exception&) {
        // Same as a refusal.
    }
}

void ZuveveSplash::showEvent(QShowEvent* e) {
    logo_y_ = LOGO_HIDDEN_Y;
    setWindowOpacity(1.0);
    QWidget::showEvent(e);
    update();
}

void ZuveveSplash::closeEvent(QCloseEvent* e) {
    dismissed_ = true;
    if (entrance_) entrance_->stop();
    QWidget::closeEvent(e);
}

void ZuveveSplash::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(e);
}

void ZuveveSplash::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            dismiss();
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

void ZuveveSplash::mouseMoveEvent(QMouseEvent* e) {
    set_close_hover(close_rect().contains(e->position().toPoint()));
    QWidget::mouseMoveEvent(e);
}

void ZuveveSplash::leaveEvent(QEvent* e) {
    set_close_hover(false);
    QWidget::leaveEvent(e);
}

void ZuveveSplash::set_close_hover(bool hover) {
    if (hover == close_hover_) return;
    close_hover_ = hover;
    update(close_rect().adjusted(-2, -2, 2, 2));
}

}  // namespace orvane::gui::splash
