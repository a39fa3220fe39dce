// The testing suite's search and columns over a small made-up catalogue,
// offscreen: which buttons a search keeps, the count line, the subheaders,
// the packing from the top left, the debounce, Escape, and the column count
// at the edge of twice the widest button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "gui/developer/dev_tools/dev_page.h"

using namespace orvane::gui::dev_tools;

namespace {

// Counts the Escape presses that reach it.
class Host : public QWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++escapes;
        QWidget::keyPressEvent(event);
    }
};

struct Family {
    const char* title;
    std::vector<std::pair<const char*, const char*>> rows;  // label, tooltip
};

const std::vector<Family>& families() {
    static const std::vector<Family> f = {
        {"Content tools",
         {{"Notification: fire a sample", "Fires a sample notification. Changes nothing."},
          {"Preview a nudge (write your own)", "Type the words, see the card."},
          {"Arm: nudge in Notepad", "The next Notepad window gets a nudge."},
          {"Wind-down: status", "Reads only."},
          {"Clock: 5s test timer", "A real timer of five seconds."}}},
        {"Overlay Nudges (preview every event type)",
         {{"Preview nudge with reasoning panel", "One reasoning case per press."},
          {"Warn", "The warn overlay, as a preview."},
          {"Hard Block", "The block overlay; dry run, nothing is closed."}}},
        {"Rules that fight each other (item 9l part 7)",
         {{"Conflicts: write one and show it", "Writes two rules that contradict each other."}}},
        {"Settings that disagree (2026-09-21)",
         {{"Settings that disagree: show every note", "A lathe of notes beside the switches."},
          {"Settings that disagree: end the preview", "Puts the notes back."}}},
    };
    return f;
}

struct Page {
    Host host;
    DevPage page;
    QLabel* frame = nullptr;  // stands for the section's frame
    std::vector<QLabel*> subheaders;
    std::vector<QGridLayout*> grids;
    std::map<QString, QPushButton*> buttons;
    int presses = 0;

    explicit Page(bool show = true) {
        auto* col = new QVBoxLayout(&host);
        col->addLayout(page.build_search_box(&host));
        frame = new QLabel(QStringLiteral("TESTING SUITE"), &host);
        col->addWidget(frame);
        // The families in a widget of their own, as the section has them.
        auto* suite = new QWidget(&host);
        auto* rows = new QVBoxLayout(suite);
        col->addWidget(suite);
        page.set_suite(suite);
        for (const auto& f : families()) {
            subheaders.push_back(page.subheader(QString::fromUtf8(f.title), suite));
            rows->addWidget(subheaders.back());
            std::vector<DevButtonItem> items;
            for (const auto& [label, tip] : f.rows)
                items.push_back({QString::fromUtf8(label), QString::fromUtf8(tip), [this] { ++presses; }, true});
            grids.push_back(page.button_grid(items, suite));
            rows->addLayout(grids.back());
        }
        for (const auto& [button, hay] : page.search_entries()) buttons[button->text()] = button;
        host.resize(900, 700);
        if (show) host.show();
    }
    void search(const QString& text) {
        page.search_field()->setText(text);
        page.apply_search();
    }
    // The labels shown, in build order.
    QStringList shown() const {
        QStringList out;
        for (const auto& [button, hay] : page.search_entries())
            if (!button->isHidden()) out << button->text();
        return out;
    }
    static std::pair<int, int> cell(QGridLayout* grid, QWidget* w) {
        int row = -1, col = -1, rs = 0, cs = 0;
        const int i = grid->indexOf(w);
        if (i >= 0) grid->getItemPosition(i, &row, &col, &rs, &cs);
        return {row, col};
    }
};

}  // namespace

TEST(DevSearch, WhatEachSearchKeeps) {
    Page p;
    const int total = static_cast<int>(p.buttons.size());
    struct Case {
        QString text;
        QStringList want;  // empty with count "": everything
        QString count;
    };
    const QStringList nudges = {"Preview a nudge (write your own)", "Preview nudge with reasoning panel"};
    const Case cases[] = {
        {"", {}, ""},
        {"   \t ", {}, ""},
        {"preview nudge", nudges, "2 of 11 buttons"},
        {"nudge PREVIEW", nudges, "2 of 11 buttons"},
        {"  Preview   NUDGE ", nudges, "2 of 11 buttons"},
        // Only in a tooltip.
        {"lathe", {"Settings that disagree: show every note"}, "1 of 11 buttons"},
        {"dry run", {"Hard Block"}, "1 of 11 buttons"},
        {"zzz nothing", QStringList(), "Nothing matches that"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        p.search(c.text);
        if (c.count.isEmpty()) {
            EXPECT_EQ(p.shown().size(), total);
            EXPECT_TRUE(p.page.count_line()->isHidden());
            EXPECT_TRUE(p.page.count_line()->text().isEmpty());
            for (auto* h : p.subheaders) EXPECT_FALSE(h->isHidden());
            continue;
        }
        EXPECT_EQ(p.shown(), c.want);
        EXPECT_FALSE(p.page.count_line()->isHidden());
        EXPECT_EQ(p.page.count_line()->text(), c.count);
        EXPECT_FALSE(p.frame->isHidden());
        EXPECT_FALSE(p.page.search_field()->isHidden());
    }
    // Nothing matched: every subheader hidden, the frame kept.
    for (auto* h : p.subheaders) EXPECT_TRUE(h->isHidden());
    EXPECT_EQ(p.page.apply_search(), std::make_pair(0, total));
    // A one-button family's subheader hides when its button is left out and
    // comes back with it.
    p.search(QStringLiteral("contradict"));
    EXPECT_FALSE(p.subheaders[2]->isHidden());
    EXPECT_TRUE(p.subheaders[0]->isHidden());
    p.search(QString());
    for (auto* h : p.subheaders) EXPECT_FALSE(h->isHidden());
}

TEST(DevSearch, MatchesArePackedTwoToARowFromTheTopLeft) {
    Page p;
    p.search(QStringLiteral("e"));  // most buttons, with holes where the others were
    p.search(QStringLiteral("n"));
    for (QGridLayout* grid : p.grids) {
        int i = 0;
        for (int k = 0; k < grid->count(); ++k) {
            QWidget* w = grid->itemAt(k)->widget();
            if (!w || w->isHidden()) continue;
            EXPECT_EQ(Page::cell(grid, w), std::make_pair(i / 2, i % 2))
                << w->property("text").toString().toStdString();
            ++i;
        }
    }
    // The first family keeps only its last two buttons: they move up to row 0.
    p.search(QStringLiteral("wind clock"));
    EXPECT_TRUE(p.shown().isEmpty());
    p.search(QStringLiteral("s"));
    QGridLayout* first = p.grids[0];
    EXPECT_EQ(Page::cell(first, p.buttons["Notification: fire a sample"]), std::make_pair(0, 0));
    p.search(QStringLiteral("timer"));
    EXPECT_EQ(Page::cell(first, p.buttons["Clock: 5s test timer"]), std::make_pair(0, 0));
    // A search that leaves a grid's list as it was re-packs nothing.
    p.search(QStringLiteral("five seconds"));
    EXPECT_EQ(p.page.repacked(), 0);
}

TEST(DevSearch, FiveQuickKeystrokesApplyOnce) {
    Page p;
    p.page.search_field()->setFocus();
    ASSERT_EQ(p.page.applied(), 0);
    QElapsedTimer gap;
    qint64 longest = 0;
    for (const char* key : {"p", "r", "e", "v", "i"}) {
        gap.restart();
        QTest::keyClicks(p.page.search_field(), QString::fromLatin1(key));
        QTest::qWait(50);
        longest = std::max(longest, gap.elapsed());
    }
    if (longest >= DEV_SEARCH_DEBOUNCE_MS - 10) GTEST_SKIP() << "the machine paused " << longest << " ms between keys";
    EXPECT_EQ(p.page.applied(), 0);
    ASSERT_TRUE(p.page.debounce_timer());
    EXPECT_TRUE(p.page.debounce_timer()->isSingleShot());
    EXPECT_EQ(p.page.debounce_timer()->interval(), DEV_SEARCH_DEBOUNCE_MS);
    EXPECT_TRUE(p.page.debounce_timer()->isActive());
    QTest::qWait(DEV_SEARCH_DEBOUNCE_MS + 80);
    EXPECT_EQ(p.page.applied(), 1);
    EXPECT_EQ(p.page.count_line()->text(), QStringLiteral("4 of 11 buttons"));
}

TEST(DevSearch, EscapeEmptiesAFilledFieldAndGoesNoFurther) {
    Page p;
    QLineEdit* field = p.page.search_field();
    field->setFocus();
    field->setText(QStringLiteral("warn"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(p.host.escapes, 0);
    // Clearing is a change like any other: the debounce restarted.
    EXPECT_TRUE(p.page.debounce_timer() && p.page.debounce_timer()->isActive());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(p.host.escapes, 1);
}

TEST(DevColumns, OneColumnJustBelowTwiceTheWidestPlusTheSpacing) {
    Page p;
    const int widest = p.page.widest_button();
    ASSERT_GT(widest, 0);
    int want_widest = 0;
    for (const auto& [label, button] : p.buttons) want_widest = std::max(want_widest, button->sizeHint().width());
    EXPECT_EQ(widest, want_widest);
    const int edge = 2 * widest + kGridHSpacing;

    EXPECT_EQ(p.page.grid_columns(), 2);
    EXPECT_EQ(p.page.reflow_columns(edge), 2);
    EXPECT_EQ(p.page.repacked(), 0);  // unchanged: nothing moved

    EXPECT_EQ(p.page.reflow_columns(edge - 1), 1);
    EXPECT_EQ(p.page.repacked(), static_cast<int>(p.grids.size()));
    QGridLayout* first = p.grids[0];
    EXPECT_EQ(Page::cell(first, p.buttons["Preview a nudge (write your own)"]), std::make_pair(1, 0));

    EXPECT_EQ(p.page.reflow_columns(0), 1);
    EXPECT_EQ(p.page.reflow_columns(-5), 1);
    EXPECT_EQ(p.page.reflow_columns(edge - 100), 1);
    EXPECT_EQ(p.page.repacked(), static_cast<int>(p.grids.size()));  // still the last change's count

    // Under one column a search packs one to a row; the width coming back
    // re-packs with the buttons the search left, the hidden staying hidden.
    p.search(QStringLiteral("preview nudge"));
    EXPECT_EQ(Page::cell(first, p.buttons["Preview a nudge (write your own)"]), std::make_pair(0, 0));
    EXPECT_EQ(Page::cell(p.grids[1], p.buttons["Preview nudge with reasoning panel"]), std::make_pair(0, 0));
    EXPECT_EQ(p.page.reflow_columns(edge), 2);
    EXPECT_TRUE(p.buttons["Warn"]->isHidden());
    EXPECT_EQ(Page::cell(p.grids[1], p.buttons["Warn"]), std::make_pair(-1, -1));
    EXPECT_EQ(p.shown(), (QStringList{"Preview a nudge (write your own)", "Preview nudge with reasoning panel"}));
    // A grid whose last search kept nothing is re-packed with all its
    // buttons, which stay hidden.
    EXPECT_EQ(p.page.reflow_columns(edge - 1), 1);
    EXPECT_EQ(Page::cell(p.grids[2], p.buttons["Conflicts: write one and show it"]), std::make_pair(0, 0));
    EXPECT_TRUE(p.buttons["Conflicts: write one and show it"]->isHidden());
}

TEST(DevColumns, NoButtonsNeverGoesToOneColumn) {
    DevPage page;
    EXPECT_EQ(page.widest_button(), 0);
    EXPECT_EQ(page.reflow_columns(3), 2);
    EXPECT_EQ(page.apply_search(), std::make_pair(0, 0));
}

TEST(DevSearch, ASearchMadeBeforeTheSectionShowsHoldsWhenItShows) {
    Page p(false);
    p.search(QStringLiteral("preview nudge"));
    p.host.show();
    QStringList visible;
    for (const auto& [button, hay] : p.page.search_entries())
        if (button->isVisible()) visible << button->text();
    EXPECT_EQ(visible, (QStringList{"Preview a nudge (write your own)", "Preview nudge with reasoning panel"}));
    EXPECT_FALSE(p.subheaders[2]->isVisible());
}

TEST(DevColumns, AButtonWithTheKeyboardKeepsItThroughARepack) {
    Page p;
    p.host.activateWindow();
    QApplication::setActiveWindow(&p.host);
    QPushButton* warn = p.buttons["Warn"];
    warn->setFocus();
    if (QApplication::focusWidget() != warn) GTEST_SKIP() << "no keyboard focus on this platform";
    p.page.reflow_columns(2 * p.page.widest_button() + kGridHSpacing - 1);
    EXPECT_EQ(QApplication::focusWidget(), warn);
    p.search(QStringLiteral("warn"));
    EXPECT_EQ(QApplication::focusWidget(), warn);
}
