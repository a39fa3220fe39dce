#include "gui/day/goals_view/goal_card.h"

#include <QHash>
#include <QPair>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "gui/day/goals_view/goals_view.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::goals_view {

namespace tk = theme;

namespace {

constexpr int kPadLeft = 12, kPadRight = 8, kPadTop = 8, kPadBottom = 8;
constexpr int kButtonHeight = 26, kButtonGap = 6, kButtonPad = 9;
constexpr int kChipHeight = 18, kGap = 8, kBarHeight = 6, kProgressRow = 14, kRowGap = 6;

QFont sized(const QFont& base, int px, QFont::Weight weight, double spacing = 0) {
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(weight);
    if (spacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QColor rgba_color(int r, int g, int b, double a) { return QColor(r, g, b, static_cast<int>(a * 255)); }

}  // namespace

// What every card of one tree measures with: the fonts and their metrics,
// made once for a base font, and the widths of the buttons' words and the
// heights of wrapped titles, kept across redraws (the same few words, the
// same titles at the same width).
struct CardMeasures {
    struct Fonts {
        QFont base;
        QFont button, due, chip, title, percent;
        QFontMetrics button_m{QFont()}, due_m{QFont()}, chip_m{QFont()}, title_m{QFont()}, percent_m{QFont()};
    };
    Fonts fonts;
    bool made = false;
    QHash<QString, int> widths;
    QHash<QPair<QString, int>, int> heights;
};

std::shared_ptr<CardMeasures> make_card_measures() { return std::make_shared<CardMeasures>(); }

namespace {

using Fonts = CardMeasures::Fonts;

int advance_of(CardMeasures& m, const QString& text) {
    auto it = m.widths.constFind(text);
    if (it != m.widths.constEnd()) return *it;
    if (m.widths.size() > 256) m.widths.clear();
    return m.widths.insert(text, m.fonts.button_m.horizontalAdvance(text)).value();
}

int title_height(CardMeasures& m, const QString& title, int width) {
    const QPair<QString, int> key(title, width);
    auto it = m.heights.constFind(key);
    if (it != m.heights.constEnd()) return *it;
    if (m.heights.size() > 8192) m.heights.clear();
    return m.heights
        .insert(key, m.fonts.title_m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title).height())
        .value();
}

const Fonts& fonts_for(CardMeasures& m, const QFont& base) {
    Fonts& f = m.fonts;
    if (!m.made || !(f.base == base)) {
        // Words measured in another font no longer fit.
        m.widths.clear();
        m.heights.clear();
        f.base = base;
        f.button = sized(base, 12, QFont::Normal);
        f.due = sized(base, 12, QFont::DemiBold);
        f.chip = sized(base, 10, QFont::Bold, 1.0);
        f.title = sized(base, 14, QFont::DemiBold);
        f.percent = sized(base, 11, QFont::Normal);
        f.button_m = QFontMetrics(f.button);
        f.due_m = QFontMetrics(f.due);
        f.chip_m = QFontMetrics(f.chip);
        f.title_m = QFontMetrics(f.title);
        f.percent_m = QFontMetrics(f.percent);
        m.made = true;
    }
    return f;
}

}  // namespace

GoalCard::GoalCard(Look look, std::vector<Action> actions, std::shared_ptr<CardMeasures> measures, QWidget* parent)
    : QWidget(parent),
      look_(std::move(look)),
      actions_(std::move(actions)),
      measures_(measures ? std::move(measures) : make_card_measures()) {
    setObjectName(QStringLiteral("goalCard"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Fixed);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

QStringList GoalCard::action_texts() const {
    QStringList out;
    for (const Action& a : actions_) out << a.text;
    return out;
}

QRect GoalCard::action_rect(const QString& name) const {
    const Geometry& g = measure(width());
    for (std::size_t i = 0; i < actions_.size() && i < g.buttons.size(); ++i)
        if (actions_[i].name == name) return g.buttons[i];
    return {};
}

const GoalCard::Geometry& GoalCard::measure(int width) const {
    if (width == measured_width_) return measured_;
    const Fonts& fs = fonts_for(*measures_, font());
    Geometry g;
    const int indent = look_.depth * kIndentPx;
    const int left = indent + kPadLeft;
    const int right = std::max(left + 40, width - kPadRight);
    // The buttons, right to left from the right edge.
    g.buttons.resize(actions_.size());
    int x = right;
    for (int i = static_cast<int>(actions_.size()) - 1; i >= 0; --i) {
        const int w = std::max(26, advance_of(*measures_, actions_[i].text) + 2 * kButtonPad);
        x -= w;
        g.buttons[i] = QRect(x, kPadTop, w, kButtonHeight);
        x -= kButtonGap;
    }
    int text_right = x + kButtonGap - kGap;
    if (!look_.due.isEmpty()) {
        const QFontMetrics& dfm = fs.due_m;
        const int w = dfm.horizontalAdvance(look_.due) + 2;
        g.due = QRect(text_right - w, kPadTop + 4, w, dfm.height());
        text_right = g.due.left() - kGap;
    }
    int text_left = left;
    if (!look_.chip.isEmpty()) {
        const QFontMetrics& cfm = fs.chip_m;
        const int w = cfm.horizontalAdvance(look_.chip) + 14;
        g.chip = QRect(left, kPadTop + 4, w, kChipHeight);
        text_left = g.chip.right() + 1 + kGap;
    }
    const QFontMetrics& tfm = fs.title_m;
    const int tw = std::max(40, text_right - text_left);
    const int th = title_height(*measures_, look_.title, tw);
    const int title_top = kPadTop + std::max(0, (kButtonHeight - tfm.height()) / 2);
    g.title = QRect(text_left, title_top, tw, th);
    int bottom = std::max({kPadTop + kButtonHeight, title_top + th, g.chip.isNull() ? 0 : g.chip.bottom() + 1});
    if (look_.has_progress) {
        const QFontMetrics& pfm = fs.percent_m;
        const int pw = pfm.horizontalAdvance(QStringLiteral("100%")) + 2;
        const int row = bottom + kRowGap;
        g.percent = QRect(right - pw, row, pw, kProgressRow);
        g.bar = QRect(left, row + (kProgressRow - kBarHeight) / 2, std::max(10, g.percent.left() - kGap - left), kBarHeight);
        bottom = row + kProgressRow;
    }
    g.height = bottom + kPadBottom;
    g.card = QRect(indent, 0, std::max(0, width - indent), g.height);
    measured_ = std::move(g);
    measured_width_ = width;
    return measured_;
}

int GoalCard::heightForWidth(int width) const { return measure(width).height; }

QSize GoalCard::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

QSize GoalCard::minimumSizeHint() const { return {look_.depth * kIndentPx + 200, kPadTop + kButtonHeight + kPadBottom}; }

void GoalCard::resizeEvent(QResizeEvent* event) {
    geo_ = measure(width());
    QWidget::resizeEvent(event);
}

int GoalCard::action_at(const QPoint& p) const {
    const Geometry& g = measure(width());
    for (std::size_t i = 0; i < g.buttons.size(); ++i)
        if (g.buttons[i].contains(p)) return static_cast<int>(i);
    return -1;
}

bool GoalCard::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = action_at(help->pos());
        QString tip;
        if (i >= 0) tip = actions_[i].tip;
        else {
            tip = look_.title;
            if (!look_.due.isEmpty()) tip += QStringLiteral("  \u00b7  ") + look_.due;
        }
        // Plain text: a title is never read as markup.
        QToolTip::showText(help->globalPos(), surfaces::plain_tip(tip), this);
        return true;
    }
    return QWidget::event(event);
}

void GoalCard::mouseMoveEvent(QMouseEvent* event) {
    const int i = action_at(event->position().toPoint());
    if (i != hovered_) {
        hovered_ = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void GoalCard::leaveEvent(QEvent* event) {
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void GoalCard::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? action_at(event->position().toPoint()) : -1;
    if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void GoalCard::mouseReleaseEvent(QMouseEvent* event) {
    const int i = event->button() == Qt::LeftButton ? action_at(event->position().toPoint()) : -1;
    const int was = pressed_;
    pressed_ = -1;
    if (i >= 0 && i == was && actions_[i].run) {
        // The action may redraw the tree: this card then goes later, so
        // nothing of it is touched after the call.
        const auto run = actions_[i].run;
        run();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GoalCard::keyPressEvent(QKeyEvent* event) {
    const int n = static_cast<int>(actions_.size());
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (n == 0) break;
        hovered_ = event->key() == Qt::Key_Right ? (hovered_ + 1) % n : (hovered_ <= 0 ? n - 1 : hovered_ - 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (hovered_ >= 0 && hovered_ < n && actions_[hovered_].run) {
            const auto run = actions_[hovered_].run;
            run();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void GoalCard::focusOutEvent(QFocusEvent* event) {
    if (hovered_ >= 0 && !underMouse()) {
        hovered_ = -1;
        update();
    }
    QWidget::focusOutEvent(event);
}

void GoalCard::paintEvent(QPaintEvent*) {
    if (geo_.height == 0 || geo_.card.width() != width() - look_.depth * kIndentPx) geo_ = measure(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fonts& fs = fonts_for(*measures_, font());
    const QRectF card = QRectF(geo_.card).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hasFocus()) p.setPen(QPen(QColor(tk::BRAND_TEAL()), 1));
    else p.setPen(look_.complete ? QPen(rgba_color(61, 220, 151, 0.30), 1) : QPen(rgba_color(255, 255, 255, 0.09), 1));
    p.setBrush(look_.complete ? QColor(rgba_color(61, 220, 151, 0.08)) : QColor(QString::fromLatin1(tk::BG_CARD)));
    p.drawRoundedRect(card, 10, 10);

    if (!geo_.chip.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgba_color(24, 200, 200, 0.10));
        p.drawRoundedRect(QRectF(geo_.chip), 6, 6);
        p.setFont(fs.chip);
        p.setPen(QColor(QString::fromLatin1(tk::DEFAULT_TEXT_BRAND_SOFT)));
        p.drawText(geo_.chip, Qt::AlignCenter, look_.chip);
    }
    p.setFont(fs.title);
    p.setPen(QColor(QString::fromLatin1(look_.complete ? tk::TEXT_FAINT : tk::TEXT_PRIMARY)));
    p.drawText(geo_.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, look_.title);
    if (!geo_.due.isNull()) {
        p.setFont(fs.due);
        p.setPen(QColor(QString::fromLatin1(tk::BRAND_AMBER)));
        p.drawText(geo_.due, Qt::AlignLeft | Qt::AlignTop, look_.due);
    }
    if (look_.has_progress) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgba_color(255, 255, 255, 0.06));
        p.drawRoundedRect(QRectF(geo_.bar), 3, 3);
        if (look_.percent > 0) {
            QRectF done(geo_.bar);
            done.setWidth(done.width() * std::clamp(look_.percent, 0, 100) / 100.0);
            p.setBrush(QColor(tk::BRAND_TEAL()));
            p.drawRoundedRect(done, 3, 3);
        }
        p.setFont(fs.percent);
        p.setPen(QColor(QString::fromLatin1(tk::TEXT_MUTED)));
        p.drawText(geo_.percent, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(look_.percent));
    }
    p.setFont(fs.button);
    for (std::size_t i = 0; i < actions_.size() && i < geo_.buttons.size(); ++i) {
        const bool hot = static_cast<int>(i) == hovered_;
        const bool danger = actions_[i].name == QLatin1String("goalDelete");
        QColor border = rgba_color(255, 255, 255, 0.10);
        QColor text(QString::fromLatin1(tk::TEXT_SECONDARY));
        if (hot) {
            border = danger ? QColor(QString::fromLatin1(tk::SEMANTIC_ERROR)) : QColor(tk::BRAND_TEAL());
            text = danger ? QColor(QString::fromLatin1(tk::SEMANTIC_ERROR)) : QColor(QString::fromLatin1(tk::TEXT_PRIMARY));
        }
        p.setPen(QPen(border, 1));
        p.setBrush(hot ? rgba_color(255, 255, 255, 0.08) : rgba_color(255, 255, 255, 0.04));
        p.drawRoundedRect(QRectF(geo_.buttons[i]).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(text);
        p.drawText(geo_.buttons[i], Qt::AlignCenter, actions_[i].text);
    }
}

}  // namespace orvane::gui::goals_view
