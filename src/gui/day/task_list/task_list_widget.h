// The list of today's task rows and the grip that reorders them.
//
// TaskListWidget is a QListWidget whose rows are cards (item widgets).  It
// keeps every row exactly as wide as its viewport, answers which insert
// position a screen point is over and draws the drop line a drag shows.
// TaskDragHandle is one row's grip: press, move and release drag that row
// to a new place, and the reorder callback gets (row, insert position).
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <functional>
#include <optional>

class QFrame;

namespace orvane::gui::task_list {

inline constexpr char GRIP_TEXT[] = "\u283f";
inline constexpr char GRIP_TIP[] = "Drag to reorder this task";
inline constexpr char GRIP_NAME[] = "Drag handle, drag to reorder task";

class TaskListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit TaskListWidget(QWidget* parent = nullptr);

    // Every row as wide as the viewport less the spacing on both sides.
    void refit_items();
    // The insert position (0 .. count) under a screen point.
    int row_at_global(const QPoint& global) const;
    // Shows the drop line before that position (none, or an empty list:
    // hidden).
    void set_drop_row(std::optional<int> row);
    // The stored position, cleared (the line hides).
    std::optional<int> take_drop_row();
    std::optional<int> drop_row() const { return drop_row_; }
    QFrame* drop_indicator() const { return indicator_; }

    // Whether a grip of this list is being dragged; the page holds its
    // rows meanwhile.
    bool drag_active() const { return drags_ > 0; }
    void begin_drag();
    void end_drag();

signals:
    // A drag ended (after its drop was handed on).
    void drag_finished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* indicator_ = nullptr;
    std::optional<int> drop_row_;
    int drags_ = 0;
};

class TaskDragHandle : public QLabel {
    Q_OBJECT
public:
    using Reorder = std::function<void(int source, int destination)>;
    TaskDragHandle(TaskListWidget* list, int row, Reorder reorder, QWidget* parent = nullptr);

    int row() const { return row_; }
    // The row's place after the list moved under it.
    void set_row(int row) { row_ = row; }
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<TaskListWidget> list_;
    int row_;
    Reorder reorder_;
    bool dragging_ = false;
};

}  // namespace orvane::gui::task_list
