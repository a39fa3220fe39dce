// The on/off switch, the dialog sizing rules, the button floor, the
// number dropdown and the check for a modal box over the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "gui/toolkit/controls/kept_height_label.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/toggle_switch.h"

namespace orvane::gui::controls {
namespace {

TEST(ToggleSwitchTest, BuildingCheckedCallsNothingAndTheFirstClickTurnsItOff) {
    std::vector<bool> calls;
    ToggleSwitch* sw = make_toggle(true, [&](bool on) { calls.push_back(on); });
    std::unique_ptr<ToggleSwitch> owner(sw);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_TRUE(calls.empty());
    // The thumb slides from off to on over the first 180 ms.
    ASSERT_NE(sw->animation(), nullptr);
    EXPECT_EQ(sw->animation()->duration(), 180);
    EXPECT_EQ(sw->animation()->endValue().toDouble(), 1.0);
    QTest::qWait(260);
    EXPECT_DOUBLE_EQ(sw->t(), 1.0);

    sw->show();
    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0]);
    EXPECT_FALSE(sw->isChecked());
}

TEST(ToggleSwitchTest, TheTrackMixesOffIntoOnAndTheThumbFollowsT) {
    ToggleSwitch sw;
    EXPECT_EQ(sw.size(), QSize(42, 24));
    EXPECT_EQ(sw.track_color(), QColor(0x3a, 0x41, 0x51));
    EXPECT_EQ(sw.thumb_pos(), QPoint(2, 2));
    sw.set_t(1.0);
    EXPECT_EQ(sw.track_color(), QColor(0x18, 0xC8, 0xC8));
    EXPECT_EQ(sw.thumb_pos(), QPoint(2 + 42 - 20 - 4, 2));
    sw.set_t(0.5);
    EXPECT_EQ(sw.track_color(), QColor((0x3a + 0x18) / 2, (0x41 + 0xC8) / 2, (0x51 + 0xC8) / 2));
    sw.set_t(3);
    EXPECT_DOUBLE_EQ(sw.t(), 1.0);
}

TEST(SizingTest, ADialogOpensWithinALaptop) {
    QDialog d;
    open_within_a_laptop(&d, 900, 754);
    EXPECT_EQ(d.size(), QSize(900, 688));
    open_within_a_laptop(&d, 2000, 300);
    EXPECT_EQ(d.size(), QSize(1366, 300));
}

// Asks for more than a laptop shows, though it could do with less.
struct Wide : QWidget {
    QSize sizeHint() const override { return {3000, 2000}; }
};

TEST(SizingTest, TheFloorFollowsTheTextButKeepsALargerDeclaredMinimum) {
    QDialog d;
    auto* col = new QVBoxLayout(&d);
    auto* text = new QLabel(QStringLiteral("A short line."));
    col->addWidget(text);
    d.setMinimumWidth(700);
    floor_at_its_own_text(&d);
    EXPECT_EQ(d.minimumWidth(), 700);
    EXPECT_GE(d.minimumHeight(), text->sizeHint().height());

    QDialog huge;
    auto* col2 = new QVBoxLayout(&huge);
    auto* block = new Wide;
    col2->addWidget(block);
    floor_at_its_own_text(&huge);
    EXPECT_EQ(huge.minimumSize(), QSize(1366, 688));
}

TEST(SizingTest, TheButtonFloorFollowsARelabelOnlyWhenCalledAgain) {
    QPushButton b(QStringLiteral("Go"));
    b.setMaximumWidth(40);
    fit_button(&b);
    EXPECT_EQ(b.maximumWidth(), QWIDGETSIZE_MAX);
    const int first = b.minimumWidth();
    EXPECT_GE(first, b.fontMetrics().horizontalAdvance(QStringLiteral("Go")) + BUTTON_CHROME_PX);
    b.setText(QStringLiteral("Go on with the whole afternoon plan"));
    EXPECT_EQ(b.minimumWidth(), first);
    fit_button(&b);
    EXPECT_GT(b.minimumWidth(), first);
    fit_button(&b, 5000);
    EXPECT_EQ(b.minimumWidth(), 5000);
}

TEST(SizingTest, ChoiceComboOffersTheCurrentValueInItsPlace) {
    const std::vector<int> values = {5, 10, 15, 20, 30, 40};
    const auto label = [](int n) { return QStringLiteral("%1 cards").arg(n); };
    struct Case {
        QVariant current;
        std::vector<int> items;
        int selected;
    };
    const Case cases[] = {
        {15, {5, 10, 15, 20, 30, 40}, 15},
        {25, {5, 10, 15, 20, 25, 30, 40}, 25},
        {QStringLiteral("x"), {5, 10, 15, 20, 30, 40}, 5},
        {QVariant(), {5, 10, 15, 20, 30, 40}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current.toString().toStdString());
        std::unique_ptr<QComboBox> combo(choice_combo(values, c.current, label));
        std::vector<int> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemData(i).toInt());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(combo->currentData().toInt(), c.selected);
        EXPECT_EQ(combo->currentText(), label(c.selected));
    }
}

// A wrapped label answers the same height as a plain QLabel in every form
// (plain, selectable, rich text), measures each width once, and measures
// again for anything the height depends on: new words, another font size
// from its style sheet, a margin, wrapping switched off.
// Only a modal window on screen counts: not the main window itself, not a
// window that is not modal, not a modal box once it has closed, whichever
// of two modal boxes is on top.
TEST(ModalBesidesTest, OnlyAModalWindowOnScreenOtherThanTheMainOneCounts) {
    QWidget main;
    main.show();
    EXPECT_FALSE(modal_besides(&main));
    QDialog plain(&main);
    plain.show();
    EXPECT_FALSE(modal_besides(&main));
    plain.hide();
    QDialog box(&main);
    box.setModal(true);
    box.show();
    EXPECT_TRUE(modal_besides(&main));
    EXPECT_TRUE(modal_besides(nullptr));
    QDialog inner(&box);
    inner.setModal(true);
    inner.show();
    EXPECT_TRUE(modal_besides(&main));
    inner.hide();
    box.hide();
    EXPECT_FALSE(modal_besides(&main));
}

TEST(KeptHeightLabelTest, AnswersWhatAQLabelMeasuresAndMeasuresOnlyWhatChanged) {
    const QString words = QStringLiteral("Ship the quarterly report before the review group meets on Thursday");
    struct Case {
        const char* name;
        Qt::TextFormat format;
        Qt::TextInteractionFlags flags;
        QString text;
    };
    const Case cases[] = {
        {"plain", Qt::PlainText, Qt::NoTextInteraction, words},
        {"selectable", Qt::PlainText, Qt::TextSelectableByMouse, words},
        {"rich", Qt::RichText, Qt::NoTextInteraction, QStringLiteral("<span style=\"font-size:12px\">%1</span>").arg(words)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptHeightLabel kept;
        QLabel plain;
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) {
            l->setTextFormat(c.format);
            l->setTextInteractionFlags(c.flags);
            l->setWordWrap(true);
            l->setText(c.text);
        }
        const auto same_as_plain = [&](int width) {
            EXPECT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
        };
        same_as_plain(120);
        same_as_plain(400);
        const int measured = kept.measures();
        same_as_plain(120);
        same_as_plain(400);
        EXPECT_EQ(kept.measures(), measured);

        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) l->setText(c.text + c.text);
        same_as_plain(120);
        EXPECT_EQ(kept.measures(), measured + 1);
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) l->setStyleSheet(QStringLiteral("font-size: 26px;"));
        same_as_plain(120);
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) l->setMargin(9);
        same_as_plain(120);
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) l->setWordWrap(false);
        same_as_plain(120);
        EXPECT_EQ(kept.measures(), measured + 4);
    }
}

}  // namespace
}  // namespace orvane::gui::controls
