#include "gui/day/today/focus_ring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "gui/theme/motion.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::today {

namespace motion = theme::motion;

namespace {

double non_negative(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

constexpr double kStill = 0.0005;

}  // namespace

QString format_minutes(double minutes) {
    const long long n = std::max<long long>(0, to_whole(minutes, 0LL));
    if (n < 60) return QStringLiteral("%1m").arg(n);
    const long long h = n / 60;
    const long long m = n % 60;
    return m == 0 ? QStringLiteral("%1h").arg(h) : QStringLiteral("%1h %2m").arg(h).arg(m);
}

QString format_minutes(const json& minutes) {
    return format_minutes(minutes.is_number() ? minutes.get<double>() : 0.0);
}

Shares target_shares(double focused, double distracted) {
    const double f = non_negative(focused);
    const double d = non_negative(distracted);
    if (f == 0 && d == 0) return {0, 0};
    if (f == 0) return {0, 1};
    if (d == 0) return {1, 0};
    const double share_d = std::clamp(d / (f + d), MIN_SHARE, 1 - MIN_SHARE);
    return {1 - share_d, share_d};
}

std::vector<Arc> donut_arcs(double share_f, double share_d, double gap) {
    double g = 0;
    if (share_f > 0 && share_d > 0) {
        const double thinner = std::min(share_f, share_d) * 360.0;
        g = gap * std::min(1.0, thinner / (2 * gap));
    }
    std::vector<Arc> out;
    double start = 0;
    const std::pair<const char*, double> parts[] = {{FOCUSED, share_f}, {DISTRACTED, share_d}};
    for (const auto& [kind, share] : parts) {
        if (share <= 0) continue;
        const double sweep = share * 360.0;
        const double span = sweep - g;
        if (span > 0.05) out.push_back({QString::fromLatin1(kind), start + g / 2, span});
        start += sweep;
    }
    return out;
}

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
    setFixedSize(DIAMETER, DIAMETER);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QString::fromLatin1(RING_DEFINITIONS) + QLatin1Char('\n') + QString::fromLatin1(RING_CLICK_LINE));
    setAccessibleDescription(QString::fromLatin1(RING_DEFINITIONS));
    renew_name();
}

std::vector<std::pair<QString, QString>> FocusRing::texts() const {
    return {{QStringLiteral("Focused"), format_minutes(minutes_.first)},
            {QStringLiteral("Distracted"), format_minutes(minutes_.second)}};
}

QString FocusRing::summary() const {
    const auto t = texts();
    return QStringLiteral("%1 %2, %3 %4.").arg(t[0].first, t[0].second, t[1].first.toLower(), t[1].second);
}

std::vector<Arc> FocusRing::target_arcs() const { return donut_arcs(target_.first, target_.second); }

std::vector<Arc> FocusRing::arcs() const { return donut_arcs(shown_.first, shown_.second); }

void FocusRing::renew_name() {
    setAccessibleName(summary() + QLatin1Char(' ') + QString::fromLatin1(RING_CLICK_LINE));
}

void FocusRing::set_split(double focused_min, double distracted_min) {
    const auto before = texts();
    minutes_ = {non_negative(focused_min), non_negative(distracted_min)};
    const Shares next = target_shares(minutes_.first, minutes_.second);
    if (texts() != before) {
        renew_name();
        update();
    }
    const double moved = std::abs(next.first - target_.first) + std::abs(next.second - target_.second);
    if (moved < kStill) return;
    from_ = shown_;
    target_ = next;
    if (anim_) {
        anim_->stop();
        anim_->deleteLater();
        anim_ = nullptr;
    }
    if (motion::reduce_motion_enabled() || !in_sight() || just_shown()) {
        set_blend(1.0);
        return;
    }
    set_blend(0.0);
    auto* anim = new QPropertyAnimation(this, "blend", this);
    anim->setDuration(theme::MOTION_CINEMATIC);
    anim->setEasingCurve(motion::easing(QString::fromLatin1(theme::EASE_DECELERATE)));
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void FocusRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_at_.start();
}

bool FocusRing::in_sight() const {
    if (!isVisible()) return false;
    // Shown is not seen: with another program in front (the window under
    // it, or side by side) or the window minimised, the figures move on
    // every look at the app in front, and each sweep repainted the ring and
    // the card under it for 700 ms where nobody watched.
    const QWidget* top = window();
    if (top && top->isMinimized()) return false;
    return QApplication::activeWindow() != nullptr;
}

bool FocusRing::just_shown() const { return shown_at_.isValid() && shown_at_.elapsed() < CATCH_UP_MS; }

void FocusRing::finish() {
    if (anim_) {
        anim_->stop();
        anim_->deleteLater();
        anim_ = nullptr;
    }
    set_blend(1.0);
}

void FocusRing::set_blend(double value) {
    blend_ = std::clamp(value, 0.0, 1.0);
    if (blend_ >= 1.0)
        shown_ = target_;
    else if (blend_ <= 0.0)
        shown_ = from_;
    else
        shown_ = {from_.first + (target_.first - from_.first) * blend_,
                  from_.second + (target_.second - from_.second) * blend_};
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = STROKE_PX;
    const QRectF ring = QRectF(rect()).adjusted(s / 2, s / 2, -s / 2, -s / 2);
    if (hover_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawEllipse(ring.adjusted(s / 2, s / 2, -s / 2, -s / 2));
    }
    p.setBrush(Qt::NoBrush);
    QPen track(QColor(255, 255, 255, 18), s);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(ring);

    const QColor teal(theme::BRAND_TEAL());
    const QColor amber(QString::fromLatin1(theme::BRAND_AMBER));
    for (const Arc& arc : arcs()) {
        QPen pen(arc.kind == QLatin1String(FOCUSED) ? teal : amber, s);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Qt counts from 3 o'clock, anticlockwise, in 1/16 degrees.
        const int start16 = static_cast<int>(std::lround((90.0 - arc.start) * 16));
        const int span16 = static_cast<int>(std::lround(-arc.span * 16));
        p.drawArc(ring, start16, span16);
    }

    QFont label_font = font();
    label_font.setPixelSize(11);
    label_font.setWeight(QFont::DemiBold);
    QFont time_font = font();
    time_font.setPixelSize(18);
    time_font.setWeight(QFont::Bold);
    const QFontMetrics lm(label_font);
    const QFontMetrics tm(time_font);
    const int group = lm.height() + tm.height() - 3;
    const int block = 2 * group + 8;
    int y = (height() - block) / 2;
    const auto words = texts();
    const QColor colours[] = {teal, amber};
    for (int i = 0; i < 2; ++i) {
        p.setPen(colours[i]);
        p.setFont(label_font);
        p.drawText(QRect(0, y, width(), lm.height()), Qt::AlignHCenter | Qt::AlignTop, words[i].first);
        p.setFont(time_font);
        p.drawText(QRect(0, y + lm.height() - 3, width(), tm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   words[i].second);
        y += group + 8;
    }
}

void FocusRing::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FocusRing::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        if (rect().contains(event->position().toPoint())) emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FocusRing::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            emit clicked();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void FocusRing::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void FocusRing::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace orvane::gui::today
