#include "gui/toolkit/surfaces/toast.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <vector>
#include <cmath>

#include "core/caught.h"
#include "core/log.h"
#include "core/text.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::surfaces {

namespace {

namespace motion = orvane::gui::theme::motion;
namespace palettes = orvane::gui::theme::palettes;

constexpr char kCurrentMark[] = "_zuveve_active_toast";

bool reduce_motion() {
    try {
        return motion::reduce_motion_enabled();
    } catch (...) {
        log_caught("toast: reduce_motion");
        return false;
    }
}

}  // namespace

ToastKind toast_kind(const QString& kind) {
    if (kind == QStringLiteral("success")) return {"#1f3a2c", "#2c5b43", "#7befc4", "#3ddc97", QString(QChar(0x2713)), 1500};
    if (kind == QStringLiteral("info")) return {"#1c2a3a", "#2b4566", "#7fb3ff", "#4d9aff", QStringLiteral("i"), 1800};
    if (kind == QStringLiteral("warning")) return {"#3a2f15", "#5a4920", "#f5d775", "#F2C230", QStringLiteral("!"), 2500};
    if (kind == QStringLiteral("error")) return {"#3a1c20", "#5c2a30", "#ffacb5", "#e3525f", QString(QChar(0x00D7)), 4000};
    return {"#1c2a3a", "#2b4566", "#7fb3ff", "#4d9aff", QString(), 2000};
}

int reading_ms(const QString& message) {
    static const QRegularExpression blank(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const auto words = message.split(blank, Qt::SkipEmptyParts).size();
    return static_cast<int>(std::min<qsizetype>(READING_BASE_MS + READING_PER_WORD_MS * words, READING_CEILING_MS));
}

int duration_for(const QString& message, const QString& kind, bool has_action) {
    const int floor = has_action ? ACTION_FLOOR_MS : toast_kind(kind).floor_ms;
    return std::max(floor, reading_ms(message));
}

int text_cap_for(int parent_width) {
    if (parent_width <= 0) return TEXT_WIDTH_CAP;
    return std::clamp(parent_width - CHROME_WIDTH, SMALLEST_TEXT_WIDTH, TEXT_WIDTH_CAP);
}

bool wrap_to_width(QLabel* label, const QString& message, int cap) {
    if (!label) return false;
    int natural = 0;
    try {
        label->ensurePolished();
        const QFontMetrics fm = label->fontMetrics();
        const QStringList lines = message.split(QLatin1Char('\n'));
        for (const QString& line : lines) natural = std::max(natural, fm.horizontalAdvance(line));
    } catch (...) {
        log_caught("toast: wrap_to_width");
        natural = 0;
    }
    if (natural <= cap) {
        label->setWordWrap(false);
        return false;
    }
    label->setWordWrap(true);
    label->setFixedWidth(cap);
    label->setMinimumHeight(label->heightForWidth(cap));
    return true;
}

Toast::Toast(QWidget* parent, const QString& message, const QString& kind, const QString& action_label,
             std::function<void()> action_callback)
    : QFrame(parent), callback_(std::move(action_callback)) {
    const ToastKind k = toast_kind(kind);
    setObjectName(QStringLiteral("zuveveToast"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!callback_) setAttribute(Qt::WA_TransparentForMouseEvents);
    palettes::set_stylesheet(this, QStringLiteral("QFrame#zuveveToast { background: transparent; border: none; }"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(SHADOW_PAD, SHADOW_PAD, SHADOW_PAD, SHADOW_PAD);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("zuveveToastCard"));
    palettes::set_stylesheet(card, QStringLiteral("QFrame#zuveveToastCard { background: %1; border: 1px solid %2; "
                                                  "border-radius: 16px; }")
                                       .arg(QLatin1String(k.background), QLatin1String(k.border)));
    card_ = card;
    outer->addWidget(card);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(13, 10, 13, 10);
    row->setSpacing(10);
    auto* pip = new QLabel(k.glyph, card);
    pip->setTextFormat(Qt::PlainText);
    pip->setFixedSize(18, 18);
    pip->setAlignment(Qt::AlignCenter);
    palettes::set_stylesheet(pip, QStringLiteral("background: %1; color: #0a0c10; border-radius: 9px; font-weight: 700; "
                                                 "font-size: 11px;")
                                      .arg(QLatin1String(k.pip)));
    row->addWidget(pip, 0, Qt::AlignTop);

    message_ = new QLabel(card);
    message_->setTextFormat(Qt::PlainText);
    message_->setText(message);
    palettes::set_stylesheet(message_, QStringLiteral("color: %1; background: transparent; border: none; font-size: 12px; "
                                                      "font-weight: 500;")
                                           .arg(QLatin1String(k.text)));
    row->addWidget(message_, 1);

    const bool has_button = !action_label.isEmpty() && callback_;
    if (has_button) {
        button_ = new QPushButton(action_label, card);
        button_->setFlat(true);
        button_->setCursor(Qt::PointingHandCursor);
        button_->setFocusPolicy(Qt::NoFocus);
        palettes::set_stylesheet(button_, QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                                         "font-weight: 700; font-size: 11px; padding: 2px 4px; } "
                                                         "QPushButton:hover { text-decoration: underline; }")
                                              .arg(QLatin1String(k.pip)));
        // Queued: the callback runs from the event loop, not from inside
        // the button, which a modal dialog's loop may see deleted.
        connect(button_, &QPushButton::clicked, this, &Toast::on_button, Qt::QueuedConnection);
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }

    duration_ms_ = duration_for(message, kind, has_button);
    wrap_to_width(message_, message, text_cap_for(parent ? parent->width() : 0));

    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0.0);
    setGraphicsEffect(opacity_);
    hide_timer_ = new QTimer(this);
    hide_timer_->setSingleShot(true);
    connect(hide_timer_, &QTimer::timeout, this, &Toast::dismiss);
}

namespace {

constexpr double kShadowBlur = 30.0;
constexpr int kShadowDrop = 8;
constexpr int kCardRadius = 16;

// A card's soft shadow, drawn once by the same drop-shadow effect the card
// used to carry live (blurred from the card's rounded shape, dropped a
// little), with room for the blur on every side.  The shape itself, which
// the effect draws over its shadow, is cleared: the card covers that place.
QImage blurred_card_shadow(const QSize& card, qreal dpr) {
    const int room = static_cast<int>(std::ceil(kShadowBlur));
    const QSize whole = card + QSize(2 * room, 2 * room);
    QPixmap shape(whole * dpr);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    const QRectF at(QPointF(room, room), QSizeF(card));
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(at, kCardRadius, kCardRadius);
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(shape);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, kShadowDrop);
    shadow->setColor(QColor(0, 0, 0, 150));
    item->setGraphicsEffect(shadow);
    QImage out(whole * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QRectF area(QPointF(0, 0), QSizeF(whole));
    scene.render(&p, area, area);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(at, kCardRadius, kCardRadius);
    return out;
}

}  // namespace

void Toast::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!card_ || card_->size().isEmpty()) return;
    if (shadow_.isNull() || shadow_for_ != card_->size()) {
        shadow_ = blurred_card_shadow(card_->size(), devicePixelRatioF());
        shadow_for_ = card_->size();
        ++shadows_blurred_;
    }
    const int room = static_cast<int>(std::ceil(kShadowBlur));
    QPainter p(this);
    p.drawImage(card_->pos() - QPoint(room, room), shadow_);
}

void Toast::fade_in() {
    show();
    raise();
    if (reduce_motion()) {
        // Straight from nothing to whole, the effect leaves the toast
        // undrawn: it is switched off, so the toast paints as it is.
        opacity_->setOpacity(1.0);
        opacity_->setEnabled(false);
    } else {
        auto* anim = new QPropertyAnimation(opacity_, "opacity", this);
        anim->setDuration(TOAST_FADE_IN_MS);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        // Whole, the toast paints straight onto the window: a live opacity
        // effect would render it and all under its card offscreen at every
        // repaint of anything it covers, for as long as it is shown.
        connect(anim, &QAbstractAnimation::finished, this, [this] {
            if (!dismissed_) opacity_->setEnabled(false);
        });
        fade_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    hide_timer_->start(duration_ms_);
}

void Toast::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    if (hide_timer_) hide_timer_->stop();
    if (reduce_motion()) {
        deleteLater();
        return;
    }
    if (fade_) fade_->stop();
    opacity_->setEnabled(true);
    auto* anim = new QPropertyAnimation(opacity_, "opacity", this);
    anim->setDuration(TOAST_FADE_OUT_MS);
    anim->setStartValue(opacity_->opacity());
    anim->setEndValue(0.0);
    anim->setEasingCurve(QEasingCurve::InCubic);
    connect(anim, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Toast::on_button() {
    const std::function<void()> callback = callback_;
    dismiss();
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        log::warningf("Toast action callback failed: %s", e.what());
    } catch (...) {
        log::warningf("Toast action callback failed: %s", exception_text(std::current_exception()));
    }
}

Toast* current_toast(QWidget* parent) {
    if (!parent) return nullptr;
    for (Toast* t : parent->findChildren<Toast*>(Qt::FindDirectChildrenOnly))
        if (t->property(kCurrentMark).toBool()) return t;
    return nullptr;
}

namespace {

// The buttons of what `parent` shows now, in its coordinates: visible,
// not clipped away by a scroll area, and none of a toast's own.
std::vector<QRect> shown_buttons(QWidget* parent) {
    std::vector<QRect> out;
    for (QAbstractButton* b : parent->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(parent)) continue;
        bool in_toast = false;
        for (QWidget* up = b->parentWidget(); up && up != parent; up = up->parentWidget())
            if (qobject_cast<Toast*>(up)) {
                in_toast = true;
                break;
            }
        if (in_toast) continue;
        const QRect seen = b->visibleRegion().boundingRect();
        if (seen.isEmpty()) continue;
        out.emplace_back(b->mapTo(parent, seen.topLeft()), seen.size());
    }
    return out;
}

long long covered(const QRect& card, const std::vector<QRect>& buttons) {
    long long area = 0;
    for (const QRect& b : buttons) {
        const QRect both = card.intersected(b);
        if (!both.isEmpty()) area += static_cast<long long>(both.width()) * both.height();
    }
    return area;
}

}  // namespace

QPoint clear_place(QWidget* parent, const QSize& size, const QPoint& asked) {
    if (!parent) return asked;
    const std::vector<QRect> buttons = shown_buttons(parent);
    // The card itself, without the room its shadow takes.
    const auto card_at = [&size](const QPoint& at) {
        return QRect(at, size).adjusted(SHADOW_PAD, SHADOW_PAD, -SHADOW_PAD, -SHADOW_PAD);
    };
    if (covered(card_at(asked), buttons) == 0) return asked;
    const int right = parent->width() - size.width() - EDGE_MARGIN + SHADOW_PAD;
    const int left = EDGE_MARGIN - SHADOW_PAD;
    const int centre = static_cast<int>(std::floor((parent->width() - size.width()) / 2.0));
    const int bottom = parent->height() - size.height() - EDGE_MARGIN + SHADOW_PAD;
    const int top = 0;
    // From the asked edge towards the other one, on the asked side first,
    // then the other side and the middle.
    const bool from_top = asked.y() <= top;
    std::vector<int> columns{asked.x()};
    for (int x : {right, left, centre})
        if (std::find(columns.begin(), columns.end(), x) == columns.end()) columns.push_back(x);
    constexpr int kStep = 8;
    QPoint best = asked;
    long long least = covered(card_at(asked), buttons);
    for (int x : columns) {
        if (x < 0 || x > std::max(0, parent->width() - size.width() + SHADOW_PAD)) continue;
        for (int y = from_top ? top : bottom; from_top ? y <= bottom : y >= top; y += from_top ? kStep : -kStep) {
            const long long c = covered(card_at(QPoint(x, y)), buttons);
            if (c == 0) return QPoint(x, y);
            if (c < least) {
                least = c;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}

Toast* show_toast(QWidget* parent, const QString& message, const QString& kind, const ToastOptions& options) {
    if (!parent) return nullptr;
    try {
        if (Toast* old = current_toast(parent)) {
            old->setProperty(kCurrentMark, false);
            if (!old->isHidden()) old->dismiss();
        }
    } catch (...) {
        log_caught("toast: show_toast");
    }
    auto* toast = new Toast(parent, message, kind, options.action_label, options.action_callback);
    toast->setProperty(kCurrentMark, true);
    if (options.duration_ms > 0) toast->set_duration_ms(options.duration_ms);
    toast->adjustSize();
    const QSize size = toast->sizeHint().expandedTo(toast->size());
    toast->resize(size);
    const QPoint asked = options.position == QStringLiteral("top")
                             ? QPoint(static_cast<int>(std::floor((parent->width() - size.width()) / 2.0)), 0)
                             : QPoint(parent->width() - size.width() - EDGE_MARGIN + SHADOW_PAD,
                                      parent->height() - size.height() - EDGE_MARGIN + SHADOW_PAD);
    // Never over a button of the page it is shown on: it moves aside.
    toast->move(clear_place(parent, size, asked));
    toast->fade_in();
    return toast;
}

QRect toast_zone(const QWidget* window) {
    if (!window) return {};
    const QRect r(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int w = std::min(r.width(), TEXT_WIDTH_CAP + CHROME_WIDTH + EDGE_MARGIN);
    const int h = std::min(r.height(), TOAST_ZONE_HEIGHT + EDGE_MARGIN);
    return QRect(r.right() + 1 - w, r.bottom() + 1 - h, w, h);
}

Toast* toast_success(QWidget* parent, const QString& message, const ToastOptions& options) {
    return show_toast(parent, message, QStringLiteral("success"), options);
}
Toast* toast_info(QWidget* parent, const QString& message, const ToastOptions& options) {
    return show_toast(parent, message, QStringLiteral("info"), options);
}
Toast* toast_warning(QWidget* parent, const QString& message, const ToastOptions& options) {
    return show_toast(parent, message, QStringLiteral("warning"), options);
}
Toast* toast_error(QWidget* parent, const QString& message, const ToastOptions& options) {
    return show_toast(parent, message, QStringLiteral("error"), options);
}

}  // namespace orvane::gui::surfaces
