// The Today ring: one circle that sets today's focused minutes (teal)
// against today's distracted minutes (amber), with a small gap where the
// two arcs meet and the two amounts written in the middle.  It counts
// nothing itself: its owner pushes the latest pair and decides what a
// click opens.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::gui::today {

inline constexpr double GAP_DEG = 5.0;
inline constexpr double MIN_SHARE = 2 * GAP_DEG / 360.0;
inline constexpr char FOCUSED[] = "focused";
inline constexpr char DISTRACTED[] = "distracted";
inline constexpr char RING_DEFINITIONS[] =
    "Focused: minutes today Orvane judged you were on task, working in apps and windows that fit today's tasks and "
    "mission.\n"
    "Distracted: minutes today spent on apps and sites that pulled you away from today's work (what triggered "
    "nudges).";
inline constexpr char RING_CLICK_LINE[] = "Click to see where the minutes went.";

// Shares of the circle: (focused, distracted).
using Shares = std::pair<double, double>;

struct Arc {
    QString kind;  // FOCUSED or DISTRACTED
    double start = 0;  // degrees clockwise from 12 o'clock
    double span = 0;
    bool operator==(const Arc&) const = default;
};

// Whole minutes, rounded down, as a person says them: "0m", "18m", "2h",
// "1h 12m".  A value that is not a number reads as 0.
QString format_minutes(double minutes);
QString format_minutes(const json& minutes);
// The shares the numbers call for; the smaller kind never gets less than
// MIN_SHARE when both exist.
Shares target_shares(double focused, double distracted);
// The drawn arcs, focused first, each with half a junction trimmed at
// both ends.
std::vector<Arc> donut_arcs(double share_f, double share_d, double gap = GAP_DEG);

class FocusRing : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double blend READ blend WRITE set_blend)
public:
    static constexpr int DIAMETER = 148;
    static constexpr int STROKE_PX = 10;
    // How long after coming on screen a change is shown at once rather
    // than swept: the page it sits on settles within half a second.
    static constexpr int CATCH_UP_MS = 400;

    explicit FocusRing(QWidget* parent = nullptr);

    void set_split(double focused_min, double distracted_min);
    std::pair<double, double> minutes() const { return minutes_; }
    // [("Focused", time), ("Distracted", time)].
    std::vector<std::pair<QString, QString>> texts() const;
    // "Focused 1h 12m, distracted 18m."
    QString summary() const;
    std::vector<Arc> target_arcs() const;
    std::vector<Arc> arcs() const;
    Shares shown_shares() const { return shown_; }
    void finish();

    double blend() const { return blend_; }
    void set_blend(double value);
    // The running transition, if any.
    QPropertyAnimation* animation() const { return anim_; }
    bool hovered() const { return hover_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void renew_name();
    // On screen in a window of the program's that is in front: a change is
    // swept only where someone can see it.
    bool in_sight() const;
    // Within the first moments on screen: the figures that changed while
    // the ring was out of sight are caught up at once, not swept.
    bool just_shown() const;

    std::pair<double, double> minutes_{0, 0};
    Shares from_{0, 0};
    Shares target_{0, 0};
    Shares shown_{0, 0};
    double blend_ = 1.0;
    bool hover_ = false;
    QPointer<QPropertyAnimation> anim_;
    QElapsedTimer shown_at_;
};

}  // namespace orvane::gui::today
