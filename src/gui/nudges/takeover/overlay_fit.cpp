#include "gui/nudges/takeover/overlay_fit.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "gui/theme/palettes.h"

namespace orvane::gui::overlay_fit {

namespace {

ScreenSeam& seam() {
    static ScreenSeam s;
    return s;
}

QPointer<QScreen>& forced_screen_slot() {
    static QPointer<QScreen> s;
    return s;
}
int g_forced_height = 0;
std::optional<QRect> g_forced_rect;

QRect usable_of(QScreen* screen) {
    if (!screen) return {};
    if (seam().usable) return seam().usable(screen);
    return screen->availableGeometry();
}

constexpr const char* kScrollStyle =
    "QScrollArea { background: transparent; border: none; }"
    "QScrollArea > QWidget > QWidget { background: transparent; }"
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0 2px 0; border: none; }"
    "QScrollBar::handle:vertical { background: #323848; border-radius: 4px; min-height: 30px; }"
    "QScrollBar::handle:vertical:hover { background: #3f4659; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none; background: none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

// The region's preferred height is the one fit_scroll chose: the scroll
// area's own hint keeps the content's size from an earlier fit (a row
// folded, a panel hidden), which would leave an empty band in the card.
class PinnedScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        QSize s = QScrollArea::sizeHint();
        if (minimumHeight() > 0) s.setHeight(minimumHeight());
        return s;
    }
};

}  // namespace

void install_screen_seam(ScreenSeam s) { seam() = std::move(s); }
void reset_screen_seam() { seam() = {}; }

std::vector<QScreen*> all_screens() {
    if (seam().screens) return seam().screens();
    const auto list = QGuiApplication::screens();
    return {list.begin(), list.end()};
}

void force_screen(QScreen* screen) { forced_screen_slot() = screen; }
QScreen* forced_screen() { return forced_screen_slot().data(); }

void force_height(int px) { g_forced_height = px > 0 ? px : 0; }
int forced_height() { return g_forced_height; }

void force_rect(std::optional<QRect> rect) {
    if (rect && rect->width() > 0 && rect->height() > 0) g_forced_rect = *rect;
    else g_forced_rect.reset();
}
std::optional<QRect> forced_rect() { return g_forced_rect; }

bool is_forced() { return g_forced_height > 0 || g_forced_rect.has_value(); }

QScreen* target_screen() {
    if (QScreen* f = forced_screen()) return f;
    QScreen* s = nullptr;
    if (seam().under_cursor) s = seam().under_cursor();
    else s = QGuiApplication::screenAt(QCursor::pos());
    if (s) return s;
    if (seam().primary) return seam().primary();
    return QGuiApplication::primaryScreen();
}

std::optional<QRect> screen_rect(QScreen* screen) {
    const QRect r = usable_of(screen);
    if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
    return r;
}

std::optional<QRect> target_rect(QScreen* screen) {
    if (g_forced_rect) return g_forced_rect;
    if (g_forced_height > 0) return std::nullopt;
    return screen_rect(screen ? screen : target_screen());
}

int available_height(QScreen* screen) {
    if (g_forced_height > 0) return g_forced_height;
    if (g_forced_rect) return g_forced_rect->height();
    QScreen* s = screen ? screen : target_screen();
    if (!s) return FALLBACK_H;
    const int usable = usable_of(s).height();
    if (usable > 0) return usable;
    const int full = s->geometry().height();
    return full > 0 ? full : FALLBACK_H;
}

Budget budget(int avail_h) {
    const int h = avail_h > 0 ? avail_h : available_height();
    return Budget{h, std::min(h, std::max(MIN_CARD_CAP, h - 2 * CARD_MARGIN)), h < COMPACT_BELOW};
}

void relax(std::initializer_list<QLayout*> layouts) {
    for (QLayout* l : layouts)
        if (l) l->setSizeConstraint(QLayout::SetNoConstraint);
}

QMargins unconfine(QLayout* outer) {
    if (outer && outer->contentsMargins() != QMargins(0, 0, 0, 0)) outer->setContentsMargins(0, 0, 0, 0);
    return {};
}

QMargins confine(QWidget* window, QLayout* outer, std::optional<QRect> rect) {
    if (!window || !outer) return {};
    if (!rect) rect = target_rect();
    if (!rect) return {};
    const QRect w = window->geometry();
    const int left = std::max(0, rect->x() - w.x());
    const int top = std::max(0, rect->y() - w.y());
    const int right = std::max(0, w.x() + w.width() - (rect->x() + rect->width()));
    const int bottom = std::max(0, w.y() + w.height() - (rect->y() + rect->height()));
    // A rectangle that leaves no room inside the window: margins that cannot
    // be honoured are cleared, never left at old values.
    if (left + right >= w.width() || top + bottom >= w.height()) return unconfine(outer);
    const QMargins m(left, top, right, bottom);
    if (outer->contentsMargins() != m) outer->setContentsMargins(m);
    return m;
}

QScrollArea* make_scroll(QWidget* parent) {
    auto* scroll = new PinnedScroll(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    gui::theme::palettes::set_stylesheet(scroll, QString::fromLatin1(kScrollStyle));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    return scroll;
}

int body_height_for(QWidget* widget, int width) {
    if (!widget) return 0;
    // A body that wraps is as tall as its layout at that width: the size
    // hints of wrapped lines are taken at a guessed width, and an expanded
    // reason taller there would leave an empty band above the buttons.
    if (QLayout* l = widget->layout(); l && l->hasHeightForWidth())
        return std::max({0, l->totalHeightForWidth(width), l->totalMinimumHeightForWidth(width)});
    return std::max({0, widget->minimumSizeHint().height(), widget->sizeHint().height()});
}

int fit_scroll(QScrollArea* scroll, QWidget* body, int inner_width, int chrome, const Budget& fit) {
    const int body_max = std::max(MIN_BODY_H, fit.max_card_h - chrome);
    const int want = body_height_for(body, inner_width);
    const int body_min = std::clamp(want, 0, body_max);
    if (scroll) {
        // Setting a height triggers a layout, so only what changed is set.
        if (scroll->maximumHeight() != body_max) scroll->setMaximumHeight(body_max);
        if (scroll->minimumHeight() != body_min) scroll->setMinimumHeight(body_min);
    }
    return body_max;
}

}  // namespace orvane::gui::overlay_fit
