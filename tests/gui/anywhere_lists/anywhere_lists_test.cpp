#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "data/clipboard_history.h"
#include "data/snippet_store.h"
#include "fakes/test_util.h"
#include "gui/anywhere/anywhere_lists/clipboard_popup.h"
#include "gui/anywhere/anywhere_lists/snippet_manager.h"
#include "gui/anywhere/anywhere_lists/snippet_picker.h"
#include "gui/toolkit/controls/empty_state.h"

namespace orvane::gui::anywhere {
namespace {

QStringList rows_of(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class SnippetPicker : public ::testing::Test {
protected:
    test::TempDir dir_;
    SnippetStore store_{dir_.file("snippets.json")};
};

TEST_F(SnippetPicker, EmptyStoreAndNoMatchShowARowThatCannotBeChosen) {
    SnippetPickerPopup picker(&store_);
    QSignalSpy chosen(&picker, &SnippetPickerPopup::chosen);
    EXPECT_EQ(rows_of(picker.list()),
              QStringList{QStringLiteral("No snippets yet.  Tap \u201cManage\u2026\u201d to add one.")});
    QTest::keyClick(picker.search_field(), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 0);
    store_.add(";sig", "Best, Ana", "");
    picker.search_field()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(rows_of(picker.list()), QStringList{QStringLiteral("No matches.")});
    EXPECT_EQ(picker.list()->currentItem(), nullptr);
}

TEST_F(SnippetPicker, RowsShowShortcutLabelOrFoldedBody) {
    store_.add(";sig", "Best,\nAna", "");
    store_.add("", "unused", "Home address");
    store_.add(";long", std::string(49, 'b'), "");
    SnippetPickerPopup picker(&store_);
    EXPECT_EQ(rows_of(picker.list()),
              (QStringList{QStringLiteral(";long   ") + QString(48, u'b') + QStringLiteral("\u2026"),
                           QStringLiteral(";sig   Best, Ana"), QStringLiteral("Home address")}));
    EXPECT_EQ(picker.list()->currentRow(), 0);
}

TEST_F(SnippetPicker, TypingThenDownThenEnterChoosesTheSecondMatch) {
    store_.add(";a1", "first body", "addr one");
    store_.add(";a2", "second body", "addr two");
    store_.add(";zz", "other", "nothing");
    SnippetPickerPopup picker(&store_);
    QSignalSpy chosen(&picker, &SnippetPickerPopup::chosen);
    QTest::keyClicks(picker.search_field(), QStringLiteral("addr"));
    QTest::keyClick(picker.search_field(), Qt::Key_Down);
    QTest::keyClick(picker.search_field(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toString(), QStringLiteral("second body"));
}

TEST_F(SnippetPicker, ADoubleClickChoosesOnce) {
    store_.add(";a", "the body", "");
    SnippetPickerPopup picker(&store_);
    picker.show();
    QSignalSpy chosen(&picker, &SnippetPickerPopup::chosen);
    QListWidget* list = picker.list();
    const QRect r = list->visualItemRect(list->item(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    emit list->itemActivated(list->item(0));
    EXPECT_EQ(chosen.count(), 1);
    QSignalSpy manage(&picker, &SnippetPickerPopup::manage_requested);
    picker.manage_button()->click();
    EXPECT_EQ(manage.count(), 1);
}

TEST_F(SnippetPicker, ManagerSavesOnlyABodyOnceAndDeletesWithoutAsking) {
    SnippetManagerDialog dialog(&store_);
    EXPECT_FALSE(dialog.delete_button()->isEnabled());
    dialog.shortcut_field()->setText(QStringLiteral(";x"));
    dialog.name_field()->setText(QStringLiteral("Name"));
    dialog.body_field()->setPlainText(QStringLiteral("   "));
    dialog.save_button()->click();
    EXPECT_TRUE(store_.all().empty());

    const QString fifty(50, u's');
    dialog.shortcut_field()->setText(fifty);
    dialog.body_field()->setPlainText(QStringLiteral("  body one  "));
    dialog.save_button()->click();
    dialog.body_field()->setPlainText(QStringLiteral("body two"));
    dialog.save_button()->click();
    ASSERT_EQ(store_.all().size(), 1u);
    EXPECT_EQ(store_.all()[0].body, "body two");
    EXPECT_EQ(store_.all()[0].shortcut, fifty.toStdString());  // the edit stores all 50 (the add kept 40)
    EXPECT_FALSE(dialog.delete_button()->isEnabled());
    EXPECT_EQ(dialog.list()->count(), 1);

    dialog.list()->item(0)->setSelected(true);
    EXPECT_TRUE(dialog.delete_button()->isEnabled());
    EXPECT_EQ(dialog.body_field()->toPlainText(), QStringLiteral("body two"));
    dialog.delete_button()->click();
    EXPECT_TRUE(store_.all().empty());
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_TRUE(dialog.shortcut_field()->text().isEmpty());
    EXPECT_TRUE(dialog.body_field()->toPlainText().isEmpty());
    EXPECT_FALSE(dialog.edited_id());
}

std::vector<QWidget*> rows(ClipboardPopup& popup) {
    std::vector<QWidget*> out;
    for (QObject* o : popup.rows()->children())
        if (o->objectName() == QLatin1String("clip_row")) out.push_back(static_cast<QWidget*>(o));
    return out;
}

QString row_text(QWidget* row) { return row->findChild<QPushButton*>(QStringLiteral("clip_text"))->text(); }

TEST(ClipboardPopupTest, EmptyStateThenRowsFoldedAndCut) {
    ClipboardHistory history;
    {
        ClipboardPopup popup(&history);
        EXPECT_NE(popup.rows()->findChild<controls::EmptyState*>(), nullptr);
        popup.clear_button()->click();
        EXPECT_EQ(history.count(), 0);
    }
    history.add(std::string(81, 'y'));
    history.add(std::string(80, 'x'));
    history.add("one\ntwo\nthree");
    ClipboardPopup popup(&history);
    const auto r = rows(popup);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(row_text(r[0]), QStringLiteral("one two three"));
    EXPECT_EQ(row_text(r[1]), QString(80, u'x'));
    EXPECT_EQ(row_text(r[2]), QString(79, u'y') + QStringLiteral("\u2026"));
    r[0]->findChild<QPushButton*>(QStringLiteral("clip_text"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\nthree"));
}

TEST(ClipboardPopupTest, PinMovesToTopClearKeepsItAndRemoveDropsIt) {
    ClipboardHistory history;
    history.add("third");
    history.add("second");
    history.add("first & last");
    ClipboardPopup popup(&history);
    EXPECT_EQ(row_text(rows(popup)[0]), QStringLiteral("first && last"));  // shown as "first & last"
    QToolButton* pin = rows(popup)[2]->findChild<QToolButton*>(QStringLiteral("clip_pin"));
    EXPECT_EQ(pin->accessibleName(), QStringLiteral("Pin to top"));
    pin->click();
    QApplication::processEvents();
    EXPECT_EQ(row_text(rows(popup)[0]), QStringLiteral("third"));
    EXPECT_EQ(rows(popup)[0]->findChild<QToolButton*>(QStringLiteral("clip_pin"))->accessibleName(),
              QStringLiteral("Unpin"));
    popup.clear_button()->click();
    ASSERT_EQ(rows(popup).size(), 1u);
    EXPECT_EQ(history.items(), (std::vector<ClipboardEntry>{{"third", true}}));
    QToolButton* remove = rows(popup)[0]->findChild<QToolButton*>(QStringLiteral("clip_remove"));
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove clipboard snippet"));
    remove->click();
    EXPECT_EQ(history.count(), 0);
    EXPECT_NE(popup.rows()->findChild<controls::EmptyState*>(), nullptr);
}

}  // namespace
}  // namespace orvane::gui::anywhere
