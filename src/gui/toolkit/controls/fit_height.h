// Lists and tables sized to exactly the rows they hold, their own vertical
// scroll bar off, so the page around them carries the only scroll bar.
// Meant for bounded content; a chat, a log or a long picker keeps its own
// scroll bar.
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QWidget;

namespace orvane::gui::controls {

inline constexpr int kAbsoluteFloor = 24;

struct FitOptions {
    int floor = 0;     // the smallest height, for an empty view
    int min_rows = 0;  // room held for at least this many rows
    int pad = 0;       // extra pixels under the last row
};

// The height the view needs to show every row with nothing to scroll.
// Only list and table views can be measured; anything else throws
// std::invalid_argument ("fit_height does not size a <class>").
int content_height(QAbstractItemView* view, int min_rows = 0, int pad = 0);

// Sets the view's minimum and maximum height to the largest of its content
// height, the floor and 24 px, turns its vertical scroll bar off and
// answers the height.  Never throws: a view that cannot be measured keeps
// its height, which is answered (0 without a view).
int fit_to_rows(QAbstractItemView* view, FitOptions options = {});

// Fits now and again whenever the rows or the width change, folded into one
// fit per turn of the event loop.  A second call replaces the settings.
QAbstractItemView* keep_fitted(QAbstractItemView* view, FitOptions options = {});

// The horizontal scroll bar off for good, then fitted with min_rows rows
// at least and `extra` pixels under the last.
QAbstractItemView* fit_rows_height(QAbstractItemView* view, int extra = 8, int min_rows = 1);

// The property a list sets to the vertical padding its stylesheet gives an
// item (top plus bottom, px), read only when the style answers nothing.
inline constexpr char kItemPaddingProperty[] = "orvane_item_padding";

// A list row's height for its widget: the largest of its size hints and
// minimum height, or its height for the width the viewport leaves inside
// the item when that is more, at least `minimum`, plus the item's padding
// and margin as the style reports them (item_chrome).  Call after the
// widget is set on its item, so the list's stylesheet has reached it.
int item_hint_height(QListWidget* list, QWidget* widget, int minimum = 0);
// The viewport's width less twice the list spacing, or the widget's own
// preferred width when that is not positive.
int item_hint_width(QListWidget* list, QWidget* widget);

// The watcher keep_fitted hangs on a view (exposed for tests).
class Refitter : public QObject {
    Q_OBJECT
public:
    Refitter(QAbstractItemView* view, FitOptions options);
    void set_options(FitOptions options) { options_ = options; }
    FitOptions options() const { return options_; }
    // Folds every ask until the next turn of the event loop into one fit.
    void ask();
    int fits() const { return fits_; }
    static Refitter* of(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    QPointer<QAbstractItemView> view_;
    FitOptions options_;
    int last_width_ = -1;
    int fits_ = 0;
    QTimer* timer_;
};

}  // namespace orvane::gui::controls
