// The keyboard focus ring.  The application stylesheet takes Qt's own
// focus outlines away (a plain focus rule would also draw one after every
// click); this filter gives keyboard users a visible focus back, only while
// they move with Tab, Shift+Tab or the arrow keys.  One shared focus frame
// follows the focused widget and paints just outside it, so no layout
// shifts; a mouse press or a touch hides it again.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QObject>
#include <QPointer>

class QApplication;

namespace orvane::gui::theme {

class TealFocusFrame : public QFocusFrame {
    Q_OBJECT
public:
    static constexpr int RADIUS = 9;
    static constexpr int ALPHA = 165;
    // Used only when the accent cannot be read: teal at ALPHA.
    static QColor fallback_color() { return {24, 200, 200, ALPHA}; }
    using QFocusFrame::QFocusFrame;
    // The accent in force now at alpha 165.
    static QColor ring_color();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class KeyboardFocusRing : public QObject {
    Q_OBJECT
public:
    // Once per process: the ring on the application, following its focus
    // changes.  Later calls answer the same one; nullptr without an
    // application.
    static KeyboardFocusRing* install(QApplication* app = nullptr);
    static KeyboardFocusRing* instance();

    bool keyboard_modality() const { return keyboard_; }
    // The one frame (nullptr until first needed).
    TealFocusFrame* frame() const { return frame_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardFocusRing(QObject* parent);
    void on_focus_changed(QWidget* old, QWidget* now);
    void attach(QWidget* widget);
    bool keyboard_ = false;
    // The frame lives with the parent of the widget it last followed.
    QPointer<TealFocusFrame> frame_;
};

}  // namespace orvane::gui::theme
