// A header of pills that collapse to their glyphs one at a time, least
// important first, and come back when there is room.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTest>
#include <memory>

#include "gui/toolkit/controls/header_chrome.h"

namespace orvane::gui::controls {
namespace {

TEST(SplitGlyph, Table) {
    const struct {
        const char* text;
        const char* glyph;
        const char* word;
    } cases[] = {
        {"● Active", "●", "Active"},
        {"  ●   Active now  ", "●", "Active now"},
        {"★★★★★ Rated", "", "★★★★★ Rated"},  // five characters: not a mark
        {"Word: x", "", "Word: x"},
        {"A1 Focus", "", "A1 Focus"},
        {"●", "", "●"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [glyph, word] = split_glyph(QString::fromUtf8(c.text));
        EXPECT_EQ(glyph, QString::fromUtf8(c.glyph));
        EXPECT_EQ(word, QString::fromUtf8(c.word));
    }
}

QIcon some_icon() {
    QPixmap p(16, 16);
    p.fill(Qt::white);
    return QIcon(p);
}

TEST(CollapsiblePillTest, ACollapsedPillShowsItsMarkAndNamesItsWord) {
    CollapsiblePill status(QStringLiteral("● Active"));
    EXPECT_EQ(status.text(), QStringLiteral("●  Active"));
    status.set_collapsed(true);
    EXPECT_EQ(status.text(), QStringLiteral("●"));
    EXPECT_EQ(status.toolTip(), QStringLiteral("Active"));
    EXPECT_EQ(status.accessibleName(), QStringLiteral("Active"));

    CollapsiblePill search(QStringLiteral("Search"), nullptr, some_icon());
    EXPECT_EQ(search.text(), QStringLiteral(" Search"));
    search.setToolTip(QStringLiteral("Find anything (Ctrl+K)"));
    search.setAccessibleName(QStringLiteral("Find anything"));
    search.set_collapsed(true);
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_EQ(search.toolTip(), QStringLiteral("Search\nFind anything (Ctrl+K)"));
    EXPECT_EQ(search.accessibleName(), QStringLiteral("Search, Find anything"));
    search.set_collapsed(false);
    EXPECT_EQ(search.toolTip(), QStringLiteral("Find anything (Ctrl+K)"));
    EXPECT_EQ(search.accessibleName(), QStringLiteral("Find anything"));

    // Texts that already name the word are left alone.
    const struct {
        const char* tip;
        const char* shown;
    } tips[] = {
        {"<b>Search</b> everything", "<b>Search</b> everything"},
        {"<p>Search <i>all</i></p>", "<p>Search <i>all</i></p>"},
        {"<p>Look <i>everywhere</i></p>", "<b>Search</b><br><p>Look <i>everywhere</i></p>"},
        {"search your day", "search your day"},
    };
    for (const auto& t : tips) {
        SCOPED_TRACE(t.tip);
        search.setToolTip(QString::fromUtf8(t.tip));
        search.set_collapsed(true);
        EXPECT_EQ(search.toolTip(), QString::fromUtf8(t.shown));
        search.set_collapsed(false);
    }
    search.setAccessibleName(QStringLiteral("Open search"));
    search.set_collapsed(true);
    EXPECT_EQ(search.accessibleName(), QStringLiteral("Open search"));

    CollapsiblePill word_only(QStringLiteral("Active"));
    EXPECT_FALSE(word_only.can_collapse());
    word_only.set_collapsed(true);
    EXPECT_FALSE(word_only.is_collapsed());
    EXPECT_EQ(word_only.text(), QStringLiteral("Active"));
}

// Pills drawn as the program draws them: padding and a border, no style
// floor under a button's width.
constexpr char kPillSheet[] = "QPushButton { padding: 2px 8px; border: 1px solid #445; }";

TEST(CollapsiblePillTest, TheMinimumIsTheCollapsedWidth) {
    QWidget holder;
    holder.setStyleSheet(QString::fromLatin1(kPillSheet));
    auto* owned = new CollapsiblePill(QStringLiteral("● Co-work together"), &holder);
    CollapsiblePill& pill = *owned;
    pill.ensurePolished();
    const int expanded_min = pill.minimumSizeHint().width();
    pill.set_collapsed(true);
    const int collapsed = pill.minimumSizeHint().width();
    EXPECT_LT(expanded_min, pill.sizeHint().width() + 1);
    EXPECT_LE(std::abs(expanded_min - collapsed), 2);
}

// A header of four registered controls with gaps, and a plain label that
// never gives ground.
struct Header {
    QWidget row;
    QHBoxLayout* layout = new QHBoxLayout(&row);
    std::unique_ptr<HeaderChrome> chrome;
    CollapsiblePill* pills[4];
    Header() {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        row.setStyleSheet(QString::fromLatin1(kPillSheet));
        const char* texts[] = {"★ All features", "✉ Feedback", "◎ Co-work", "● Active"};
        chrome = std::make_unique<HeaderChrome>(&row, layout);
        for (int i = 0; i < 4; ++i) {
            pills[i] = new CollapsiblePill(QString::fromUtf8(texts[i]));
            layout->addWidget(pills[i]);
            add_gap(layout, 12);
            chrome->add(pills[i]);
        }
    }
    void width(int w) {
        row.resize(w, 40);
        QCoreApplication::processEvents();
    }
    std::vector<bool> states() const {
        std::vector<bool> out;
        for (auto* p : pills) out.push_back(p->is_collapsed());
        return out;
    }
};

TEST(HeaderChromeTest, ControlsCollapseInOrderAndComeBack) {
    Header h;
    h.row.show();
    const std::vector<int> t = h.chrome->measure_thresholds();
    ASSERT_EQ(t.size(), 5u);
    for (int k = 1; k < 5; ++k) EXPECT_LT(t[k], t[k - 1]);

    h.width(t[0] + 10);
    EXPECT_EQ(h.chrome->collapsed_count(), 0);
    h.width(t[0] - 1);  // past the first threshold
    EXPECT_EQ(h.states(), (std::vector<bool>{true, false, false, false}));
    h.width(t[1] - 1);
    EXPECT_EQ(h.states(), (std::vector<bool>{true, true, false, false}));
    h.width(t[0]);  // room again: the words come back
    EXPECT_EQ(h.chrome->collapsed_count(), 0);

    h.width(t[4] - 20);  // narrower than the last threshold
    EXPECT_EQ(h.chrome->collapsed_count(), 4);
    // The gaps close before any control is squeezed.
    int gaps = 0;
    for (int i = 0; i < h.layout->count(); ++i)
        if (QSpacerItem* s = h.layout->itemAt(i)->spacerItem()) gaps += s->geometry().width();
    EXPECT_LT(gaps, 4 * 12);
    for (auto* p : h.pills) EXPECT_GE(p->width(), p->minimumSizeHint().width());
}

TEST(HeaderChromeTest, OneReflowPerTurnAndARelabelKeepsTheState) {
    Header h;
    h.row.show();
    QCoreApplication::processEvents();
    const std::vector<int> t = h.chrome->measure_thresholds();
    h.width(t[0] - 1);
    ASSERT_TRUE(h.pills[0]->is_collapsed());

    const int before = h.chrome->reflows();
    h.pills[0]->setText(QStringLiteral("★ Every feature"));
    h.pills[2]->setText(QStringLiteral("◎ Co-work now"));
    h.row.resize(t[0] - 2, 40);
    h.chrome->schedule();
    EXPECT_EQ(h.chrome->reflows(), before);  // nothing until the loop turns
    QCoreApplication::processEvents();
    EXPECT_EQ(h.chrome->reflows(), before + 1);
    EXPECT_TRUE(h.pills[0]->is_collapsed());
    EXPECT_EQ(h.pills[0]->text(), QStringLiteral("★"));
    EXPECT_EQ(h.pills[0]->label_text(), QStringLiteral("Every feature"));
}

// Paints and layout requests the pills receive.
struct PillEvents : QObject {
    int paints = 0;
    int layouts = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        if (e->type() == QEvent::LayoutRequest) ++layouts;
        return false;
    }
};

TEST(HeaderChromeTest, ASettledRowStaysStillUntilSomethingReallyChanges) {
    Header h;
    h.row.show();
    QCoreApplication::processEvents();
    const std::vector<int> t = h.chrome->measure_thresholds();
    h.width(t[1] - 1);
    ASSERT_EQ(h.states(), (std::vector<bool>{true, true, false, false}));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    PillEvents seen;
    for (auto* p : h.pills) p->installEventFilter(&seen);
    const int settled = h.chrome->reflows();
    // Asked again with nothing changed, or told the same words again: no
    // measuring, nothing drawn.
    for (int i = 0; i < 10; ++i) {
        h.chrome->schedule();
        h.pills[3]->setText(QStringLiteral("● Active"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(h.chrome->reflows(), settled);
    EXPECT_EQ(seen.paints, 0);
    EXPECT_EQ(seen.layouts, 0);
    // A measure that finds the row as it was leaves it as it was.
    h.chrome->reflow();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.states(), (std::vector<bool>{true, true, false, false}));

    // New words measure once, then the row rests again.
    h.pills[3]->setText(QStringLiteral("● Active and watching"));
    QCoreApplication::processEvents();
    const int after = h.chrome->reflows();
    EXPECT_EQ(after, settled + 2);  // the direct call above, and this one
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(h.chrome->reflows(), after);
    // A width change measures again.
    h.pills[3]->setText(QStringLiteral("● Active"));
    h.width(t[0] + 10);
    EXPECT_EQ(h.chrome->collapsed_count(), 0);
}

TEST(HeaderChromeTest, MeasuringRestoresStatesAndOddControlsArePassedOver) {
    Header h;
    auto* plain = new QLabel(QStringLiteral("Not collapsible"));
    h.layout->addWidget(plain);
    h.chrome->add(nullptr);
    h.chrome->add(plain);
    EXPECT_EQ(h.chrome->controls().size(), 5u);
    h.pills[1]->set_collapsed(true);
    h.pills[3]->set_collapsed(true);
    const auto before = h.states();
    const auto t = h.chrome->measure_thresholds();
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(h.states(), before);
    EXPECT_EQ(t[5], t[4]);  // the plain label takes no part
    h.width(10);
    h.chrome->reflow();
    EXPECT_EQ(h.chrome->collapsed_count(), 4);
}

TEST(HeaderChromeTest, AStatusLabelCollapsesLikeAPill) {
    CollapsibleStatus status(QStringLiteral("● Active"));
    status.setToolTip(QStringLiteral("Watching your focus"));
    status.set_collapsed(true);
    EXPECT_EQ(status.text(), QStringLiteral("●"));
    EXPECT_EQ(status.toolTip(), QStringLiteral("Active\nWatching your focus"));
    status.set_glyph_icon(some_icon());  // a label shows no drawn icon
    EXPECT_EQ(status.text(), QStringLiteral("●"));
}

}  // namespace
}  // namespace orvane::gui::controls
