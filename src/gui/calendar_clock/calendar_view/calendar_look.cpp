#include "gui/calendar_clock/calendar_view/calendar_look.h"

#include <QDate>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "data/time_blocks.h"
#include "gui/calendar_clock/calendar_view/text_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"

namespace orvane::gui::calendar_view {

namespace {

// The tones a styled label may take, as the property value the rules key on.
QString tone_of(const char* color) {
    const QString c = QString::fromLatin1(color).toUpper();
    if (c == QLatin1String(TEAL)) return QStringLiteral("teal");
    if (c == QLatin1String(AMBER)) return QStringLiteral("amber");
    if (c == QLatin1String(TEXT)) return QStringLiteral("text");
    if (c == QLatin1String(SOFT)) return QStringLiteral("soft");
    if (c == QLatin1String(MUTED)) return QStringLiteral("muted");
    if (c == QLatin1String(FAINT)) return QStringLiteral("faint");
    return QStringLiteral("grey");
}

}  // namespace

QString calendar_qss() {
    // One stylesheet on the page: every label, card and button under it is
    // styled by object name or by the properties style_text sets, so a
    // redraw of a month makes widgets, not stylesheets.
    QString s;
    s += QStringLiteral(
        "QScrollArea#calScroll { background: transparent; border: none; }"
        "QWidget#calBody { background: transparent; }"
        "QLabel[calTone=\"teal\"] { color: #18C8C8; }"
        "QLabel[calTone=\"amber\"] { color: #F2C230; }"
        "QLabel[calTone=\"text\"] { color: #F5F7FA; }"
        "QLabel[calTone=\"soft\"] { color: #CFD6E0; }"
        "QLabel[calTone=\"muted\"] { color: #A7ADB8; }"
        "QLabel[calTone=\"faint\"] { color: #7C8492; }"
        "QLabel[calTone=\"grey\"] { color: #5c6370; }");
    for (const int px : {10, 11, 12, 13, 14, 17, 18, 20})
        s += QStringLiteral("QLabel[calPx=\"%1\"] { font-size: %1px; }").arg(px);
    for (const int w : {400, 500, 600, 700})
        s += QStringLiteral("QLabel[calWeight=\"%1\"] { font-weight: %1; }").arg(w);
    s += QStringLiteral(
        // Day cards and month cells.
        "QFrame#calDay { border-radius: 10px; border: 1px solid rgba(255, 255, 255, 0.07); background: #1F242F; }"
        "QFrame#calDay[edge=\"today\"] { border: 1px solid rgba(24, 200, 200, 0.60); }"
        "QFrame#calDay[edge=\"selected\"] { border: 1px solid rgba(255, 255, 255, 0.24); }"
        "QFrame#calDay[fill=\"hover\"] { background: #252B38; }"
        "QFrame#calDay[fill=\"surface\"] { background: #181D26; }"
        "QFrame#calPanel { border-radius: 12px; border: 1px solid rgba(255, 255, 255, 0.07); background: #1F242F; }"
        "QLabel#calChip { color: #A7ADB8; font-size: 11px; border: 1px solid rgba(255, 255, 255, 0.12);"
        "  border-radius: 9px; padding: 2px 8px; background: transparent; }"
        "QLabel#calChip:hover { color: #F5F7FA; border: 1px solid rgba(255, 255, 255, 0.28); }"
        // The buttons.
        "QPushButton#calBtn { background: transparent; color: #cfd6e0; border: 1px solid #3a4150;"
        "  border-radius: 7px; padding: 5px 12px; font-size: 12px; font-weight: 600; }"
        "QPushButton#calBtn:hover { color: #18C8C8; border-color: #18C8C8; }"
        "QPushButton#calBtn:disabled { color: #5c6370; border-color: #2c3340; }"
        "QPushButton#calPrimary { background: transparent; color: #18C8C8; border: 1px solid rgba(24, 200, 200, 0.55);"
        "  border-radius: 7px; padding: 5px 14px; font-size: 12px; font-weight: 700; }"
        "QPushButton#calPrimary:hover { background: rgba(24, 200, 200, 0.10); }"
        "QPushButton#calQuiet, QPushButton#calQuietTight { background: transparent; color: #9aa3b2; border: none;"
        "  padding: 3px 4px; font-size: 11px; font-weight: 600; }"
        "QPushButton#calQuietTight { padding: 0px 4px; }"
        "QPushButton#calQuiet:hover, QPushButton#calQuietTight:hover { color: #E8EAED; }"
        "QPushButton#calGoalQuiet, QPushButton#calGoalDelete { background: transparent; color: #8fd9d9; border: none;"
        "  padding: 3px 4px; font-size: 11px; font-weight: 600; }"
        "QPushButton#calGoalDelete { color: #e0a0a0; }"
        "QPushButton#calGoalQuiet:hover, QPushButton#calGoalDelete:hover { color: #E8EAED; }"
        "QFrame#calForm { border-radius: 9px; border: 1px solid rgba(255, 255, 255, 0.10); background: #1A1F29; }"
        "QPushButton#calBarState { background: transparent; color: #9aa3b2; border: 1px solid transparent;"
        "  padding: 5px 6px; font-size: 12px; font-weight: 600; }"
        "QPushButton#calBarState:hover { color: #E8EAED; }"
        "QPushButton#calSegLeft, QPushButton#calSegRight { background: transparent; color: #A7ADB8;"
        "  border: 1px solid #3a4150; padding: 5px 14px; font-size: 12px; font-weight: 600; }"
        "QPushButton#calSegLeft { border-top-left-radius: 7px; border-bottom-left-radius: 7px; }"
        "QPushButton#calSegRight { border-left: none; border-top-right-radius: 7px; border-bottom-right-radius: 7px; }"
        "QPushButton#calSegLeft:checked, QPushButton#calSegRight:checked { background: rgba(24, 200, 200, 0.14);"
        "  color: #F5F7FA; border: 1px solid rgba(24, 200, 200, 0.45); }"
        "QPushButton#calSegRight:checked { border-left: none; }"
        "QPushButton#calSegLeft:hover:!checked, QPushButton#calSegRight:hover:!checked { color: #F5F7FA; }"
        "QLineEdit#calField, QTimeEdit#calField, QDateEdit#calField, QSpinBox#calField, QPlainTextEdit#calField,"
        "  QComboBox#calChoice {"
        "  background: #161B23; color: #F5F7FA; border: 1px solid #2c3340; border-radius: 7px;"
        "  padding: 6px 9px; font-size: 13px; }"
        "QLineEdit#calField:focus, QTimeEdit#calField:focus, QDateEdit#calField:focus, QSpinBox#calField:focus,"
        "  QPlainTextEdit#calField:focus, QComboBox#calChoice:focus {"
        "  border-color: #18C8C8; }");
    return s;
}

void style_text(QWidget* w, int px, const char* color, int weight) {
    w->setProperty("calPx", QString::number(px));
    w->setProperty("calTone", tone_of(color));
    w->setProperty("calWeight",
                   QString::number(weight >= 700 ? 700 : weight >= 600 ? 600 : weight >= 500 ? 500 : 400));
}

QPushButton* make_button(const QString& text, const char* look, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(look));
    b->setCursor(Qt::PointingHandCursor);
    if (!tip.isEmpty()) b->setToolTip(surfaces::plain_tip(tip));
    return b;
}

// ------------------------------------------------------------------ widgets

Wrap::Wrap(const QString& text, int px, const char* color, int weight, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    style_text(this, px, color, weight);
    forget_heights();
}

QSize Wrap::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void Wrap::forget_heights() const {
    hfw_.fill({-1, 0});
    hfw_next_ = 0;
}

int Wrap::heightForWidth(int width) const {
    if (hfw_text_ != text()) {
        hfw_text_ = text();
        forget_heights();
    }
    for (const auto& [w, h] : hfw_)
        if (w == width) return h;
    const int h = QLabel::heightForWidth(width);
    hfw_[static_cast<std::size_t>(hfw_next_)] = {width, h};
    hfw_next_ = (hfw_next_ + 1) % static_cast<int>(hfw_.size());
    return h;
}

void Wrap::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        forget_heights();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

// ------------------------------------------------------------------ timed rows

namespace {
constexpr int TIMED_PAD = 2;       // above and below the row
constexpr int TIMED_GAP = 8;       // between the time column, the words and the actions
constexpr int TIMED_LINE_GAP = 1;  // between the kind, the words and the faint line
constexpr int TIMED_MIN_TEXT = 40;
constexpr int ACTION_PAD = 4;      // left and right of an action word
constexpr char ACTION_COLOR[] = "#9aa3b2";
constexpr char ACTION_HOVER[] = "#E8EAED";

QFont sized(QFont f, int px, QFont::Weight weight) {
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

int wrapped_height(const QFont& font, int width, const QString& text) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}
}  // namespace

TimedLines::TimedLines(const QString& time, const QString& kind, const QString& text, const QString& meta,
                       bool quiet, std::vector<Action> actions, QWidget* parent)
    : QWidget(parent), time_(time), kind_(kind), text_(text), meta_(meta), quiet_(quiet),
      actions_(std::move(actions)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    hfw_.fill({-1, 0});
    if (!actions_.empty()) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
}

QStringList TimedLines::texts() const {
    QStringList out{time_, kind_, text_};
    if (!meta_.isEmpty()) out << meta_;
    return out;
}

QStringList TimedLines::action_texts() const {
    QStringList out;
    for (const auto& a : actions_) out << a.text;
    return out;
}

TimedLines::Fonts TimedLines::fonts() const {
    Fonts f;
    f.time = sized(font(), 12, QFont::DemiBold);
    f.kind = sized(font(), 10, QFont::Bold);
    f.kind.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    f.text = sized(font(), 12, QFont::Normal);
    f.meta = sized(font(), 11, QFont::Normal);
    f.action = sized(font(), 11, QFont::DemiBold);
    return f;
}

int TimedLines::time_width() const {
    // The widest time the column holds, so every row's words start at one
    // edge; measured once a font.
    if (time_width_ < 0) time_width_ = QFontMetrics(fonts().time).horizontalAdvance(QStringLiteral("23:59 to 23:59")) + 6;
    return time_width_;
}

int TimedLines::actions_width() const {
    if (actions_width_ < 0) {
        const QFontMetrics fm(fonts().action);
        int w = 0;
        for (const auto& a : actions_) w += TIMED_GAP + fm.horizontalAdvance(a.text) + 2 * ACTION_PAD;
        actions_width_ = w;
    }
    return actions_width_;
}

int TimedLines::text_width(int width) const {
    return std::max(TIMED_MIN_TEXT, width - time_width() - TIMED_GAP - actions_width());
}

std::vector<QRect> TimedLines::action_rects() const {
    std::vector<QRect> out;
    const QFontMetrics fm(fonts().action);
    int right = width();
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        const int w = fm.horizontalAdvance(it->text) + 2 * ACTION_PAD;
        out.insert(out.begin(), QRect(right - w, TIMED_PAD, w, fm.height()));
        right -= w + TIMED_GAP;
    }
    return out;
}

QRect TimedLines::action_rect(const QString& text) const {
    const auto rects = action_rects();
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].text == text) return rects[i];
    return {};
}

int TimedLines::action_at(const QPoint& p) const {
    const auto rects = action_rects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].adjusted(-2, -2, 2, 2).contains(p)) return static_cast<int>(i);
    return -1;
}

void TimedLines::run_action(int i) {
    if (i < 0 || i >= static_cast<int>(actions_.size()) || !actions_[i].run) return;
    // The action may redraw the panel: this row then goes later, so nothing
    // of it is touched after the call.
    const auto run = actions_[i].run;
    run();
}

int TimedLines::heightForWidth(int width) const {
    for (const auto& [w, h] : hfw_)
        if (w == width) return h;
    const Fonts f = fonts();
    const int tw = text_width(width);
    int h = QFontMetrics(f.kind).height() + TIMED_LINE_GAP + wrapped_height(f.text, tw, text_);
    if (!meta_.isEmpty()) h += TIMED_LINE_GAP + wrapped_height(f.meta, tw, meta_);
    h = std::max({h, QFontMetrics(f.time).height(), actions_.empty() ? 0 : QFontMetrics(f.action).height()});
    h += 2 * TIMED_PAD;
    hfw_[static_cast<std::size_t>(hfw_next_)] = {width, h};
    hfw_next_ = (hfw_next_ + 1) % static_cast<int>(hfw_.size());
    return h;
}

QSize TimedLines::sizeHint() const {
    const int w = time_width() + TIMED_GAP + 240 + actions_width();
    return {w, heightForWidth(w)};
}

QSize TimedLines::minimumSizeHint() const {
    const int w = time_width() + TIMED_GAP + TIMED_MIN_TEXT + actions_width();
    return {w, QFontMetrics(fonts().kind).height() + 2 * TIMED_PAD};
}

void TimedLines::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        hfw_.fill({-1, 0});
        time_width_ = -1;
        actions_width_ = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

bool TimedLines::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = action_at(help->pos());
        if (i >= 0 && !actions_[i].tip.isEmpty())
            QToolTip::showText(help->globalPos(), surfaces::plain_tip(actions_[i].tip), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TimedLines::mouseMoveEvent(QMouseEvent* event) {
    const int i = action_at(event->position().toPoint());
    if (i != hovered_) {
        hovered_ = i;
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TimedLines::leaveEvent(QEvent* event) {
    if (hovered_ >= 0 && !hasFocus()) {
        hovered_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void TimedLines::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? action_at(event->position().toPoint()) : -1;
    if (pressed_ < 0) QWidget::mousePressEvent(event);
}

void TimedLines::mouseReleaseEvent(QMouseEvent* event) {
    const int i = event->button() == Qt::LeftButton ? action_at(event->position().toPoint()) : -1;
    const int was = pressed_;
    pressed_ = -1;
    if (i >= 0 && i == was) {
        run_action(i);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TimedLines::keyPressEvent(QKeyEvent* event) {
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
        if (hovered_ >= 0 && hovered_ < n) {
            run_action(hovered_);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TimedLines::focusOutEvent(QFocusEvent* event) {
    if (hovered_ >= 0 && !underMouse()) {
        hovered_ = -1;
        update();
    }
    QWidget::focusOutEvent(event);
}

void TimedLines::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Fonts f = fonts();
    const QColor words(quiet_ ? FAINT : SOFT);
    const int tw = time_width();
    const int left = tw + TIMED_GAP;
    const int width = text_width(this->width());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    p.setFont(f.time);
    p.setPen(words);
    p.drawText(QRect(0, TIMED_PAD, tw, height()), Qt::AlignLeft | Qt::AlignTop, time_);

    int y = TIMED_PAD;
    p.setFont(f.kind);
    p.setPen(QColor(FAINT));
    const int kind_h = QFontMetrics(f.kind).height();
    p.drawText(QRect(left, y, width, kind_h), Qt::AlignLeft | Qt::AlignTop, kind_);
    y += kind_h + TIMED_LINE_GAP;

    p.setFont(f.text);
    p.setPen(words);
    const int text_h = wrapped_height(f.text, width, text_);
    p.drawText(QRect(left, y, width, text_h), flags, text_);
    y += text_h + TIMED_LINE_GAP;

    if (!meta_.isEmpty()) {
        p.setFont(f.meta);
        p.setPen(QColor(FAINT));
        p.drawText(QRect(left, y, width, height() - y), flags, meta_);
    }

    const auto rects = action_rects();
    p.setFont(f.action);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool lit = static_cast<int>(i) == hovered_;
        p.setPen(QColor(lit ? ACTION_HOVER : ACTION_COLOR));
        p.drawText(rects[i], Qt::AlignCenter, actions_[i].text);
        if (lit && hasFocus()) {
            // The keyboard's choice: a quiet ring in the page's teal.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(24, 200, 200, 150), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rects[i]).adjusted(0.5, -0.5, -0.5, 0.5), 4, 4);
        }
    }
}

ClickFrame::ClickFrame(QWidget* parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

void ClickFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QFrame::mousePressEvent(event);
}

QString where_sentence(const std::string& kind) {
    if (kind == planning::KIND_SCHEDULE) return QStringLiteral("Open it in Apps and Sites, Schedules.");
    if (kind == planning::KIND_RULE) return QStringLiteral("Open it in Apps and Sites, Block and limit.");
    if (kind == planning::KIND_ALARM) return QStringLiteral("Open it on the Clock tab, Alarms.");
    if (kind == planning::KIND_REMINDER) return QStringLiteral("Open it on the Clock tab, Reminders.");
    return {};
}

Chip::Chip(const QString& text, const std::string& kind, QWidget* parent) : Wrap(text, 11, MUTED, 400, parent), kind_(kind) {
    setObjectName(QStringLiteral("calChip"));
    // The chip's own rule sets its size and colour.
    setProperty("calPx", QVariant());
    setProperty("calTone", QVariant());
    setProperty("calWeight", QVariant());
    setAccessibleName(text);
    setToolTip(surfaces::plain_tip((text + QStringLiteral(". ") + where_sentence(kind)).trimmed()));
    setCursor(Qt::PointingHandCursor);
}

void Chip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    Wrap::mousePressEvent(event);
}

QLabel* kicker(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    style_text(l, 11, TEAL, 700);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    l->setFont(f);
    return l;
}

QLabel* small_caps(const QString& text, const char* color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    style_text(l, 10, color, 700);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    return l;
}

// ------------------------------------------------------------------ texts

QLabel* mark(const std::string& state) {
    const bool done = state == planning::TASK_DONE;
    auto* l = new QLabel(done ? QStringLiteral("\u2713") : QStringLiteral("\u25cb"));
    l->setTextFormat(Qt::PlainText);
    style_text(l, 12, done ? TEAL : state == planning::TASK_NOT_DONE ? GREY : MUTED, 700);
    l->setFixedWidth(14);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QWidget* task_line(const planning::DayTask& task, int px, bool words) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(mark(task.state), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const char* tone = task.state == planning::TASK_NOT_DONE ? FAINT : task.state == planning::TASK_DONE ? MUTED : SOFT;
    col->addWidget(new Wrap(q(task.title), px, tone));
    if (!task.goal_id.empty() && !task.goal_title.empty())
        col->addWidget(new Wrap(QStringLiteral("for ") + q(task.goal_title), 10, FAINT));
    h->addLayout(col, 1);
    if (words) {
        QString word;
        const char* color = FAINT;
        if (task.state == planning::TASK_DONE) {
            word = QStringLiteral("Done");
            color = TEAL;
        } else if (task.state == planning::TASK_NOT_DONE) {
            word = QStringLiteral("Not done");
        }
        if (!word.isEmpty()) {
            auto* w = new QLabel(word);
            w->setTextFormat(Qt::PlainText);
            style_text(w, px, color, 600);
            h->addWidget(w, 0, Qt::AlignTop);
        }
    }
    return row;
}

QString count_line(const planning::DaySummary& day) {
    const int n = static_cast<int>(day.tasks.size());
    if (n == 0) return {};
    if (day.is_future) return QStringLiteral("%1 planned").arg(n);
    return QStringLiteral("%1 of %2 done").arg(day.done_count()).arg(n);
}

QString weekly_text(const planning::DayItem& item) {
    QString prefix;
    if (item.kind == planning::KIND_ALARM) prefix = QStringLiteral("Alarm: ");
    if (item.kind == planning::KIND_REMINDER) prefix = QStringLiteral("Reminder: ");
    return (prefix + q(item.text) + QStringLiteral(", ") + q(item.repeat) + QStringLiteral(" ") + q(item.time_text()))
        .trimmed();
}

QString state_text(const planning::DayItem& item) {
    if (item.state == planning::ITEM_WENT_OFF)
        return item.kind == planning::KIND_ALARM ? QStringLiteral("Rang") : QStringLiteral("Showed");
    if (item.state == planning::ITEM_MISSED) return QStringLiteral("Did not ring");
    if (item.state == planning::ITEM_SNOOZED) return QStringLiteral("Snoozed to this time");
    if (item.state == planning::ITEM_DISMISSED) return QStringLiteral("Put away before it showed");
    if (item.state == planning::ITEM_WAITING) return QStringLiteral("Due now");
    return {};
}

QString blocks_line(const planning::DaySummary& day) {
    if (!day.blocks.is_array() || day.blocks.empty()) return {};
    const int n = static_cast<int>(day.blocks.size());
    const QString noun = n == 1 ? QStringLiteral("time block") : QStringLiteral("time blocks");
    const QString total = q(length_text(static_cast<double>(total_minutes(day.blocks))));
    if (day.blocks_state == planning::BLOCKS_RUNNING) return QStringLiteral("%1 %2 running").arg(n).arg(noun);
    if (day.blocks_state == planning::BLOCKS_RAN) return QStringLiteral("Ran %1 %2").arg(n).arg(noun);
    if (day.blocks_state == planning::BLOCKS_NOT_STARTED)
        return QStringLiteral("%1 %2 planned, not started").arg(n).arg(noun);
    if (!day.blocks_start.empty())
        return QStringLiteral("%1 %2, %3, starting %4").arg(n).arg(noun, total, q(clock_text(day.blocks_start)));
    return QStringLiteral("%1 %2, %3").arg(n).arg(noun, total);
}

QString month_name(int month) {
    static const std::array<const char*, 12> names = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) return {};
    return QString::fromLatin1(names[static_cast<std::size_t>(month - 1)]);
}

QString week_range_label(const QDate& a, const QDate& b, const QDate& today) {
    QString out = a.month() == b.month() && a.year() == b.year()
                      ? QStringLiteral("%1 %2 to %3").arg(month_name(a.month())).arg(a.day()).arg(b.day())
                      : QStringLiteral("%1 %2 to %3 %4").arg(month_name(a.month())).arg(a.day()).arg(month_name(b.month())).arg(b.day());
    if (b.year() != today.year()) out += QStringLiteral(", %1").arg(b.year());
    return out;
}

QString month_range_label(const QDate& anchor) {
    return QStringLiteral("%1 %2").arg(month_name(anchor.month())).arg(anchor.year());
}

int week_card_floor(int visible_height) {
    const int share = static_cast<int>(static_cast<long long>(visible_height) * 42 / 100);
    return std::max(190, std::min(520, share));
}

}  // namespace orvane::gui::calendar_view
