// A soft drop shadow for card-shaped widgets that costs almost nothing to
// repaint.  Qt's live drop shadow renders the whole card offscreen, blurs a
// copy and draws both on every repaint of anything inside it; a card's
// shadow does not change shape while it scrolls, so this effect draws it
// from a small picture made once by Qt's own drop-shadow blur (same blur,
// same falloff), cut as a nine-slice so one picture serves cards of any
// size, and paints the card itself straight onto the window.
//
// It assumes the card paints an opaque rounded rectangle over its frame:
// the part of the shadow under the card is not drawn.
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::gui::controls {

// How many blur radii from a corner the shadow along an edge keeps changing.
inline constexpr int kShadowReach = 3;
// The bound of the tile cache.
inline constexpr int kMaxShadowTiles = 48;

// One blurred picture (device pixels) of a rounded rect's shadow with `pad`
// pixels of room on every side; width and height are the silhouette's.
struct ShadowTile {
    QPixmap picture;
    int pad = 0;
    int width = 0;
    int height = 0;
    int edge = 0;
};

// Tiles served from the cache and tiles painted; for measurement.
struct ShadowStats {
    int hits = 0;
    int made = 0;
};
ShadowStats& shadow_stats();
void clear_shadow_cache();
int shadow_cache_size();

// The tile for a frame of width x height (device pixels), made when missing.
std::shared_ptr<const ShadowTile> tile_for(int width, int height, double radius, double blur, int pad,
                                           const QColor& colour);
// Where the widget paints its card: a group box's frame below its title,
// otherwise the whole widget.
QRect frame_rect(const QWidget* widget);

// The pieces of the drawing, exposed for tests.
// How far from a corner the shadow along an edge still changes.
int shadow_edge(double radius, double blur);
// The length a tile is made for, for a frame of `length`.
int shadow_tile_length(int length, int edge);
struct ShadowSpan {
    int src, src_len, dst, dst_len;
    bool operator==(const ShadowSpan&) const = default;
};
// Nine-slice spans in one direction, from the picture's and the shadow's
// top-left.
std::vector<ShadowSpan> shadow_spans(int length, int tile_length, int pad, int edge);
// The parts of the shadow not under the card, from the shadow's top-left.
std::vector<QRect> shadow_shown_parts(int fw, int fh, int pad, int drop, int inset, int rim);

class CardShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CardShadowEffect(QObject* parent = nullptr, double blur = 24.0, double y = 4.0,
                              std::optional<QColor> color = std::nullopt, std::optional<double> radius = std::nullopt);

    double blurRadius() const { return blur_; }
    double yOffset() const { return y_; }
    QColor color() const { return color_; }
    double cornerRadius() const { return radius_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

    // How often the card was painted through a fresh copy (a grab of one
    // panel, a scaled painter) rather than straight onto the window.
    int copies_made() const { return copies_; }
    // For a card whose fill lets what is under it through (a tint that
    // fades in): the shadow keeps off the card's rounded shape, or it would
    // show through the fill at the corners.
    void set_see_through(bool on) { see_through_ = on; }
    bool see_through() const { return see_through_; }

protected:
    void draw(QPainter* painter) override;

private:
    void draw_shadow(QPainter* painter, QWidget* card);
    void draw_card(QPainter* painter, QWidget* card);

    struct Piece {
        QRect target, source;
    };
    struct PlanKey {
        int fw = -1, fh = -1, drop = 0;
        const ShadowTile* tile = nullptr;
        bool operator==(const PlanKey&) const = default;
    };

    double blur_, y_;
    QColor color_;
    double radius_;
    bool see_through_ = false;
    PlanKey plan_key_;
    std::vector<Piece> plan_;
    std::shared_ptr<const ShadowTile> plan_tile_;
    int copies_ = 0;
};

// Puts a CardShadowEffect in black at `alpha` on the widget and answers it.
CardShadowEffect* add_card_shadow(QWidget* widget, double blur = 24, double y = 4, int alpha = 60,
                                  std::optional<double> radius = std::nullopt);

}  // namespace orvane::gui::controls
