#include "gui/notes/capture/month_grid.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "data/brain_dump_store.h"
#include "gui/notes/capture/capture_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::capture {

namespace {

// The accent at an opacity, as a stylesheet colour.
QString teal_at(double alpha) {
    const QColor c(color("brand.teal"));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QString captures_text(int n) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("capture") : QStringLiteral("captures"));
}

QPushButton* header_button(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(surfaces::plain_tip(tip));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("secondary", true);
    return b;
}

// Sets a widget's stylesheet only when it differs from the one it has.
void restyle(QWidget* w, QString& last, const QString& now) {
    if (now == last) return;
    last = now;
    theme::palettes::set_stylesheet(w, now);
}

}  // namespace

// ---------------------------------------------------------------- DayCell

DayCell::DayCell(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("dayCell"));
    setMinimumHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(7, 5, 7, 5);
    col->setSpacing(0);
    number_ = new QLabel(this);
    number_->setTextFormat(Qt::PlainText);
    number_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    col->addWidget(number_, 0, Qt::AlignLeft | Qt::AlignTop);
    col->addStretch(1);
    badge_ = new QLabel(this);
    badge_->setTextFormat(Qt::PlainText);
    badge_->setAlignment(Qt::AlignCenter);
    col->addWidget(badge_, 0, Qt::AlignRight | Qt::AlignBottom);
}

void DayCell::set_day(const QDate& day, bool in_month, int count, bool is_today, bool selected) {
    day_ = day;
    const bool has_day = day.isValid();
    number_->setText(has_day ? QString::number(day.day()) : QString());
    badge_->setText(has_day && count > 0 ? QString::number(count) : QString());
    badge_->setVisible(has_day && count > 0);

    QString number_color = color("text.muted");
    if (!has_day || !in_month) number_color = color("text.faint");
    else if (selected || count > 0) number_color = color("text.primary");
    restyle(number_, number_qss_,
            QStringLiteral("color: %1; font-size: 12px; font-weight: %2; background: transparent;")
                .arg(number_color)
                .arg(is_today ? 700 : 500));
    restyle(
        badge_, badge_qss_, QStringLiteral("background: %1; color: %2; border-radius: 7px; font-size: 10px; font-weight: 800;"
                               " padding: 0px 5px;")
                    .arg(selected ? color("brand.teal") : teal_at(0.16))
                    .arg(selected ? color("text.on-brand") : color("text.brand")));

    QString fill = QStringLiteral("rgba(255, 255, 255, 0.03)");
    QString border = color("border.subtle");
    if (selected) {
        fill = teal_at(0.18);
        border = color("border.brand-strong");
    } else if (is_today && has_day) {
        fill = QStringLiteral("transparent");
        border = color("border.brand-strong");
    } else if (!in_month || !has_day) {
        fill = QStringLiteral("transparent");
        border = QStringLiteral("transparent");
    }
    restyle(this, frame_qss_,
            QStringLiteral("QFrame#dayCell { background: %1; border: 1px solid %2; border-radius: %3px; }")
                .arg(fill, border)
                .arg(theme::RADIUS_SM));
    if (!has_day) {
        setToolTip(QString());
        return;
    }
    QString tip = day_label(day) + QStringLiteral(", ") + (count > 0 ? captures_text(count) : QStringLiteral("no captures"));
    if (!in_month) tip += QStringLiteral(", in another month");
    setToolTip(tip);
}

void DayCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && day_.isValid()) {
        emit clicked(day_);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

// -------------------------------------------------------------- MonthGrid

MonthGrid::MonthGrid(const std::vector<BrainDumpItem>& items, QWidget* parent, MonthModel::ToDay to_day)
    : MonthGrid(parent, std::move(to_day)) {
    set_items(items);
}

MonthGrid::MonthGrid(QWidget* parent, MonthModel::ToDay to_day)
    : QWidget(parent),
      today_(local_now().date()),
      model_(today_.year(), today_.month(), std::move(to_day)) {
    setObjectName(QStringLiteral("brainDumpMonthGrid"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(title_, QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                                                .arg(color("text.primary"))
                                                .arg(theme::TYPE_H3.size)
                                                .arg(theme::TYPE_H3.weight));
    subtitle_ = new QLabel(this);
    subtitle_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(subtitle_, QStringLiteral("color: %1; font-size: 12px;").arg(color("text.muted")));
    header->addWidget(title_);
    header->addWidget(subtitle_);
    header->addStretch(1);
    auto* prev = header_button(QStringLiteral("\u2039"), QStringLiteral("The month before"), this);
    auto* now = header_button(QStringLiteral("Today"), QStringLiteral("Back to this month"), this);
    auto* next = header_button(QStringLiteral("\u203a"), QStringLiteral("The month after"), this);
    prev->setObjectName(QStringLiteral("monthPrev"));
    now->setObjectName(QStringLiteral("monthToday"));
    next->setObjectName(QStringLiteral("monthNext"));
    prev->setFixedSize(28, 26);
    next->setFixedSize(28, 26);
    for (auto* b : {prev, now, next}) header->addWidget(b);
    connect(prev, &QPushButton::clicked, this, &MonthGrid::show_prev_month);
    connect(now, &QPushButton::clicked, this, &MonthGrid::go_today);
    connect(next, &QPushButton::clicked, this, &MonthGrid::show_next_month);
    col->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    for (int c = 0; c < COLS; ++c) {
        auto* label = new QLabel(QString::fromLatin1(WEEKDAY_LABELS[c]), this);
        label->setAlignment(Qt::AlignCenter);
        theme::palettes::set_stylesheet(
            label, QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(color("text.muted")));
        grid->addWidget(label, 0, c);
        grid->setColumnStretch(c, 1);
    }
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            auto* cell = new DayCell(this);
            connect(cell, &DayCell::clicked, this, &MonthGrid::on_cell_clicked);
            grid->addWidget(cell, r + 1, c);
            cells_.push_back(cell);
        }
        grid->setRowStretch(r + 1, 1);
    }
    col->addLayout(grid, 1);
    refresh();
}

void MonthGrid::set_items(const std::vector<BrainDumpItem>& items) {
    model_.set_items(items);
    refresh();
}

void MonthGrid::refresh() {
    title_->setText(model_.label());
    const int total = model_.total();
    subtitle_->setText(total == 0 ? QStringLiteral("nothing captured") : captures_text(total));
    const auto weeks = model_.weeks();
    std::size_t i = 0;
    for (const auto& row : weeks)
        for (const QDate& day : row) {
            if (i >= cells_.size()) return;
            cells_[i++]->set_day(day, model_.in_month(day), model_.count_for(day), day == today_,
                                 selected_.isValid() && day == selected_);
        }
}

DayCell* MonthGrid::cell_for(const QDate& day) const {
    for (DayCell* c : cells_)
        if (c->day() == day) return c;
    return nullptr;
}

void MonthGrid::show_month(int year, int month) {
    model_ = model_.with_month(year, month);
    refresh();
    emit month_changed(model_.year(), model_.month());
}

void MonthGrid::show_prev_month() {
    const auto [y, m] = MonthModel::prev_month(model_.year(), model_.month());
    show_month(y, m);
}

void MonthGrid::show_next_month() {
    const auto [y, m] = MonthModel::next_month(model_.year(), model_.month());
    show_month(y, m);
}

void MonthGrid::go_today() {
    today_ = local_now().date();
    show_month(today_.year(), today_.month());
}

void MonthGrid::set_selected(const QDate& day, bool emit_signal) {
    selected_ = day.isValid() ? day : QDate();
    if (selected_.isValid() && !model_.in_month(selected_)) {
        show_month(selected_.year(), selected_.month());  // redraws
    } else {
        refresh();
    }
    if (emit_signal) emit day_selected(selected_);
}

void MonthGrid::on_cell_clicked(const QDate& day) {
    if (selected_.isValid() && day == selected_) {
        set_selected(QDate(), true);
        return;
    }
    set_selected(day, true);
}

void MonthGrid::move_selection(int days) {
    QDate from = selected_;
    if (!from.isValid()) from = model_.in_month(today_) ? today_ : QDate(model_.year(), model_.month(), 1);
    // The list keeps its day until the choice is confirmed.
    set_selected(from.addDays(days), false);
}

void MonthGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left: move_selection(-1); break;
        case Qt::Key_Right: move_selection(1); break;
        case Qt::Key_Up: move_selection(-7); break;
        case Qt::Key_Down: move_selection(7); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: emit day_selected(selected_); break;
        case Qt::Key_PageUp: show_prev_month(); break;
        case Qt::Key_PageDown: show_next_month(); break;
        case Qt::Key_Escape:
            if (selected_.isValid()) {
                set_selected(QDate(), true);
                break;
            }
            QWidget::keyPressEvent(event);
            return;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace orvane::gui::capture
