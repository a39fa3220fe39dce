// Toasts: a short message drawn over one widget of the program that fades
// in, stays as long as its words take to read and fades out.  One per
// parent: a new toast sends the parent's current one away.  A toast never
// takes focus; without a callback it lets every click through.
//
// The message is always plain text: site names, task titles and model text
// can never turn into markup or links.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class QGraphicsOpacityEffect;

namespace orvane::gui::surfaces {

inline constexpr int ACTION_FLOOR_MS = 10000;
inline constexpr int READING_BASE_MS = 1000;
inline constexpr int READING_PER_WORD_MS = 300;
inline constexpr int READING_CEILING_MS = 9000;
inline constexpr int TEXT_WIDTH_CAP = 420;
inline constexpr int SMALLEST_TEXT_WIDTH = 160;
inline constexpr int CHROME_WIDTH = 130;
inline constexpr int SHADOW_PAD = 14;
inline constexpr int EDGE_MARGIN = 18;
inline constexpr int TOP_OFFSET = 14;
inline constexpr int TOAST_FADE_IN_MS = 180;
inline constexpr int TOAST_FADE_OUT_MS = 220;

struct ToastKind {
    const char* background;
    const char* border;
    const char* text;
    const char* pip;
    QString glyph;
    int floor_ms;
};
// How tall the corner kept for a window's bottom-right toasts is: a toast
// wrapped to two lines with its button.
inline constexpr int TOAST_ZONE_HEIGHT = 120;
// The corner of a window where its bottom-right toasts show, in global
// coordinates: as wide as the widest toast, in from the window's corner.
QRect toast_zone(const QWidget* window);

// The look of a kind; a kind outside success, info, warning and error has
// the info colours, no glyph and a 2000 ms floor.
ToastKind toast_kind(const QString& kind);

// 1000 ms plus 300 ms a word, at most 9000 ms.
int reading_ms(const QString& message);
// The larger of the floor (10000 ms with a button) and the reading time.
int duration_for(const QString& message, const QString& kind = QStringLiteral("info"), bool has_action = false);
// The cap of a toast's text on a parent that wide (0: unknown).
int text_cap_for(int parent_width);
// Sizes the label for the message; true when it had to wrap at `cap`.
bool wrap_to_width(QLabel* label, const QString& message, int cap = TEXT_WIDTH_CAP);

struct ToastOptions {
    QString position = QStringLiteral("bottom-right");  // or "top"
    QString action_label;
    std::function<void()> action_callback;
    int duration_ms = 0;  // above 0: replaces the computed time on screen
};

class Toast : public QFrame {
    Q_OBJECT
public:
    Toast(QWidget* parent, const QString& message, const QString& kind, const QString& action_label,
          std::function<void()> action_callback);
    // Starts the fade-out (at once under reduced motion); only the first call counts.
    void dismiss();
    bool dismissed() const { return dismissed_; }
    int duration_ms() const { return duration_ms_; }
    void set_duration_ms(int ms) { duration_ms_ = ms; }
    QLabel* message_label() const { return message_; }
    QPushButton* button() const { return button_; }
    QTimer* hide_timer() const { return hide_timer_; }
    QPropertyAnimation* fade() const { return fade_; }
    QGraphicsOpacityEffect* opacity_effect() const { return opacity_; }
    // Shows, raises and fades in; starts the hide timer.
    void fade_in();
    // How often the card's shadow was blurred (once per card size).
    int shadows_blurred() const { return shadows_blurred_; }

protected:
    // The card's shadow, blurred once and painted from that picture: a
    // live drop-shadow effect blurs again at every repaint of the toast.
    void paintEvent(QPaintEvent* event) override;

private:
    void on_button();
    QFrame* card_ = nullptr;
    QImage shadow_;
    QSize shadow_for_;
    int shadows_blurred_ = 0;
    QLabel* message_ = nullptr;
    QPushButton* button_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
    QTimer* hide_timer_ = nullptr;
    std::function<void()> callback_;
    bool dismissed_ = false;
    int duration_ms_ = 0;
};

// Where a toast of `size` asked at `asked` stands over `parent`: there when
// its card covers no button the parent shows now, else the nearest place
// that covers none, first along the asked edge's side, then the other side
// and the middle; where every place covers one, the one covering least.
QPoint clear_place(QWidget* parent, const QSize& size, const QPoint& asked);

// The one operation behind the four below; the toast moves aside from the
// parent's buttons (clear_place).
Toast* show_toast(QWidget* parent, const QString& message, const QString& kind, const ToastOptions& options = {});
Toast* toast_success(QWidget* parent, const QString& message = QStringLiteral("Saved"), const ToastOptions& options = {});
Toast* toast_info(QWidget* parent, const QString& message, const ToastOptions& options = {});
Toast* toast_warning(QWidget* parent, const QString& message, const ToastOptions& options = {});
Toast* toast_error(QWidget* parent, const QString& message, const ToastOptions& options = {});
// The parent's current toast (nullptr when none is recorded or it is gone).
Toast* current_toast(QWidget* parent);

}  // namespace orvane::gui::surfaces
