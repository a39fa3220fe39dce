#include "gui/day/task_list/task_list_widget.h"

#include <QFrame>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::task_list {

namespace tk = theme;

TaskListWidget::TaskListWidget(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    indicator_ = new QFrame(viewport());
    indicator_->setObjectName(QStringLiteral("taskDropLine"));
    indicator_->setFixedHeight(2);
    theme::palettes::set_stylesheet(
        indicator_, QStringLiteral("QFrame#taskDropLine { background: %1; border: none; }").arg(tk::BRAND_TEAL()));
    indicator_->hide();
}

void TaskListWidget::refit_items() {
    const int box = viewport()->width() - 2 * spacing();
    if (box <= 0) return;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* it = item(i);
        const QSize hint = it->sizeHint();
        if (hint.width() != box) it->setSizeHint(QSize(box, hint.height()));
    }
}

int TaskListWidget::row_at_global(const QPoint& global) const {
    const QPoint p = viewport()->mapFromGlobal(global);
    const QModelIndex index = indexAt(p);
    if (!index.isValid()) {
        // Between two rows (the spacing) counts as the row below the point.
        for (int i = 0; i < count(); ++i) {
            const QRect r = visualItemRect(item(i));
            if (p.y() < r.top()) return i;
        }
        return count();
    }
    const QRect r = visualRect(index);
    return index.row() + (p.y() > r.center().y() ? 1 : 0);
}

void TaskListWidget::set_drop_row(std::optional<int> row) {
    drop_row_ = row;
    if (!row || count() == 0) {
        indicator_->hide();
        return;
    }
    const int at = std::clamp(*row, 0, count());
    const bool below_last = at >= count();
    const QRect r = visualItemRect(item(below_last ? count() - 1 : at));
    const int edge = below_last ? r.bottom() + 1 : r.top();
    const int y = std::max(0, edge - 1);
    indicator_->setGeometry(r.left() + 6, y, std::max(20, r.width() - 12), 2);
    indicator_->show();
    indicator_->raise();
}

std::optional<int> TaskListWidget::take_drop_row() {
    const auto row = drop_row_;
    set_drop_row(std::nullopt);
    return row;
}

void TaskListWidget::begin_drag() { ++drags_; }

void TaskListWidget::end_drag() {
    if (drags_ > 0) --drags_;
    if (drags_ == 0) emit drag_finished();
}

void TaskListWidget::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    refit_items();
}

// ------------------------------------------------------------------ the grip

TaskDragHandle::TaskDragHandle(TaskListWidget* list, int row, Reorder reorder, QWidget* parent)
    : QLabel(QString::fromUtf8(GRIP_TEXT), parent), list_(list), row_(row), reorder_(std::move(reorder)) {
    setObjectName(QStringLiteral("taskGrip"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(18);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
    setToolTip(QString::fromLatin1(GRIP_TIP));
    setAccessibleName(QString::fromLatin1(GRIP_NAME));
}

void TaskDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !list_) {
        QLabel::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    list_->begin_drag();
    list_->set_drop_row(row_);
    event->accept();
}

void TaskDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !list_) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    list_->set_drop_row(list_->row_at_global(event->globalPosition().toPoint()));
    event->accept();
}

void TaskDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
    if (!list_) return;
    const auto drop = list_->take_drop_row();
    // The drop changes the list, which rebuilds the rows and this grip with
    // them: it runs after this event has returned.
    if (drop && reorder_)
        QMetaObject::invokeMethod(
            list_, [reorder = reorder_, from = row_, to = *drop] { reorder(from, to); }, Qt::QueuedConnection);
    list_->end_drag();
}

}  // namespace orvane::gui::task_list
