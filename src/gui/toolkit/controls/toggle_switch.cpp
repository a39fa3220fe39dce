#include "gui/toolkit/controls/toggle_switch.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>

#include "gui/theme/palettes.h"

namespace orvane::gui::controls {

ToggleSwitch::ToggleSwitch(QWidget* parent, const QColor& on_color, const QColor& off_color,
                           const QColor& thumb_color, int width, int height)
    : QCheckBox(parent), on_(on_color), off_(off_color), thumb_(thumb_color), w_(width), h_(height) {
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    // Only the painting below shows: the check box's own indicator has no size.
    theme::palettes::set_stylesheet(this, QStringLiteral("QCheckBox { padding: 0; margin: 0; spacing: 0; }"
                                                     "QCheckBox::indicator { width: 0; height: 0; }"));
    t_ = isChecked() ? 1.0 : 0.0;
    connect(this, &QCheckBox::toggled, this, [this](bool on) { slide_to(on); });
}

void ToggleSwitch::slide_to(bool on) {
    if (anim_) {
        anim_->stop();
        anim_->deleteLater();
    }
    anim_ = new QPropertyAnimation(this, "t", this);
    anim_->setDuration(kSlideMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    anim_->setStartValue(t_);
    anim_->setEndValue(on ? 1.0 : 0.0);
    anim_->start();
}

void ToggleSwitch::setChecked(bool on) {
    QCheckBox::setChecked(on);
    if (!anim_ || anim_->state() != QAbstractAnimation::Running) set_t(on ? 1.0 : 0.0);
}

void ToggleSwitch::set_t(double t) {
    t_ = std::clamp(t, 0.0, 1.0);
    update();
}

QColor ToggleSwitch::track_color() const {
    const auto mix = [this](int off, int on) { return static_cast<int>(off * (1 - t_) + on * t_); };
    return QColor(mix(off_.red(), on_.red()), mix(off_.green(), on_.green()), mix(off_.blue(), on_.blue()));
}

QPoint ToggleSwitch::thumb_pos() const {
    const int d = h_ - 4;
    return {static_cast<int>(2 + (w_ - d - 4) * t_), 2};
}

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(track_color());
    p.drawRoundedRect(QRectF(0, 0, w_, h_), h_ / 2.0, h_ / 2.0);
    const int d = h_ - 4;
    const QPoint at = thumb_pos();
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRect(at.x(), at.y() + 1, d, d));
    p.setBrush(thumb_);
    p.drawEllipse(QRect(at.x(), at.y(), d, d));
}

ToggleSwitch* make_toggle(bool checked, std::function<void(bool)> on_toggled, QWidget* parent, const QColor& accent) {
    auto* sw = new ToggleSwitch(parent, accent);
    sw->setChecked(checked);
    if (on_toggled) QObject::connect(sw, &QCheckBox::toggled, sw, [f = std::move(on_toggled)](bool on) { f(on); });
    return sw;
}

}  // namespace orvane::gui::controls
