// The full-screen takeover: one window per screen, never one window
// stretched over every monitor.  The surface's own window covers the screen
// the person is on and holds the card; every other screen gets a dim window
// that swallows clicks and hands the person back to the card.
//
// `Takeover` pins the target screen when the surface is built, seats the
// window on it, owns the dims and runs a placement safety net: once the card
// has settled it checks that a person can see and click it; if not it
// re-places the card once, and if that does not help it tells the surface
// the card is lost, so the surface closes and says its piece as a capsule.
// Takeover windows are frameless, always on top and have no taskbar entry,
// so a card nobody can reach would leave a dimmed screen with nothing to
// press.
//
// Log lines carry sizes, offsets, counts and screen indexes, never what a
// card says.  GUI thread only.
#pragma once

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/nudges/takeover/overlay_fit.h"

class QLayout;
class QPainter;
class QScreen;
class QTimer;
class QVariantAnimation;

namespace orvane::gui::takeover {

inline const QColor DEFAULT_DIM(8, 10, 14, 220);
inline constexpr int SETTLE_MS = 600;
inline constexpr int RECHECK_MS = 180;
inline constexpr int POLL_MS = 1500;
inline constexpr int MIN_CARD_W = 160;
inline constexpr int MIN_CARD_H = 60;
inline constexpr int SLACK = 2;
inline constexpr int WATCH_MS = 500;
inline constexpr int MAX_RESEATS = 4;

// Paints the backdrop of a takeover window over the given rectangle.
using Painter = std::function<void(QPainter&, const QRect&)>;

// What one placement check found, for the log line and the previews.
struct PlacementFacts {
    std::string why;                // why the card is not placed; empty when it is
    std::string native = "unknown"; // "ok", "off screen", or "unknown" without an answer
    int screens = 0;
    int screen = -1;                // 0-based index in all_screens(), -1 unknown or pretend
    QSize card{0, 0};
    QPoint at{0, 0};                // card's global top-left minus the area's top-left
    QSize window{0, 0};
    QSize area{0, 0};
    double scale = 1.0;

    json to_json() const;
};

// Every screen the GUI knows (the one seam of overlay_fit).
inline std::vector<QScreen*> all_screens() { return overlay_fit::all_screens(); }

// Makes the window cover exactly the screen's full geometry and tells the
// toolkit the window lives on that screen.  `force` re-applies a geometry
// the toolkit believes is already in place.
bool seat(QWidget* window, QScreen* screen, bool force = false);

// Is the card somewhere a person can see and click it?  `bounds` replaces
// the window's screen with a pretend area (and skips the system's opinion).
std::pair<bool, PlacementFacts> placement(QWidget* window, QWidget* card,
                                          std::optional<QRect> bounds = std::nullopt);

// One log line of the facts; "no details" for a record that is not facts.
std::string describe(const PlacementFacts& facts);
std::string describe(const json& facts);

// A dim over one screen: paints the surface's backdrop, swallows every
// click, raises the card's window on a press and hands keys to it.
class DimWindow : public QWidget {
    Q_OBJECT
public:
    DimWindow(QScreen* screen, Painter paint, QWidget* owner);
    QScreen* dim_screen() const { return screen_; }
    QWidget* owner() const { return owner_; }
    // Seats the dim on its screen again.
    bool reseat();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointer<QScreen> screen_;
    Painter paint_;
    QPointer<QWidget> owner_;
};

// The dims of one takeover, a child of the card's window so they die with it.
class ScreenDims : public QObject {
    Q_OBJECT
public:
    ScreenDims(QWidget* owner, Painter paint);
    ~ScreenDims() override;

    void show(QScreen* card_screen);
    // Adds, drops, re-seats or re-shows dims; true when anything changed.
    bool sync(QScreen* card_screen = nullptr);
    void raise_();
    void set_opacity(double value);
    double opacity() const { return opacity_; }
    void hide_from_capture();
    void close();
    std::vector<DimWindow*> windows() const;
    bool shown() const { return shown_; }
    // One look of the owner watch (the timer calls it every WATCH_MS).
    void watch_tick();
    QTimer* watch_timer() const { return watch_; }

private:
    DimWindow* make_dim(QScreen* screen);
    void drop(DimWindow* dim);

    QPointer<QWidget> owner_;
    Painter paint_;
    std::vector<QPointer<DimWindow>> dims_;
    QPointer<QScreen> card_screen_;
    bool shown_ = false;
    double opacity_ = 1.0;
    bool capture_hidden_ = false;
    QTimer* watch_ = nullptr;
};

class Takeover : public QObject {
    Q_OBJECT
public:
    using LostFn = std::function<void(const PlacementFacts&)>;

    struct Watch {
        std::function<void()> replace;       // the surface's own re-placing
        std::function<void()> reseated;      // the window moved to another screen or was re-fitted
        std::function<void()> before_check;  // runs just before every look
        std::function<bool()> closing;       // the surface is closing: the net does nothing more
        int settle_ms = SETTLE_MS;
    };

    Takeover(QWidget* window, Painter paint = {}, QString name = QStringLiteral("takeover"));
    ~Takeover() override;

    // What the surface and the previews read.
    const QString& name() const { return name_; }
    bool pretend() const { return pretend_; }
    std::optional<QRect> forced_rect() const { return forced_rect_; }
    QScreen* screen() const { return screen_; }
    ScreenDims* dims() const { return dims_; }
    const QString& outcome() const { return outcome_; }
    const PlacementFacts& last_facts() const { return last_facts_; }
    int reseats() const { return reseats_; }
    int stage() const { return stage_; }
    QTimer* timer() const { return timer_; }

    overlay_fit::Budget budget() const;
    std::optional<QRect> rect() const;
    QMargins confine(QLayout* outer = nullptr);
    void watch(QWidget* card, QLayout* outer, LostFn on_lost, Watch options);
    void watch(QWidget* card, QLayout* outer, LostFn on_lost) { watch(card, outer, std::move(on_lost), Watch{}); }
    std::vector<QWidget*> windows() const;
    void set_opacity(double value);
    // The entrance: the window and its dims fade in from nothing over `ms`
    // (at once with reduced motion, or when the fade cannot start, logged as
    // `what`).  Answers the running animation, or null.
    QVariantAnimation* fade_in(int ms, const char* what);
    void raise_dims();
    void hide_from_capture();
    void shown(std::optional<int> settle_ms = std::nullopt);
    void hidden();
    std::pair<bool, PlacementFacts> check();
    QString check_now();
    // What the timer does when it fires.
    void tick();

private:
    bool keep_seated();
    void replace_card();
    void fire_in(int ms);

    QPointer<QWidget> window_;
    Painter paint_;
    QString name_;
    bool pretend_ = false;
    std::optional<QRect> forced_rect_;
    QPointer<QScreen> screen_;
    ScreenDims* dims_ = nullptr;
    QString outcome_;
    PlacementFacts last_facts_;

    QPointer<QWidget> card_;
    QPointer<QLayout> outer_;
    LostFn on_lost_;
    Watch options_;
    int settle_ms_ = SETTLE_MS;
    int stage_ = 0;
    int reseats_ = 0;
    bool capture_hidden_ = false;
    QTimer* timer_ = nullptr;
};

}  // namespace orvane::gui::takeover
