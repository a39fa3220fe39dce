#include "gui/flashcards/learning/card_rows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace orvane::gui::learning {

namespace {

constexpr int kOuter = 3;     // gap above and below a row's card
constexpr int kPad = 12;      // inside a row's card
constexpr int kTopLine = 22;  // the chip and the links
constexpr int kGap = 8;       // below the top line
constexpr int kBackGap = 4;   // between front and back
constexpr int kLinkGap = 14;  // between the two links

QFont px_font(const QFont& base, int px, int weight) {
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

}  // namespace

CardRowList::CardRowList(bool fit_height, QWidget* parent)
    : QAbstractScrollArea(parent),
      fit_height_(fit_height),
      // The scrolling list keeps its right edge clear of the scroll bar.
      right_room_(fit_height ? 0 : 4),
      chip_font_(px_font(font(), 11, QFont::DemiBold)),
      link_font_(px_font(font(), 12, QFont::Medium)),
      front_font_(px_font(font(), 13, QFont::Normal)),
      back_font_(px_font(font(), 12, QFont::Normal)),
      front_metrics_(front_font_),
      back_metrics_(back_font_),
      link_metrics_(link_font_),
      chip_metrics_(chip_font_) {
    setObjectName(QStringLiteral("cardRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, false);
    if (fit_height_) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    verticalScrollBar()->setSingleStep(24);
    tops_.push_back(0);
}

CardRowList::~CardRowList() = default;

int CardRowList::text_width(int row_width) const { return std::max(40, row_width - 2 * kPad - right_room_); }

namespace {

// Characters whose advances add up to the text's width: Latin, Greek,
// Cyrillic, kana and CJK ideographs, Hangul syllables, full-width forms
// (no combining marks, no scripts that shape or run right to left).
bool adds_up(char16_t c) {
    return c < 0x0300 || (c >= 0x0370 && c < 0x0530) || (c >= 0x3000 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0) ||
           (c >= 0xFF00 && c < 0xFFF0);
}

}  // namespace

int CardRowList::quick_height(const QFontMetrics& fm, std::vector<qint16>& advances, const QString& text,
                              int width) const {
    // Laying out every card's text to learn whether it wraps costs more
    // than a 5000-card deck can spend: one line when it surely fits by its
    // length, or when the sum of its characters' advances (with room to
    // spare) does.  0: undecided.
    const int line = fm.height();
    if (text.contains(QLatin1Char('\n'))) return 0;
    if (static_cast<qint64>(text.size()) * fm.maxWidth() <= width) return line;
    if (advances.empty()) advances.assign(0x10000, -1);
    qint64 sum = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!adds_up(c)) return 0;
        qint16& a = advances[c];
        if (a < 0) a = static_cast<qint16>(fm.horizontalAdvance(ch));
        sum += a;
    }
    return sum + sum / 50 + 2 <= width ? line : 0;
}

int CardRowList::text_height(const QFontMetrics& fm, std::vector<qint16>& advances, const QString& text,
                             int width) const {
    if (const int quick = quick_height(fm, advances, text, width)) return quick;
    return fm.boundingRect(QRect(0, 0, width, 1000000), Qt::TextWordWrap, text).height();
}

int CardRowList::row_height(const CardRow& r, int width, bool* exact) const {
    const std::size_t key = qHash(r.front) ^ (qHash(r.back) * 31u);
    const QString id = QString::fromStdString(r.id);
    const auto it = heights_.constFind(id);
    if (it != heights_.constEnd() && it->width == width && it->key == key) {
        if (exact) *exact = true;
        return it->height;
    }
    const int tw = text_width(width);
    int front = 0, back = 0;
    if (exact) {
        // A guess for text that would have to be laid out; the row is
        // measured when it is about to show.
        front = quick_height(front_metrics_, front_advances_, r.front, tw);
        back = r.back.isEmpty() ? 0 : quick_height(back_metrics_, back_advances_, r.back, tw);
        if (front == 0 || (!r.back.isEmpty() && back == 0)) {
            *exact = false;
            const auto guess = [tw](const QFontMetrics& fm, const QString& t) {
                const int lines = static_cast<int>(t.count(QLatin1Char('\n'))) + 1 +
                                  static_cast<int>(static_cast<qint64>(t.size()) * fm.averageCharWidth() / tw);
                return lines * fm.height();
            };
            int h = kOuter + kPad + kTopLine + kGap + (front ? front : guess(front_metrics_, r.front));
            if (!r.back.isEmpty()) h += kBackGap + (back ? back : guess(back_metrics_, r.back));
            return h + kPad + kOuter;
        }
        *exact = true;
    } else {
        front = text_height(front_metrics_, front_advances_, r.front, tw);
        back = r.back.isEmpty() ? 0 : text_height(back_metrics_, back_advances_, r.back, tw);
    }
    int h = kOuter + kPad + kTopLine + kGap + front;
    if (!r.back.isEmpty()) h += kBackGap + back;
    h += kPad + kOuter;
    heights_.insert(id, {width, key, h});
    return h;
}

void CardRowList::set_rows(std::vector<CardRow> rows) {
    rows_ = std::move(rows);
    laid_width_ = -1;
    relayout();
    viewport()->update();
}

void CardRowList::relayout() {
    // Heights depend on the width.  Until a layout (or a resize) has given
    // the list one, the page's list measures at the width of the nearest
    // laid-out ancestor (less the section's margins), so a section that
    // opens animates to about the right height; the scrolling list waits.
    int width = viewport()->width();
    bool guessed = false;
    if (!testAttribute(Qt::WA_Resized)) {
        if (!fit_height_) return;
        width = 0;
        for (QWidget* up = parentWidget(); up && width <= 0; up = up->parentWidget())
            if (up->testAttribute(Qt::WA_Resized)) width = up->width() - 2 * kPad - 8;
        if (width <= 0) width = 600;
        guessed = true;
    }
    if (width == laid_width_) return;
    laid_width_ = guessed ? -1 : width;
    tops_.assign(1, 0);
    tops_.reserve(rows_.size() + 1);
    // The page's list shows every row at once: each is measured.  The
    // scrolling list guesses the rows it cannot measure cheaply and
    // measures them as they come into view.
    exact_.assign(rows_.size(), true);
    int y = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        bool exact = true;
        y += row_height(rows_[i], width, fit_height_ ? nullptr : &exact);
        exact_[i] = exact;
        tops_.push_back(y);
    }
    total_ = y;
    if (fit_height_) {
        setFixedHeight(total_ + 2 * frameWidth());
    } else {
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total_ - viewport()->height()));
    }
}

void CardRowList::measure_visible() {
    if (fit_height_ || laid_width_ < 0) return;
    const int width = laid_width_;
    const int scroll = verticalScrollBar()->value();
    const int bottom = scroll + viewport()->height();
    int first_changed = -1;
    for (int row = std::max(0, row_at(scroll)); row >= 0 && row < static_cast<int>(rows_.size()); ++row) {
        const std::size_t i = static_cast<std::size_t>(row);
        if (tops_[i] > bottom) break;
        if (exact_[i]) continue;
        exact_[i] = true;
        const int h = row_height(rows_[i], width, nullptr);
        const int delta = h - (tops_[i + 1] - tops_[i]);
        if (delta == 0) continue;
        for (std::size_t k = i + 1; k < tops_.size(); ++k) tops_[k] += delta;
        if (first_changed < 0) first_changed = row;
    }
    if (first_changed < 0) return;
    total_ = tops_.back();
    verticalScrollBar()->setRange(0, std::max(0, total_ - viewport()->height()));
}

QSize CardRowList::sizeHint() const {
    if (!fit_height_) return QAbstractScrollArea::sizeHint();
    return {QAbstractScrollArea::sizeHint().width(), total_ + 2 * frameWidth()};
}

int CardRowList::row_at(int y) const {
    // The last row whose top is at or above y.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    const int row = static_cast<int>(it - tops_.begin()) - 1;
    return row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

QRect CardRowList::row_rect(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || row + 1 >= static_cast<int>(tops_.size())) return {};
    const int scroll = fit_height_ ? 0 : verticalScrollBar()->value();
    return {0, tops_[static_cast<std::size_t>(row)] - scroll, viewport()->width(),
            tops_[static_cast<std::size_t>(row) + 1] - tops_[static_cast<std::size_t>(row)]};
}

QRect CardRowList::card_rect(const QRect& rect) const { return rect.adjusted(0, kOuter, -right_room_, -kOuter); }

QRect CardRowList::link_in(const QRect& rect, bool paused, Link which) const {
    // Delete at the right end, Pause or Resume before it.
    const QRect card = card_rect(rect);
    const int del_w = link_metrics_.horizontalAdvance(QStringLiteral("Delete")) + 8;
    const int pause_w =
        link_metrics_.horizontalAdvance(paused ? QStringLiteral("Resume") : QStringLiteral("Pause")) + 8;
    const QRect del(card.right() - kPad - del_w + 1, card.top() + kPad, del_w, kTopLine);
    if (which == Link::Delete) return del;
    return {del.left() - kLinkGap - pause_w, card.top() + kPad, pause_w, kTopLine};
}

QRect CardRowList::link_rect(int row, Link link) const {
    const QRect rect = row_rect(row);
    if (rect.isEmpty()) return {};
    return link_in(rect, rows_[static_cast<std::size_t>(row)].state == CardState::Paused, link);
}

void CardRowList::paint_row(QPainter& p, const CardRow& r, const QRect& rect) const {
    p.save();
    const QRect card = card_rect(rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, QColor(255, 255, 255, 8));
    p.setPen(QPen(QColor(255, 255, 255, 20), 1));
    p.drawPath(path);
    p.setClipRect(card);

    const QColor colour(state_colour(r.state));
    const QString name = state_name(r.state);
    const QRect chip(card.left() + kPad, card.top() + kPad + 1, chip_metrics_.horizontalAdvance(name) + 16,
                     kTopLine - 2);
    QColor fill = colour;
    fill.setAlpha(40);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
    p.fillPath(pill, fill);
    p.setFont(chip_font_);
    p.setPen(colour);
    p.drawText(chip, Qt::AlignCenter, name);

    const bool paused = r.state == CardState::Paused;
    p.setFont(link_font_);
    p.setPen(QColor(QStringLiteral("#c9d1dc")));
    p.drawText(link_in(rect, paused, Link::Pause), Qt::AlignCenter,
               paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    p.setPen(QColor(QStringLiteral("#e98a8a")));
    p.drawText(link_in(rect, paused, Link::Delete), Qt::AlignCenter, QStringLiteral("Delete"));

    const int tw = text_width(rect.width());
    int y = card.top() + kPad + kTopLine + kGap;
    const int fh = text_height(front_metrics_, front_advances_, r.front, tw);
    p.setFont(front_font_);
    p.setPen(r.dim_front ? QColor(QStringLiteral("#6a727f")) : QColor(QStringLiteral("#E6EAF0")));
    p.drawText(QRect(card.left() + kPad, y, tw, fh), Qt::TextWordWrap, r.front);
    y += fh;
    if (!r.back.isEmpty()) {
        y += kBackGap;
        const int bh = text_height(back_metrics_, back_advances_, r.back, tw);
        p.setFont(back_font_);
        p.setPen(QColor(QStringLiteral("#9aa3b2")));
        p.drawText(QRect(card.left() + kPad, y, tw, bh), Qt::TextWordWrap, r.back);
    }
    p.restore();
}

void CardRowList::paintEvent(QPaintEvent* event) {
    relayout();
    measure_visible();
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect area = event->rect();
    const int scroll = fit_height_ ? 0 : verticalScrollBar()->value();
    for (int row = std::max(0, row_at(area.top() + scroll)); row < static_cast<int>(rows_.size()); ++row) {
        const QRect rect = row_rect(row);
        if (rect.top() > area.bottom()) break;
        paint_row(p, rows_[static_cast<std::size_t>(row)], rect);
    }
}

void CardRowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) relayout();
    if (!fit_height_) {
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total_ - viewport()->height()));
    }
}

void CardRowList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int scroll = fit_height_ ? 0 : verticalScrollBar()->value();
    const int row = row_at(pos.y() + scroll);
    if (row < 0) return;
    for (auto link : {Link::Pause, Link::Delete}) {
        if (!link_rect(row, link).contains(pos)) continue;
        // After this click's event has ended: the action rebuilds the rows.
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<CardRowList>(this), id = rows_[static_cast<std::size_t>(row)].id, link] {
                if (self && self->on_link) self->on_link(id, link);
            },
            Qt::QueuedConnection);
        event->accept();
        return;
    }
}

void CardRowList::wheelEvent(QWheelEvent* event) {
    if (fit_height_) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

}  // namespace orvane::gui::learning
