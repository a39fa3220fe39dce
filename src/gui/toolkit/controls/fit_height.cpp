#include "gui/toolkit/controls/fit_height.h"

#include "gui/toolkit/controls/cell_sizing.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <stdexcept>


namespace orvane::gui::controls {

namespace {

constexpr char kWatcherName[] = "_fit_height_watcher";

int scrollbar_height(const QAbstractItemView* view) {
    const Qt::ScrollBarPolicy policy = view->horizontalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOff) return 0;
    const QScrollBar* bar = view->horizontalScrollBar();
    if (policy == Qt::ScrollBarAlwaysOn || (bar && bar->maximum() > bar->minimum()))
        return bar ? bar->sizeHint().height() : 0;
    return 0;
}

}  // namespace

int content_height(QAbstractItemView* view, int min_rows, int pad) {
    if (!view) throw std::invalid_argument("fit_height does not size a null view");
    view->ensurePolished();
    int frame = 0;
    if (auto* f = qobject_cast<QFrame*>(view)) frame = 2 * std::max(0, f->frameWidth());
    int total = 0;
    int count = 0;
    int tallest = 0;
    int per_row = 0;
    int head = 0;
    QAbstractItemModel* model = view->model();
    if (auto* table = qobject_cast<QTableView*>(view)) {
        const int rows = model ? model->rowCount() : 0;
        for (int r = 0; r < rows; ++r) {
            if (table->isRowHidden(r)) continue;
            const int h = std::max(0, table->rowHeight(r));
            total += h;
            tallest = std::max(tallest, h);
            ++count;
        }
        if (table->horizontalHeader() && !table->horizontalHeader()->isHidden())
            head += table->horizontalHeader()->sizeHint().height();
        head += scrollbar_height(view);
    } else if (auto* list = qobject_cast<QListView*>(view)) {
        per_row = 2 * std::max(0, list->spacing());
        const QModelIndex root = list->rootIndex();
        const int rows = model ? model->rowCount(root) : 0;
        for (int r = 0; r < rows; ++r) {
            if (list->isRowHidden(r)) continue;
            const QModelIndex index = model->index(r, list->modelColumn(), root);
            QSize hint;
            const QVariant stored = model->data(index, Qt::SizeHintRole);
            if (stored.isValid() && stored.toSize().isValid()) {
                hint = stored.toSize();
            } else {
                // The row as the view itself lays it out: its own item
                // options (font, decoration, the widget whose style sheet's
                // item padding counts), which a bare option lacks, so a row
                // measured apart comes out a few pixels short.
                hint = QSize(0, list->sizeHintForRow(r));
            }
            const int h = std::max(0, hint.height());
            total += h + per_row;
            tallest = std::max(tallest, h);
            ++count;
        }
        head += scrollbar_height(view);
    } else {
        throw std::invalid_argument(std::string("fit_height does not size a ") + view->metaObject()->className());
    }
    if (count < min_rows) {
        const int guess = count > 0 ? tallest : view->fontMetrics().lineSpacing() + 10;
        total += (min_rows - count) * (guess + per_row);
    }
    return total + head + frame + pad;
}

int fit_to_rows(QAbstractItemView* view, FitOptions options) {
    if (!view) return 0;
    try {
        const int height =
            std::max({content_height(view, options.min_rows, options.pad), options.floor, kAbsoluteFloor});
        if (view->minimumHeight() != height || view->maximumHeight() != height) {
            view->setMinimumHeight(height);
            view->setMaximumHeight(height);
        }
        if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return height;
    } catch (const std::invalid_argument&) {
        return view->height();
    }
}

Refitter::Refitter(QAbstractItemView* view, FitOptions options)
    : QObject(view), view_(view), options_(options), timer_(new QTimer(this)) {
    setObjectName(QString::fromLatin1(kWatcherName));
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &Refitter::fit);
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &Refitter::ask);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Refitter::ask);
        connect(model, &QAbstractItemModel::modelReset, this, &Refitter::ask);
        connect(model, &QAbstractItemModel::layoutChanged, this, &Refitter::ask);
        connect(model, &QAbstractItemModel::dataChanged, this, &Refitter::ask);
    }
    if (auto* table = qobject_cast<QTableView*>(view))
        connect(table->verticalHeader(), &QHeaderView::sectionResized, this, &Refitter::ask);
    view->installEventFilter(this);
}

Refitter* Refitter::of(QAbstractItemView* view) {
    return view ? view->findChild<Refitter*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly) : nullptr;
}

void Refitter::ask() {
    if (timer_) timer_->start();
}

void Refitter::fit() {
    if (!view_) return;
    ++fits_;
    fit_to_rows(view_, options_);
}

bool Refitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::StyleChange:
            case QEvent::Polish:
            case QEvent::FontChange:
                ask();
                break;
            case QEvent::Resize:
                if (view_->width() != last_width_) {
                    last_width_ = view_->width();
                    ask();
                }
                break;
            default:
                break;
        }
    }
    return false;
}

QAbstractItemView* keep_fitted(QAbstractItemView* view, FitOptions options) {
    if (!view) return view;
    if (Refitter* watcher = Refitter::of(view))
        watcher->set_options(options);
    else
        new Refitter(view, options);
    fit_to_rows(view, options);
    return view;
}

QAbstractItemView* fit_rows_height(QAbstractItemView* view, int extra, int min_rows) {
    if (!view) return view;
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fit_to_rows(view, {.floor = 0, .min_rows = min_rows, .pad = extra});
    return view;
}

int item_hint_width(QListWidget* list, QWidget* widget) {
    const int width = list ? list->viewport()->width() - 2 * std::max(0, list->spacing()) : 0;
    if (width > 0) return width;
    return widget ? widget->sizeHint().width() : 0;
}

int item_hint_height(QListWidget* list, QWidget* widget, int minimum) {
    if (!widget) return minimum;
    widget->ensurePolished();
    for (QWidget* child : widget->findChildren<QWidget*>()) child->ensurePolished();
    // The item's padding and margin, asked of the style; a list whose style
    // answers nothing may record its items' vertical padding in
    // kItemPaddingProperty instead.
    QSize chrome = item_chrome(list);
    if (chrome.isNull() && list) chrome.setHeight(std::max(0, list->property(kItemPaddingProperty).toInt()));
    int need = std::max({widget->sizeHint().height(), widget->minimumSizeHint().height(), widget->minimumHeight()});
    const int content = list ? list->viewport()->width() - 2 * std::max(0, list->spacing()) - chrome.width() : 0;
    if (content > 0 && widget->hasHeightForWidth()) {
        const int h = widget->heightForWidth(content);
        if (h > 0) need = std::max(need, h);
    }
    return std::max(minimum, need) + chrome.height();
}

}  // namespace orvane::gui::controls
