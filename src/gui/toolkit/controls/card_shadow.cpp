#include "gui/toolkit/controls/card_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>

#include "gui/theme/tokens.h"

namespace orvane::gui::controls {

namespace {

using TileKey = std::tuple<int, int, long, long, int, unsigned>;

struct Cache {
    // Least recently used first.
    std::list<std::pair<TileKey, std::shared_ptr<const ShadowTile>>> order;
    std::map<TileKey, decltype(order)::iterator> index;
    ShadowStats stats;
};

Cache& cache() {
    static auto* c = new Cache();  // pixmaps must not outlive the application's end
    return *c;
}

int ceil_int(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }

std::shared_ptr<const ShadowTile> make_tile(int width, int height, double radius, double blur, int pad,
                                            const QColor& colour, int edge) {
    const int reach = ceil_int(blur);
    const int margin = std::max(0, pad - reach);
    const int sil_w = width + 2 * margin, sil_h = height + 2 * margin;

    QPixmap silhouette(sil_w, sil_h);
    silhouette.fill(Qt::transparent);
    {
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
        p.drawRoundedRect(QRectF(margin, margin, width, height), r, r);
    }

    // The shadow is thrown sideways far enough to clear the shape that
    // casts it; the cut below starts on an even column.
    int shift = sil_w + reach;
    if ((shift + margin - pad) % 2 != 0) shift += 1;

    QGraphicsScene scene;
    auto* item = scene.addPixmap(silhouette);
    auto* effect = new QGraphicsDropShadowEffect();
    effect->setBlurRadius(blur);
    effect->setColor(colour);
    effect->setOffset(shift, 0);
    item->setGraphicsEffect(effect);

    const int img_w = shift + sil_w + reach, img_h = sil_h + 2 * reach;
    QImage image(img_w, img_h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, img_w, img_h), QRectF(0, -reach, img_w, img_h));
    }
    item->setGraphicsEffect(nullptr);
    scene.clear();

    auto tile = std::make_shared<ShadowTile>();
    tile->picture = QPixmap::fromImage(
        image.copy(QRect(shift + margin - pad, margin + reach - pad, width + 2 * pad, height + 2 * pad)));
    tile->pad = pad;
    tile->width = width;
    tile->height = height;
    tile->edge = edge;
    return tile;
}

}  // namespace

ShadowStats& shadow_stats() { return cache().stats; }

void clear_shadow_cache() {
    Cache& c = cache();
    c.order.clear();
    c.index.clear();
    c.stats = {};
}

int shadow_cache_size() { return static_cast<int>(cache().order.size()); }

int shadow_edge(double radius, double blur) { return ceil_int(radius) + 2 + ceil_int(kShadowReach * blur); }

int shadow_tile_length(int length, int edge) {
    const int shortest = 2 * edge + 2;
    if (length <= shortest) return length;
    return shortest + ((length - shortest) % 2);
}

std::shared_ptr<const ShadowTile> tile_for(int width, int height, double radius, double blur, int pad,
                                           const QColor& colour) {
    const int edge = shadow_edge(radius, blur);
    const int tw = shadow_tile_length(width, edge), th = shadow_tile_length(height, edge);
    const TileKey key{tw, th, std::lround(radius * 4), std::lround(blur * 4), pad, colour.rgba()};
    Cache& c = cache();
    if (auto it = c.index.find(key); it != c.index.end()) {
        c.order.splice(c.order.end(), c.order, it->second);
        ++c.stats.hits;
        return it->second->second;
    }
    auto tile = make_tile(tw, th, radius, blur, pad, colour, edge);
    c.order.emplace_back(key, tile);
    c.index[key] = std::prev(c.order.end());
    ++c.stats.made;
    while (static_cast<int>(c.order.size()) > kMaxShadowTiles) {
        c.index.erase(c.order.front().first);
        c.order.pop_front();
    }
    return tile;
}

QRect frame_rect(const QWidget* widget) {
    if (!widget) return {};
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame;
        if (!box->title().isEmpty()) opt.subControls |= QStyle::SC_GroupBoxLabel;
        if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, box);
        if (frame.isValid() && !frame.isEmpty()) return frame;
    }
    return widget->rect();
}

std::vector<ShadowSpan> shadow_spans(int length, int tile_length, int pad, int edge) {
    if (tile_length == length) return {{0, length + 2 * pad, 0, length + 2 * pad}};
    const int end = pad + edge;
    const int total = length + 2 * pad, source_total = tile_length + 2 * pad;
    return {{0, end, 0, end},
            {end, source_total - 2 * end, end, total - 2 * end},
            {source_total - end, end, total - end, end}};
}

std::vector<QRect> shadow_shown_parts(int fw, int fh, int pad, int drop, int inset, int rim) {
    const int total_w = fw + 2 * pad, total_h = fh + 2 * pad;
    const int left = pad, top = pad - drop, right = left + fw, bottom = top + fh;
    rim = std::clamp(rim, 0, std::min(fw / 2, fh / 2));
    const int in_top = std::clamp(top + rim, 0, total_h);
    const int in_bottom = std::max(in_top, std::min(bottom - rim, total_h));
    const int in_left = left + rim, in_right = right - rim;
    std::vector<QRect> parts = {
        {0, 0, total_w, in_top},
        {0, in_bottom, total_w, total_h - in_bottom},
        {0, in_top, in_left, in_bottom - in_top},
        {in_right, in_top, total_w - in_right, in_bottom - in_top},
    };
    // The rounded corners let the shadow through just inside the bands.
    const int k = std::min({inset, fw / 2, fh / 2}) - rim;
    if (k > 0) {
        for (int x : {in_left, in_right - k})
            for (int y : {top + rim, bottom - rim - k}) {
                const int y0 = std::max(y, in_top), y1 = std::min(y + k, in_bottom);
                if (y1 > y0) parts.emplace_back(x, y0, k, y1 - y0);
            }
    }
    std::erase_if(parts, [](const QRect& r) { return r.width() <= 0 || r.height() <= 0; });
    return parts;
}

CardShadowEffect::CardShadowEffect(QObject* parent, double blur, double y, std::optional<QColor> color,
                                   std::optional<double> radius)
    : QGraphicsEffect(parent),
      blur_(blur),
      y_(y),
      color_(color.value_or(QColor(0, 0, 0, 60))),
      radius_(radius.value_or(theme::RADIUS_MD)) {}

QRectF CardShadowEffect::boundingRectFor(const QRectF& rect) const {
    return rect.united(rect.translated(0, y_).adjusted(-blur_, -blur_, blur_, blur_));
}

void CardShadowEffect::draw(QPainter* painter) {
    QWidget* card = qobject_cast<QWidget*>(parent());
    try {
        draw_shadow(painter, card);
    } catch (...) {
        // The card is still painted.
    }
    try {
        draw_card(painter, card);
    } catch (...) {
    }
}

void CardShadowEffect::draw_shadow(QPainter* painter, QWidget* card) {
    if (!card || color_.alpha() == 0) return;
    const QRect frame = frame_rect(card);
    if (frame.width() < 2 || frame.height() < 2) return;
    const QTransform dt = painter->deviceTransform();
    if (dt.type() > QTransform::TxScale || !dt.isInvertible()) return;
    const double scale = dt.m11() == 0 ? 1.0 : std::abs(dt.m11());

    const QRectF dev = dt.mapRect(QRectF(frame));
    const int fx = static_cast<int>(std::lround(dev.left())), fy = static_cast<int>(std::lround(dev.top()));
    const int fw = static_cast<int>(std::lround(dev.right())) - fx;
    const int fh = static_cast<int>(std::lround(dev.bottom())) - fy;
    if (fw < 2 || fh < 2) return;

    const double radius = radius_ * scale;
    const int pad = ceil_int(blur_ * scale);
    const int drop = static_cast<int>(std::lround(y_ * scale));
    auto tile = tile_for(fw, fh, radius, blur_, pad, color_);

    const PlanKey key{fw, fh, drop, tile.get()};
    if (!(key == plan_key_) || !plan_tile_) {
        plan_.clear();
        const int inset = ceil_int(radius) + 1, rim = ceil_int(scale) + 1;
        const auto cols = shadow_spans(fw, tile->width, pad, tile->edge);
        const auto rows = shadow_spans(fh, tile->height, pad, tile->edge);
        for (const QRect& part : shadow_shown_parts(fw, fh, pad, drop, inset, rim))
            for (const ShadowSpan& row : rows)
                for (const ShadowSpan& col : cols) {
                    const QRect target = part & QRect(col.dst, row.dst, col.dst_len, row.dst_len);
                    if (target.isEmpty()) continue;
                    const bool x_one = col.src_len == col.dst_len, y_one = row.src_len == row.dst_len;
                    const QRect source(x_one ? col.src + (target.x() - col.dst) : col.src,
                                       y_one ? row.src + (target.y() - row.dst) : row.src,
                                       x_one ? target.width() : col.src_len, y_one ? target.height() : row.src_len);
                    if (source.isEmpty()) continue;
                    plan_.push_back({target, source});
                }
        plan_key_ = key;
        plan_tile_ = tile;
    }

    painter->save();
    painter->setWorldTransform(dt.inverted(), true);
    painter->translate(fx - pad, fy - pad + drop);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (see_through_) {
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(-1, -1 - std::abs(drop), fw + 2.0 * pad + 2, fh + 2.0 * pad + 2 + 2 * std::abs(drop)));
        outside.addRoundedRect(QRectF(pad, pad - drop, fw, fh), radius, radius);
        painter->setClipPath(outside, Qt::IntersectClip);
    }
    for (const Piece& piece : plan_) painter->drawPixmap(piece.target, tile->picture, piece.source);
    painter->restore();
}

void CardShadowEffect::draw_card(QPainter* painter, QWidget* card) {
    if (card) {
        const QTransform wt = painter->worldTransform();
        const QPoint at = card->mapTo(card->window(), QPoint(0, 0));
        if (wt.type() <= QTransform::TxTranslate && std::abs(wt.dx() - at.x()) <= 0.01 &&
            std::abs(wt.dy() - at.y()) <= 0.01) {
            // Qt draws the source at the card's offset itself.
            painter->save();
            painter->setWorldTransform(QTransform());
            drawSource(painter);
            painter->restore();
            return;
        }
    }
    // A grab of one panel, a scaled or shifted painter: a fresh copy, never
    // the effect's cached source picture (Qt would go on drawing that at the
    // card's old place after a scroll moved the card without a repaint).
    if (!card || card->width() <= 0 || card->height() <= 0) return;
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap copy(static_cast<int>(std::ceil(card->width() * dpr)), static_cast<int>(std::ceil(card->height() * dpr)));
    copy.setDevicePixelRatio(dpr);
    copy.fill(Qt::transparent);
    card->render(&copy, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(0, 0, copy);
    ++copies_;
}

CardShadowEffect* add_card_shadow(QWidget* widget, double blur, double y, int alpha, std::optional<double> radius) {
    if (!widget) return nullptr;
    auto* effect = new CardShadowEffect(widget, blur, y, QColor(0, 0, 0, alpha), radius);
    widget->setGraphicsEffect(effect);
    return effect;
}

}  // namespace orvane::gui::controls
