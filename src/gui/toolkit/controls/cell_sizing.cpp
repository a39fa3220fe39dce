#include "gui/toolkit/controls/cell_sizing.h"

#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <algorithm>

#include "gui/theme/palettes.h"

namespace orvane::gui::controls {

namespace {

// The text box the style leaves inside a square item of `side` pixels.
QRect item_text_rect(const QAbstractItemView* view, int side_w, int side_h) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.rect = QRect(0, 0, side_w, side_h);
    option.features |= QStyleOptionViewItem::HasDisplay;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
}

}  // namespace

QFrame* h_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    theme::palettes::set_stylesheet(line, QStringLiteral("background: #222222; border: none; max-height: 1px;"));
    return line;
}

QSize item_inset(const QTableWidget* table) {
    if (!table) return {0, 0};
    try {
        // Asked the way a list's chrome is: the stylesheet style answers a
        // text box sized to an empty text rather than to the probe, and an
        // inset that large is not believed.
        const QRect r = item_text_rect(table, kChromeProbe, kChromeProbe);
        if (!r.isValid()) return {0, 0};
        const int w = kChromeProbe - r.width();
        const int h = kChromeProbe - r.height();
        if (w < 0 || h < 0 || w > kChromeSane || h > kChromeSane) return {0, 0};
        return {w, h};
    } catch (...) {
        return {0, 0};
    }
}

QSize item_chrome(const QListWidget* list) {
    if (!list) return {0, 0};
    try {
        const QRect r = item_text_rect(list, kChromeProbe, kChromeProbe);
        if (!r.isValid()) return {0, 0};
        const int w = kChromeProbe - r.width();
        const int h = kChromeProbe - r.height();
        if (w < 0 || h < 0 || w > kChromeSane || h > kChromeSane) return {0, 0};
        return {w, h};
    } catch (...) {
        return {0, 0};
    }
}

void fit_action_columns(QTableWidget* table, const std::vector<int>& columns) {
    if (!table) return;
    const QSize inset = item_inset(table);
    int tallest = 0;
    bool measured = false;
    for (const int column : columns) {
        if (column < 0 || column >= table->columnCount()) continue;
        int widest = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            QWidget* w = table->cellWidget(row, column);
            if (!w) continue;
            w->ensurePolished();
            for (QWidget* child : w->findChildren<QWidget*>()) child->ensurePolished();
            widest = std::max({widest, w->sizeHint().width(), w->minimumSizeHint().width()});
            tallest = std::max(tallest, w->sizeHint().height());
            measured = true;
        }
        if (widest == 0) continue;
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, widest + std::max(12, inset.width()));
    }
    if (!measured) return;
    const int row_height = tallest + std::max(4, inset.height());
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->rowHeight(row) < row_height) table->setRowHeight(row, row_height);
}

}  // namespace orvane::gui::controls
