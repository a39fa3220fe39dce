// Pages glide instead of jumping: one whole notch of a plain wheel at a
// scrolling area moves its scroll bar the distance Qt would, eased over
// DURATION_MS with the first step taken at once.  Every item view also
// scrolls by the pixel.  One filter on the application object; touchpads
// (pixel deltas, scroll phases), half notches and Ctrl+wheel stay Qt's.
//
// An area is left to Qt when it is a plain-text edit or graphics view,
// carries NATIVE_PROPERTY, is an item view not scrolling per pixel or an open
// dropdown's list, or when its class handles the wheel itself and says so:
//     Q_CLASSINFO("zuveve_handles_wheel", "true")
// (read once per class).
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractItemView;
class QAbstractScrollArea;
class QApplication;
class QScrollBar;
class QTimer;
class QWheelEvent;
class QWidget;

namespace orvane::gui::controls::smooth_scroll {

inline constexpr int DURATION_MS = 170;
inline constexpr char NATIVE_PROPERTY[] = "zuveve_native_wheel";
inline constexpr char HANDLES_WHEEL_CLASSINFO[] = "zuveve_handles_wheel";

// The glide switch (on at each start, not saved).  Off stops every glide
// where it stands.  active(): on and reduced motion off.
void set_enabled(bool on);
bool is_enabled();
bool active();

// 1 - (1 - t)^3, 0 at or below 0, 1 at or above 1.
double ease_out(double t);
// Qt's own sum for a wheel turn: lines per notch x single step x |delta| /
// 120, capped at the page step, whole, at least 1.
int notch_distance(const QScrollBar* bar, int delta);
// Per-pixel scrolling both ways, except for header views, views carrying
// NATIVE_PROPERTY, Qt's own inner views and an open dropdown's list.
void make_per_pixel(QAbstractItemView* view);
// Whether the wheel over this area is left to Qt.
bool left_to_qt(const QAbstractScrollArea* area, bool horizontal);

class SmoothScroll : public QObject {
    Q_OBJECT
public:
    // Milliseconds; a monotonic clock by default.
    using Clock = std::function<double()>;
    // frame_ms: a fixed frame length; by default the bar's screen's.
    explicit SmoothScroll(QObject* parent = nullptr, Clock clock = {}, std::optional<double> frame_ms = {});
    ~SmoothScroll() override;

    // One frame of every glide.
    void tick();
    // Drops every glide where it stands.
    void stop_all();
    bool is_gliding(const QScrollBar* bar = nullptr) const;
    // Where a gliding bar is headed.
    std::optional<int> target(const QScrollBar* bar) const;
    bool timer_running() const;
    int timer_interval() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Glide {
        QPointer<QScrollBar> bar;
        double start = 0;
        int target = 0;
        double t0 = 0;
        double pos = 0;
        int last = 0;
    };
    bool on_wheel(QWidget* receiver, QWheelEvent* event);
    bool can_move(QScrollBar* bar, int sign) const;
    void push(QScrollBar* bar, int distance);
    bool step(Glide& glide, double now, bool nudge);
    double frame_length(const QScrollBar* bar) const;
    static double pos_at(const Glide& glide, double now);
    void update_timer(double frame);

    Clock clock_;
    std::optional<double> frame_ms_;
    QHash<const QScrollBar*, Glide> glides_;
    QTimer* timer_ = nullptr;
};

// Installs one SmoothScroll on the application and answers it (a second call
// answers the same one); nullptr without an application.
SmoothScroll* install(QApplication* app, SmoothScroll::Clock clock = {}, std::optional<double> frame_ms = {});
void uninstall(QApplication* app);

}  // namespace orvane::gui::controls::smooth_scroll
