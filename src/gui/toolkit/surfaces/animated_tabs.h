// A drop-in tab widget whose page fades in on every switch, over a tab bar
// that paints a soft chip under the hovered tab and a sliding underline
// under the current one.  A page carries no graphics effect once its fade
// has ended.
#pragma once

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <utility>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace orvane::gui::surfaces {

class _HoverTabBar : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(int underlineX READ underlineX WRITE setUnderlineX)
    Q_PROPERTY(int underlineW READ underlineW WRITE setUnderlineW)
public:
    static constexpr int kUnderlineMs = 180;
    static constexpr int kUnderlineInset = 14;

    explicit _HoverTabBar(QWidget* parent = nullptr);

    int hovered() const { return hovered_; }
    int underlineX() const { return ux_; }
    int underlineW() const { return uw_; }
    void setUnderlineX(int x);
    void setUnderlineW(int w);
    QPropertyAnimation* underline_x_animation() const { return ax_; }
    QPropertyAnimation* underline_w_animation() const { return aw_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the underline sits under a tab (width 0 for none).
    std::pair<int, int> underline_for(int index) const;
    void slide_to(int index);

    int hovered_ = -1;
    int ux_ = 0;
    int uw_ = 0;
    QPropertyAnimation* ax_ = nullptr;
    QPropertyAnimation* aw_ = nullptr;
};

class AnimatedTabWidget : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 220;

    explicit AnimatedTabWidget(QWidget* parent = nullptr, int duration_ms = kDefaultDurationMs);

    int duration_ms() const { return duration_ms_; }
    void set_duration_ms(int ms) { duration_ms_ = ms; }
    _HoverTabBar* hover_bar() const { return bar_; }
    // The last fade started (null once it has ended).
    QPropertyAnimation* last_fade() const;
    QGraphicsOpacityEffect* last_effect() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fade_current();

    int duration_ms_;
    _HoverTabBar* bar_ = nullptr;
    QPointer<QGraphicsOpacityEffect> effect_;
    QPointer<QPropertyAnimation> fade_;
};

}  // namespace orvane::gui::surfaces
