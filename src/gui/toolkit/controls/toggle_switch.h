// An animated on/off switch for settings rows.  It is a check box (checked
// state, toggled and show/hide work as a check box's) painted as a rounded
// track with a sliding thumb; the thumb's place is the property `t`, 0 off
// to 1 on, which slides over 180 ms on every change of state.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <functional>

class QPropertyAnimation;

namespace orvane::gui::controls {

class ToggleSwitch : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(double t READ t WRITE set_t)
public:
    static constexpr int kSlideMs = 180;
    explicit ToggleSwitch(QWidget* parent = nullptr, const QColor& on_color = QColor(0x18, 0xC8, 0xC8),
                          const QColor& off_color = QColor(0x3a, 0x41, 0x51),
                          const QColor& thumb_color = QColor(0xff, 0xff, 0xff), int width = 42, int height = 24);

    void setChecked(bool on);
    double t() const { return t_; }
    void set_t(double t);
    QPropertyAnimation* animation() const { return anim_; }
    // The track's colour at the present t.
    QColor track_color() const;
    // The thumb's top-left corner at the present t.
    QPoint thumb_pos() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slide_to(bool on);

    QColor on_, off_, thumb_;
    int w_, h_;
    double t_ = 0.0;
    QPropertyAnimation* anim_ = nullptr;
};

// A switch in the accent colour set to `checked`; only then is on_toggled
// connected, so building it never calls the handler.
ToggleSwitch* make_toggle(bool checked = false, std::function<void(bool)> on_toggled = {}, QWidget* parent = nullptr,
                          const QColor& accent = QColor(0x18, 0xC8, 0xC8));

}  // namespace orvane::gui::controls
