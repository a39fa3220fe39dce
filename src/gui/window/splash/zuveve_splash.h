// The launch splash: a small frosted card with the product mark, shown as
// soon as the application object exists so that a start by hand shows
// something at once.  It never holds the start up: its entrance plays on
// the event loop while the start goes on (the boot turns the loop between
// its heavy steps), it hides itself after eight seconds, and a left click
// on it or Escape, Space or Return hides it at once.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QApplication;
class QPropertyAnimation;

namespace orvane::gui::splash {

// The card's size and its timings.
inline constexpr int CARD_W = 480, CARD_H = 300;
inline constexpr int ENTRANCE_MS = 550;
inline constexpr int HARD_CAP_MS = 8000;
inline constexpr int LOGO_SIZE = 108;
inline constexpr int LOGO_X = (CARD_W - LOGO_SIZE) / 2;               // 186
inline constexpr int LOGO_REST_Y = (CARD_H - LOGO_SIZE) / 2 - 18;      // 78
inline constexpr int LOGO_HIDDEN_Y = -(LOGO_SIZE + 16);                // -124
inline constexpr int BLUR_RADIUS = 40;

// How the splash reads the screen behind it: the pixels of a rectangle of
// the primary screen, or a null image when it cannot.  Tests replace it.
using ScreenGrab = std::function<QImage(const QRect& global_area)>;
QImage grab_primary_screen(const QRect& global_area);

// A Gaussian-looking blur of `image` (the toolkit's own blur effect);
// a null image when it fails.
QImage blurred(const QImage& image, int radius);

// How far the mark has settled, 0 while 40 px or more above its rest and 1
// at rest: the wordmark's opacity, and the tagline's beyond 0.6.
double settled_for(int logo_y);

class ZuveveSplash : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int logo_y READ logo_y WRITE set_logo_y)

public:
    explicit ZuveveSplash(ScreenGrab grab = grab_primary_screen);
    ~ZuveveSplash() override;

    // Builds the splash, places it, prepares the backdrop, shows it, arms
    // the hard cap and starts the entrance, and returns at once: the
    // entrance plays while the caller goes on turning the event loop.  The
    // caller owns it and deletes it after closing it (a dismissed splash is
    // only hidden).
    static std::unique_ptr<ZuveveSplash> create_and_show(QApplication* app, ScreenGrab grab = grab_primary_screen);

    // Off screen at once; a second call does nothing.
    void dismiss();
    // Sets the dismissed flag and closes; false when closing failed.
    bool close_splash();

    // Starts the mark's descent (550 ms, out-cubic) on the event loop.
    void play_entrance();
    bool entrance_running() const;
    void start_hard_cap();
    void prepare_backdrop();

    int logo_y() const { return logo_y_; }
    void set_logo_y(int y);
    bool dismissed() const { return dismissed_; }
    bool painted_once() const { return painted_once_; }
    // Frames painted so far (how smooth the entrance ran).
    int frames_painted() const { return frames_; }
    bool close_hovered() const { return close_hover_; }
    const QImage& backdrop() const { return backdrop_; }
    // Where the close X sits, in card coordinates.
    static QRect close_rect();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void drop_always_on_top();
    void set_close_hover(bool hover);

    ScreenGrab grab_;
    int logo_y_ = LOGO_HIDDEN_Y;
    QPointer<QPropertyAnimation> entrance_;
    bool dismissed_ = false;
    bool painted_once_ = false;
    bool close_hover_ = false;
    bool cap_armed_ = false;
    int frames_ = 0;
    QImage backdrop_;
};

}  // namespace orvane::gui::splash
