// The shared controls: the flow layout's wrapping, lists fitted to their
// rows, the row that stacks, the eliding label and the empty state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <stdexcept>

#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/responsive_row.h"

namespace orvane::gui::controls {
namespace {

QWidget* fixed(QWidget* parent, int w, int h) {
    auto* b = new QWidget(parent);
    b->setFixedSize(w, h);
    return b;
}

TEST(FlowLayoutTest, WrapsWhenTheNextItemWouldPassTheLastPixelColumn) {
    QWidget holder;
    auto* flow = new FlowLayout(&holder, 0, 8, 8);
    QWidget* items[4];
    for (auto*& w : items) {
        w = fixed(&holder, 100, 30);
        flow->addWidget(w);
    }
    const std::pair<int, int> cases[] = {{300, 2}, {316, 2}, {317, 3}};  // width, items on line one
    for (const auto& [width, first_line] : cases) {
        flow->setGeometry(QRect(0, 0, width, 200));
        int on_first = 0;
        for (QWidget* w : items) on_first += w->y() == 0 ? 1 : 0;
        EXPECT_EQ(on_first, first_line) << width;
    }
    EXPECT_EQ(flow->heightForWidth(300), 30 + 8 + 30);
    EXPECT_EQ(flow->heightForWidth(1000), 30);
    // A hidden item takes no room; one too wide stays alone on its line.
    items[1]->hide();
    flow->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(items[2]->pos(), QPoint(108, 0));
    QWidget* wide = fixed(&holder, 500, 20);
    flow->addWidget(wide);
    flow->setGeometry(QRect(0, 0, 300, 200));
    EXPECT_EQ(wide->x(), 0);
    EXPECT_EQ(wide->width(), 500);
    EXPECT_EQ(flow->minimumSize(), QSize(500, 30));
    EXPECT_EQ(flow->itemAt(99), nullptr);
    EXPECT_EQ(flow->takeAt(-1), nullptr);
}

TEST(FitHeightTest, ListsAndTablesAreSizedToTheirRowsNeverBelowTheFloor) {
    QListWidget list;
    list.setFrameShape(QFrame::Box);
    list.setLineWidth(1);
    list.setSpacing(2);
    for (int i = 0; i < 3; ++i) (new QListWidgetItem(QStringLiteral("row"), &list))->setSizeHint(QSize(50, 30));
    const int frame = 2 * list.frameWidth();
    EXPECT_EQ(content_height(&list), 3 * (30 + 4) + frame);
    EXPECT_EQ(fit_to_rows(&list, {.floor = 0, .min_rows = 0, .pad = 0}), 3 * 34 + frame);
    EXPECT_EQ(list.minimumHeight(), list.maximumHeight());
    EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(fit_to_rows(&list, {.floor = 500}), 500);
    list.setRowHidden(0, true);
    EXPECT_EQ(content_height(&list, 3, 4), 3 * 34 + frame + 4);  // the missing row guessed at the tallest

    QListWidget empty;
    empty.setFrameShape(QFrame::NoFrame);
    EXPECT_EQ(content_height(&empty, 1), empty.fontMetrics().lineSpacing() + 10);
    EXPECT_EQ(fit_to_rows(&empty), kAbsoluteFloor);

    QTableWidget table(2, 1);
    table.setFrameShape(QFrame::NoFrame);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setRowHeight(0, 20);
    table.setRowHeight(1, 25);
    const int header = table.horizontalHeader()->sizeHint().height();
    EXPECT_EQ(content_height(&table), 45 + header);
    table.horizontalHeader()->hide();
    EXPECT_EQ(content_height(&table), 45);

    QTreeView tree;  // neither a list nor a table: refused, and fit_to_rows leaves it alone
    tree.resize(100, 77);
    EXPECT_THROW(content_height(&tree), std::invalid_argument);
    EXPECT_EQ(fit_to_rows(&tree), 77);
}

TEST(FitHeightTest, AWatchedListRefitsOncePerTurnAndKeepsOneWatcher) {
    QListWidget list;
    keep_fitted(&list, {.floor = 10});
    keep_fitted(&list, {.floor = 64});
    ASSERT_EQ(list.findChildren<Refitter*>().size(), 1);
    Refitter* watcher = Refitter::of(&list);
    EXPECT_EQ(watcher->options().floor, 64);
    const int before = watcher->fits();
    for (int i = 0; i < 50; ++i) (new QListWidgetItem(QStringLiteral("x"), &list))->setSizeHint(QSize(10, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher->fits(), before + 1);
    EXPECT_EQ(list.height(), content_height(&list));
    // A height change alone asks for nothing.
    const int fits = watcher->fits();
    list.resize(list.width(), list.height() + 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher->fits(), fits);
}

TEST(ResponsiveRowTest, StacksBelowTheSumOfNeedsAndUnstacksAtIt) {
    QWidget window;  // inside a window: its layout never sets the row a minimum size
    ResponsiveRow& row = *new ResponsiveRow(16, &window);
    QWidget* a = row.addWidget(new QWidget);
    QWidget* b = row.addWidget(new QWidget);
    a->setMinimumWidth(400);
    b->setMinimumWidth(300);
    EXPECT_EQ(row.side_by_side_needs(), 716);
    EXPECT_EQ(row.minimumSizeHint().width(), 400);
    row.resize(715, 100);
    row.reflow();
    EXPECT_TRUE(row.is_stacked());
    row.resize(716, 100);
    row.reflow();
    EXPECT_FALSE(row.is_stacked());
    row.resize(500, 100);
    row.reflow();
    EXPECT_TRUE(row.is_stacked());
    b->hide();
    EXPECT_EQ(row.side_by_side_needs(), 400);
    row.reflow();
    EXPECT_FALSE(row.is_stacked());
    a->hide();
    EXPECT_EQ(row.side_by_side_needs(), 0);
}

TEST(ElidedLabelTest, ALongTitleIsCutWithAnEllipsisAndKeptWholeInItsTooltip) {
    const QString title = QStringLiteral("A very long title that will never fit in a narrow row of the task list");
    ElidedLabel label(title);
    label.resize(80, 20);
    EXPECT_TRUE(label.shown_text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.full_text(), title);
    EXPECT_EQ(label.toolTip(), title);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width());
}

TEST(EmptyStateTest, ShowsWhatItIsGivenAndRunsItsCallToAction) {
    int runs = 0;
    EmptyState full({.title = QStringLiteral("No tasks yet"),
                     .body = QStringLiteral("Add one."),
                     .icon_text = QStringLiteral("\u2713"),
                     .cta_label = QStringLiteral("Add"),
                     .on_cta = [&] { ++runs; },
                     .compact = true});
    ASSERT_NE(full.icon_label(), nullptr);
    EXPECT_EQ(full.icon_label()->size(), QSize(36, 36));
    EXPECT_EQ(full.body_label()->maximumWidth(), 420);
    ASSERT_NE(full.cta_button(), nullptr);
    full.cta_button()->click();
    EXPECT_EQ(runs, 1);
    EmptyState bare({.title = QStringLiteral("<b>x</b>"), .cta_label = QStringLiteral("Add")});
    EXPECT_EQ(bare.icon_label(), nullptr);
    EXPECT_EQ(bare.body_label(), nullptr);
    EXPECT_EQ(bare.cta_button(), nullptr);  // a label without a callback
    EXPECT_EQ(bare.title_label()->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace orvane::gui::controls
