// The guided tour of the main window.  The window is dimmed; one pulsing
// chip at a time floats just below what it introduces (a page's rail entry
// or a header control), lit through a hole in the dim; clicking the chip
// opens that page or control and a short explanation, and closing the
// explanation brings the next chip.  "Skip tour" ends it at any time.  The
// window stays usable under the dim.  Nothing about the tour is stored.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "gui/window/dashboard/neighbours.h"

class QPropertyAnimation;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::tour {

inline constexpr char kTourAccent[] = "#18C8C8";
inline constexpr int kDimAlpha = 145;
inline constexpr int kSpotGrow = 6;
inline constexpr int kSpotRadius = 8;
inline constexpr int kPulseMs = 1400;
inline constexpr int kNextStopMs = 80;

struct TourStop {
    QPointer<QWidget> target;
    QString label;
    QString popup_title;
    QString popup_body;
    std::function<void()> navigate;
    // The rectangle the chip points at, in the target's coordinates, asked
    // at every placement; none: the anchor cannot be had now.
    std::function<std::optional<QRect>()> anchor_rect_fn;
};

// The dim over the whole window, with an optional lit hole.  Clicks go
// through it to the window.
class TourOverlay : public QWidget {
    Q_OBJECT
public:
    explicit TourOverlay(QWidget* window);
    void set_spotlight(std::optional<QRect> rect);
    std::optional<QRect> spotlight() const { return spot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QRect> spot_;
};

// One stop's chip: "Click: …" with a pulsing dot.
class TourChip : public QFrame {
    Q_OBJECT
public:
    // The explanation runs through `ui`.
    TourChip(controls::UiPorts& ui, const TourStop& stop, QWidget* window);
    // Moves under the anchor; the anchor in the window's coordinates, or
    // none when the chip cannot be placed.
    std::optional<QRect> place();
    void dismiss();
    bool is_dismissed() const { return dismissed_; }
    bool was_clicked() const { return clicked_; }
    QLabel* label() const { return label_; }
    QPropertyAnimation* pulse() const { return pulse_; }

signals:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    controls::UiPorts& ui_;
    TourStop stop_;
    QPointer<QWidget> window_;
    QLabel* label_ = nullptr;
    QPropertyAnimation* pulse_ = nullptr;
    bool clicked_ = false;
    bool dismissed_ = false;
};

// The explanation of one stop: a modal card over the window.
class TourExplanation : public QDialog {
    Q_OBJECT
public:
    TourExplanation(const TourStop& stop, QWidget* parent);
    QPushButton* next_button() const { return next_; }

private:
    QPushButton* next_ = nullptr;
};
// Runs the stop's explanation modally over `window`, through `ui`; returns
// when it is closed.
void run_explanation(controls::UiPorts& ui, const TourStop& stop, QWidget* window);

class TourChipController : public QObject {
    Q_OBJECT
public:
    // Its chips run their explanations through `ui`.
    TourChipController(controls::UiPorts& ui, QWidget* window);
    ~TourChipController() override;

    void start_tour(const std::vector<TourStop>& stops);
    void stop_tour();
    bool running() const { return running_; }
    int position() const { return pos_; }
    int stop_count() const { return static_cast<int>(stops_.size()); }
    TourChip* chip() const { return chip_; }
    TourOverlay* overlay() const { return overlay_; }
    QPushButton* skip_button() const { return skip_; }
    QLabel* progress_label() const { return progress_; }
    // Places the dim, the chip and the buttons again now.
    void place_all();

signals:
    void tour_finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_next();

    controls::UiPorts& ui_;
    QPointer<QWidget> window_;
    std::vector<TourStop> stops_;
    int pos_ = -1;
    QPointer<TourChip> chip_;
    QPointer<TourOverlay> overlay_;
    QPointer<QPushButton> skip_;
    QPointer<QLabel> progress_;
    bool running_ = false;
    bool place_queued_ = false;
};

// The main window's stops, built now from what exists and shows.
std::vector<TourStop> dashboard_stops(dashboard::Dashboard& window);
// The window's controller (the last one made), or null.
TourChipController* tour_of(dashboard::Dashboard& window);
// Ends a running tour, then starts the window's tour when it has a stop.
void start_dashboard_tour(dashboard::Dashboard& window);

}  // namespace orvane::gui::tour
