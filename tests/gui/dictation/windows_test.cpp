// The dictation dictionary window and the dictation history popup,
// offscreen, over real stores in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>

#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/anywhere/dictation/dictionary_window.h"
#include "gui/anywhere/dictation/history_popup.h"

namespace orvane::gui::dictation {
namespace {

void settle_popups() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

QStringList lines(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class DictionaryWindowTest : public ::testing::Test {
public:
    test::TempDir dir_;
    DictationDictionary store_{dir_.file("dictation_dictionary.json")};
};

TEST_F(DictionaryWindowTest, AddsASpellingOnlyRowAndRefusesACommonWordThatWouldExpand) {
    DictationDictionaryDialog dialog(store_);
    EXPECT_EQ(lines(dialog.list()), QStringList{QString::fromUtf8(DICTIONARY_EMPTY_LINE)});
    EXPECT_EQ(dialog.save_button()->text(), "Add");
    EXPECT_FALSE(dialog.save_button()->isEnabled());  // blank trigger, and no warning for it
    EXPECT_TRUE(dialog.warning()->isHidden());

    dialog.trigger_field()->setText("my email");
    EXPECT_TRUE(dialog.warning()->isHidden());
    EXPECT_TRUE(dialog.save_button()->isEnabled());
    dialog.save_button()->click();
    dialog.wait_for_warm_up();
    EXPECT_EQ(lines(dialog.list()), QStringList{"my email   ->   spelling only"});
    EXPECT_EQ(dialog.save_button()->text(), "Save");
    EXPECT_FALSE(dialog.current_id().empty());
    EXPECT_EQ(store_.size(), 1u);

    dialog.new_button()->click();
    EXPECT_TRUE(dialog.current_id().empty());
    EXPECT_TRUE(dialog.delete_button()->isHidden());
    dialog.trigger_field()->setText("the");
    dialog.replacement_field()->setPlainText("something");
    const auto expected = store_.validate("the", true);
    ASSERT_TRUE(expected);
    EXPECT_FALSE(dialog.warning()->isHidden());
    EXPECT_EQ(dialog.warning()->text().toStdString(), *expected);
    EXPECT_FALSE(dialog.save_button()->isEnabled());
    dialog.save();  // refused while the warning shows
    EXPECT_EQ(store_.size(), 1u);

    dialog.replacement_field()->setPlainText("");
    EXPECT_TRUE(dialog.warning()->isHidden());
    EXPECT_TRUE(dialog.save_button()->isEnabled());
}

TEST_F(DictionaryWindowTest, ASelectedRowSavedUnchangedIsNotItsOwnDuplicate) {
    store_.add("my address", "1 Long Road");
    DictationDictionaryDialog dialog(store_);
    dialog.list()->setCurrentRow(0);
    EXPECT_EQ(dialog.trigger_field()->text(), "my address");
    EXPECT_EQ(dialog.replacement_field()->toPlainText(), "1 Long Road");
    EXPECT_TRUE(dialog.warning()->isHidden());
    EXPECT_TRUE(dialog.delete_button()->isVisibleTo(&dialog));
    ASSERT_TRUE(dialog.save_button()->isEnabled());
    dialog.replacement_field()->setPlainText("2 Short Street");
    dialog.save_button()->click();
    dialog.wait_for_warm_up();
    EXPECT_EQ(store_.size(), 1u);
    EXPECT_EQ(store_.all().front().replacement, "2 Short Street");
    // A second row may not take the first one's trigger.
    dialog.new_button()->click();
    dialog.trigger_field()->setText("My Address");
    EXPECT_FALSE(dialog.save_button()->isEnabled());
    EXPECT_FALSE(dialog.warning()->isHidden());
}

TEST(DictionaryLine, ShowsTheFirstLineAndCutsLongParts) {
    struct Case {
        std::string trigger, replacement;
        QString line;
    } cases[] = {
        {"sign off", "Best,\nSam", "sign off   ->   Best,"},
        {"sign off", "  \n\nBest wishes  ", "sign off   ->   Best wishes"},
        {"acme", "   ", "acme   ->   spelling only"},
        {"long one", std::string(44, 'x'), "long one   ->   " + QString(44, 'x')},
        {"long one", std::string(45, 'x') + "\nmore", "long one   ->   " + QString(41, 'x') + "..."},
        {std::string(50, 't'), "", QString(41, 't') + "...   ->   spelling only"},
    };
    for (const Case& c : cases) EXPECT_EQ(dictionary_line(c.trigger, c.replacement), c.line) << c.trigger;
}

TEST_F(DictionaryWindowTest, DeletingTheLastRowBringsThePlaceholderBackAndSelectingItDoesNothing) {
    store_.add("my email", "sam@example.com");
    DictationDictionaryDialog dialog(store_);
    dialog.list()->setCurrentRow(0);
    ASSERT_FALSE(dialog.current_id().empty());
    dialog.delete_button()->click();
    dialog.wait_for_warm_up();
    EXPECT_EQ(store_.size(), 0u);
    EXPECT_EQ(lines(dialog.list()), QStringList{QString::fromUtf8(DICTIONARY_EMPTY_LINE)});
    EXPECT_EQ(dialog.save_button()->text(), "Add");
    dialog.list()->setCurrentRow(0);
    EXPECT_TRUE(dialog.current_id().empty());
    EXPECT_TRUE(dialog.trigger_field()->text().isEmpty());
    EXPECT_EQ(dialog.save_button()->text(), "Add");
}

TEST(DictionaryOpen, WithNoStoreAnswersNothingAndShowsNoWindow) {
    test::FakeUiPorts ui;
    EXPECT_EQ(open_dictation_dictionary(ui, nullptr, nullptr), nullptr);
    EXPECT_TRUE(ui.dialogs.empty());
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<DictationDictionaryDialog*>(w));
}

TEST(DictionaryOpen, RunsTheWindowOverTheStoreThroughThePortsAndAnswersIt) {
    test::TempDir dir;
    DictationDictionary store(dir.file("dictation_dictionary.json"));
    store.add("my email", "");
    test::FakeUiPorts ui;
    QWidget parent;
    QDialog* ran = nullptr;
    int rows = -1;
    ui.dialog_with = [&](QDialog& d) {
        ran = &d;
        if (auto* dict = qobject_cast<DictationDictionaryDialog*>(&d)) rows = dict->list()->count();
        return int(QDialog::Accepted);
    };
    std::unique_ptr<DictationDictionaryDialog> dialog(open_dictation_dictionary(ui, &parent, &store));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ran, dialog.get());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(dialog->parentWidget(), &parent);
    EXPECT_EQ(ui.dialogs, std::vector<QString>{QString::fromLatin1(DICTIONARY_TITLE)});
}

// ------------------------------------------------------------ history popup

class HistoryPopupTest : public ::testing::Test {
public:
    ~HistoryPopupTest() override { settle_popups(); }
    // The texts shown by the entry bodies, top to bottom.
    static QStringList bodies(const DictationHistoryPopup& popup) {
        QStringList out;
        for (QLabel* l : popup.content()->findChildren<QLabel*>(QStringLiteral("dhBody"))) out << l->text();
        return out;
    }
    static controls::EmptyState* empty(const DictationHistoryPopup& popup) {
        return popup.content()->findChild<controls::EmptyState*>();
    }
    test::TempDir dir_;
    DictationHistory history_{dir_.file("dictation_history.json")};
    test::FakeUiPorts ui_;
};

TEST(HistoryPopupSize, FollowsTheScreenWithinItsLimits) {
    const QRect big(0, 0, 2560, 1400), small(0, 0, 1280, 680), huge(0, 0, 4000, 2000);
    EXPECT_EQ(history_popup_size(&big), QSize(1075, 868));
    EXPECT_EQ(history_popup_size(&small), QSize(620, 460));
    EXPECT_EQ(history_popup_size(&huge), QSize(1100, 900));
    EXPECT_EQ(history_popup_size(nullptr), QSize(760, 560));
}

TEST_F(HistoryPopupTest, ALongEntryStartsCollapsedAndExpands) {
    const QString exact(320, QLatin1Char('a'));
    const QString longer = QString(318, QLatin1Char('b')) + QStringLiteral("  c");  // 321, blanks at the cut
    history_.add(exact.toStdString());
    history_.add(longer.toStdString());
    DictationHistoryPopup popup(ui_, history_);
    EXPECT_EQ(bodies(popup), (QStringList{QString(318, QLatin1Char('b')) + QStringLiteral("…"), exact}));
    const auto more = popup.content()->findChildren<QPushButton*>(QStringLiteral("dhMore"));
    ASSERT_EQ(more.size(), 1);  // the 320-character entry has none
    EXPECT_EQ(more[0]->text(), "Show more");
    more[0]->click();
    EXPECT_EQ(bodies(popup).front(), longer);
    EXPECT_EQ(more[0]->text(), "Show less");
    more[0]->click();
    EXPECT_EQ(bodies(popup).front(), QString(318, QLatin1Char('b')) + QStringLiteral("…"));
}

TEST_F(HistoryPopupTest, SearchNarrowsAndClearingShowsEverything) {
    history_.add("buy milk on the way home");
    history_.add("<b>call</b> the dentist");
    DictationHistoryPopup popup(ui_, history_);
    EXPECT_EQ(bodies(popup).size(), 2);
    // Dictated words are plain text, whatever they look like.
    for (QLabel* l : popup.content()->findChildren<QLabel*>(QStringLiteral("dhBody")))
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    popup.search_field()->setText("MILK");
    settle_popups();
    EXPECT_EQ(bodies(popup), QStringList{"buy milk on the way home"});
    popup.search_field()->setText("zebra");
    settle_popups();
    ASSERT_TRUE(empty(popup));
    EXPECT_EQ(empty(popup)->title_label()->text(), "Nothing matches that");
    popup.search_field()->clear();
    settle_popups();
    EXPECT_EQ(bodies(popup).size(), 2);
    EXPECT_TRUE(popup.note()->text().startsWith("2 dictations kept. These stay on this computer"));
}

TEST_F(HistoryPopupTest, ClearAllAsksAboutTheCountAndCancelKeepsEverything) {
    {
        DictationHistoryPopup popup(ui_, history_);
        popup.clear_button()->click();
        EXPECT_TRUE(ui_.boxes.empty());  // nothing to clear: no question
    }
    history_.add("one thing");
    DictationHistoryPopup popup(ui_, history_);
    popup.clear_button()->click();  // no answer scripted: No
    ASSERT_EQ(ui_.boxes.size(), 1u);
    const std::string& asked = ui_.boxes[0];
    EXPECT_EQ(asked.rfind("confirm: Forget your dictation history? | This deletes 1 dictation from this computer.", 0),
              0u)
        << asked;
    EXPECT_NE(asked.find("<br><br>"), std::string::npos);
    EXPECT_NE(asked.find("[Yes/Cancel]"), std::string::npos);
    EXPECT_EQ(history_.count(), 1u);
    ui_.confirms.push_back(true);
    popup.clear_button()->click();
    EXPECT_EQ(history_.count(), 0u);
    ASSERT_TRUE(empty(popup));
    EXPECT_EQ(empty(popup)->title_label()->text(), "Nothing here yet");
    EXPECT_TRUE(clear_history_question(3).startsWith("This deletes 3 dictations from"));
}

TEST_F(HistoryPopupTest, DeletingTheLastEntryShowsTheEmptyState) {
    history_.add("only one");
    DictationHistoryPopup popup(ui_, history_);
    EXPECT_TRUE(popup.note()->text().startsWith("1 dictation kept."));
    auto* del = popup.content()->findChild<QPushButton*>(QStringLiteral("dhDelete"));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->accessibleName(), "Delete this dictation");
    del->click();
    settle_popups();
    EXPECT_EQ(history_.count(), 0u);
    ASSERT_TRUE(empty(popup));
    EXPECT_EQ(empty(popup)->title_label()->text(), "Nothing here yet");
    EXPECT_TRUE(popup.note()->text().startsWith("Nothing kept yet. "));
}

TEST_F(HistoryPopupTest, CopyClosesThePopupAndKeepsTheEntry) {
    history_.add("words to copy");
    DictationHistoryPopup popup(ui_, history_);
    popup.show();
    auto* copy = popup.content()->findChild<QPushButton*>(QStringLiteral("dhCopy"));
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "words to copy");
    EXPECT_EQ(history_.count(), 1u);
}

TEST_F(HistoryPopupTest, TheProgramsOpenerShowsOnePopupAtATime) {
    EXPECT_EQ(show_dictation_history(ui_, nullptr), nullptr);  // none registered
    QPointer<DictationHistoryPopup> first = show_dictation_history(ui_, &history_);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    QPointer<DictationHistoryPopup> second = show_dictation_history(ui_, &history_);
    settle_popups();
    EXPECT_FALSE(first);  // closed and gone
    ASSERT_TRUE(second);
    second->close();
    settle_popups();
    EXPECT_FALSE(second);
}

}  // namespace
}  // namespace orvane::gui::dictation
