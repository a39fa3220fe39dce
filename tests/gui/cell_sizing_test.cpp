// List item and table cell sizing around the widgets set into them: what
// the style says an item keeps for itself, sane or not, a list not laid
// out yet, and the action columns of a table with and without an answer
// from the style.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableWidget>
#include <memory>
#include <optional>

#include "gui/toolkit/controls/cell_sizing.h"
#include "gui/toolkit/controls/fit_height.h"

using namespace orvane::gui::controls;

namespace {

// A style whose item text box is the item's box less fixed chrome, or no
// answer at all.
class CellChromeStyle : public QProxyStyle {
public:
    explicit CellChromeStyle(std::optional<QSize> chrome)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), chrome_(chrome) {}
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        if (element != SE_ItemViewItemText) return QProxyStyle::subElementRect(element, option, widget);
        if (!chrome_) return {};
        return option->rect.adjusted(0, 0, -chrome_->width(), -chrome_->height());
    }

private:
    std::optional<QSize> chrome_;
};

struct CellStyled {
    std::unique_ptr<CellChromeStyle> style;
    template <class W>
    void on(W& w) { w.setStyle(style.get()); }
};

CellStyled cell_style(std::optional<QSize> chrome) { return {std::make_unique<CellChromeStyle>(chrome)}; }

}  // namespace

TEST(CellSizing, ItemChromeIsTheStylesAnswerWithinReason) {
    struct Case {
        std::optional<QSize> chrome;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(24, 16), QSize(24, 16)},
        {QSize(0, 0), QSize(0, 0)},
        {QSize(201, 10), QSize(0, 0)},  // more than any padding: not believed
        {QSize(10, 250), QSize(0, 0)},
        {std::nullopt, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        auto s = cell_style(c.chrome);
        QListWidget list;
        s.on(list);
        EXPECT_EQ(item_chrome(&list), c.expected);
    }
    EXPECT_EQ(item_chrome(nullptr), QSize(0, 0));
}

TEST(CellSizing, TheItemHintAsksTheStyleFirstAndThePaddingPropertyOnlyWithoutAnAnswer) {
    QLabel probe(QStringLiteral("A row"));
    probe.setMinimumHeight(30);
    {
        auto s = cell_style(QSize(8, 20));
        QListWidget list;
        s.on(list);
        list.setProperty(kItemPaddingProperty, 99);
        EXPECT_EQ(item_hint_height(&list, &probe), std::max(30, probe.sizeHint().height()) + 20);
        EXPECT_EQ(item_hint_height(&list, &probe, 100), 120);
    }
    {
        auto s = cell_style(std::nullopt);
        QListWidget list;
        s.on(list);
        list.setProperty(kItemPaddingProperty, 14);
        EXPECT_EQ(item_hint_height(&list, &probe), std::max(30, probe.sizeHint().height()) + 14);
    }
}

TEST(CellSizing, AListNotLaidOutGivesTheWidgetsOwnWidthAndNoHeightForWidth) {
    auto s = cell_style(QSize(0, 0));
    QListWidget list;
    s.on(list);
    list.viewport()->resize(0, 100);  // as before the first layout
    QLabel text(QStringLiteral("A long line of words that wraps when it is given a narrow width to live in"));
    text.setWordWrap(true);
    EXPECT_EQ(item_hint_width(&list, &text), text.sizeHint().width());
    const int plain = std::max({text.sizeHint().height(), text.minimumSizeHint().height(), text.minimumHeight()});
    EXPECT_EQ(item_hint_height(&list, &text), plain);

    list.resize(140, 100);
    list.show();
    QCoreApplication::processEvents();
    ASSERT_GT(list.viewport()->width(), 0);
    EXPECT_EQ(item_hint_width(&list, &text), list.viewport()->width());
    EXPECT_GE(item_hint_height(&list, &text), text.heightForWidth(list.viewport()->width()))
        << "a laid-out list honours the height for its width";
}

TEST(CellSizing, ActionColumnsFitTheirWidgetsAndLeaveEmptyColumnsAlone) {
    for (const std::optional<QSize>& chrome : {std::optional<QSize>{}, std::optional<QSize>{QSize(30, 10)}}) {
        auto s = cell_style(chrome);
        QTableWidget table(3, 3);
        s.on(table);
        table.horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        table.setColumnWidth(0, 40);
        table.setRowHeight(0, 5);
        table.setRowHeight(2, 200);
        int widest = 0;
        int tallest = 0;
        for (int r = 0; r < 2; ++r) {
            auto* b = new QPushButton(r == 0 ? QStringLiteral("Edit") : QStringLiteral("Delete for good"));
            table.setCellWidget(r, 1, b);
            widest = std::max({widest, b->sizeHint().width(), b->minimumSizeHint().width()});
            tallest = std::max(tallest, b->sizeHint().height());
        }
        const int col2_width = table.columnWidth(2);
        fit_action_columns(&table, {1, 2});
        const QSize inset = item_inset(&table);
        EXPECT_EQ(inset, chrome.value_or(QSize(0, 0)));
        EXPECT_EQ(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
        EXPECT_EQ(table.columnWidth(1), widest + std::max(12, inset.width()));
        EXPECT_EQ(table.horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch) << "no widget, no change";
        EXPECT_EQ(table.columnWidth(2), col2_width);
        EXPECT_EQ(table.columnWidth(0), 40);
        EXPECT_EQ(table.rowHeight(0), tallest + std::max(4, inset.height()));
        EXPECT_EQ(table.rowHeight(2), 200) << "a taller row keeps its height";
    }
}

TEST(CellSizing, TheRuleBetweenCardsIsOnePixel) {
    std::unique_ptr<QFrame> line(h_line());
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    line->ensurePolished();
    EXPECT_EQ(line->maximumHeight(), 1);
}
