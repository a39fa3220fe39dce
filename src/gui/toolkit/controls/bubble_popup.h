// The popup shell that every popup summoned over other applications wears:
// one flat rounded card with a soft shadow, a small round close button in
// its corner, Escape to close, centred on the screen the person is on, and
// one short entrance (a fade with a gentle rise).  Closing hides it; the
// code that owns a popup decides whether to show it again or let it go.
//
// Beside it, three small operations for frameless windows that are not
// bubble popups: a corner close button, the soft card shadow and an early
// removal of the system's window edge.
#pragma once

#include <QFrame>
#include <QWidget>
#include <cstdint>
#include <functional>

class QGraphicsDropShadowEffect;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::controls {

inline constexpr int BUBBLE_WIDTH = 460;
inline constexpr int BUBBLE_CLOSE_SIZE = 22;
inline constexpr int BUBBLE_CLOSE_INSET = 8;

class BubblePopup : public QWidget {
    Q_OBJECT
public:
    // `width` is the card's width (the window adds the shadow's margin on
    // each side); 0 lets the window size itself.  An accented popup's border
    // is in the person's accent.
    explicit BubblePopup(int width = BUBBLE_WIDTH, QWidget* parent = nullptr, bool accent = false);
    // Where subclasses put their content.
    QVBoxLayout* body() const { return body_; }
    QFrame* card() const { return card_; }
    QPushButton* close_button() const { return close_; }
    // Sized to its content, centred on the available area of the screen
    // under the mouse, shown, raised, activated, its system edge removed
    // and its entrance played.  Subclasses call it first.
    void show_centered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place_close();
    QFrame* card_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The entrance: the window's opacity from 0 to 1 while it rises `rise` px
// (a negative rise counts as 0) into the place it was shown at, on the
// standard curve.  In place at once under reduced motion; any failure
// leaves the window fully opaque.
void pop_in(QWidget* window, int rise = 14, int duration_ms = 150);

struct CornerCloseOptions {
    QWidget* target = nullptr;       // the window itself when none
    std::function<void()> on_close;  // else a click closes the window
    int inset = 10;
    int size = 24;
};
// A round close button in the top-right corner of the target, kept there
// (and above content added later) on every resize, show and layout change.
QPushButton* add_corner_close(QWidget* window, const CornerCloseOptions& options = {});

// The soft card shadow on a card widget.
QGraphicsDropShadowEffect* bubble_shadow(QWidget* widget);

// The system's one-pixel border and corner rounding off one native window
// at once (the application-wide filter does it too, a moment later).
bool strip_window_chrome(std::uint64_t handle);

}  // namespace orvane::gui::controls
