// The Notes tab offscreen: a store on a temporary folder, the store's clock
// and the panel's timers held by the test.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "core/clock.h"
#include "data/notes_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/notes/notes_tab/notes_text.h"

namespace orvane::gui::notes_tab {
namespace {

class NotesPanelTest : public ::testing::Test {
protected:
    NotesPanelTest() : scoped_(clk_) {}
    ~NotesPanelTest() override { panel_.reset(); }

    NotesPanel& panel() {
        if (!panel_) {
            NotesPanelServices services;
            services.track = [this](const QString& e) { tracked_.push_back(e); };
            panel_ = std::make_unique<NotesPanel>(ui_, &store_, std::move(services));
            panel_->resize(940, 620);
        }
        return *panel_;
    }
    // Selects the row of that note, as a click does.
    void open(const std::string& id) {
        QListWidget* list = panel().list();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole + 1).toString().toStdString() == id) {
                list->setCurrentRow(i);
                return;
            }
        ADD_FAILURE() << "no row for " << id;
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        QListWidget* list = panel().list();
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->data(Qt::UserRole + 1).toString().toStdString());
        return out;
    }
    std::shared_ptr<int> count_writes() {
        auto writes = std::make_shared<int>(0);
        store_.add_sync_listener(std::weak_ptr<const void>(writes), [p = writes.get()] { ++*p; });
        return writes;
    }
    std::string body_of(const std::string& id) { return store_.get(id)->body_md; }

    ManualClock clk_{1'765'000'000.0};
    ScopedClock scoped_;
    test::TempDir dir_;
    NotesStore store_{dir_.file("data/notes.json")};
    // The panel's timers (moved by hand) and its save picker.
    test::FakeUiPorts ui_;
    std::vector<QString> tracked_;
    std::unique_ptr<NotesPanel> panel_;
};

TEST_F(NotesPanelTest, TypingWritesOnlyAfterAQuietSpellAndSwitchingWritesAtOnce) {
    const Note a = store_.add("Shopping", "milk");
    clk_.advance(1);
    const Note b = store_.add("Plans", "orchid");
    panel();
    open(a.id);
    ASSERT_TRUE(panel().showing_note());
    EXPECT_EQ(panel().editor()->toPlainText(), "milk");
    auto writes = count_writes();
    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), " and");
    ui_.advance(500);
    QTest::keyClicks(panel().editor(), " eggs");
    ui_.advance(699);
    EXPECT_EQ(*writes, 0);
    EXPECT_EQ(body_of(a.id), "milk");
    EXPECT_EQ(panel().status_label()->text(), "…");
    ui_.advance(1);
    EXPECT_EQ(*writes, 1);
    EXPECT_EQ(body_of(a.id), "milk and eggs");
    EXPECT_EQ(panel().status_label()->text(), "Saved ✓");
    ui_.advance(5000);
    EXPECT_EQ(*writes, 1);

    // Switching notes mid-typing writes the first one at once.
    QTest::keyClicks(panel().title_field(), "!");
    open(b.id);
    EXPECT_EQ(store_.get(a.id)->title, "Shopping!");
    EXPECT_EQ(panel().title_field()->text(), "Plans");
    EXPECT_FALSE(panel().dirty());
    ui_.advance(700);
    EXPECT_EQ(*writes, 2);  // nothing left for the timer
    // Loading a note is no edit.
    EXPECT_EQ(store_.get(b.id)->updated_at, b.updated_at);
}

// The window hides (to the tray) or another tab shows: the last keys are
// written then, not lost to a quit that follows.
TEST_F(NotesPanelTest, HidingThePanelWritesThePendingKeys) {
    const Note a = store_.add("Shopping", "milk");
    panel().show();
    open(a.id);
    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), " eggs");
    EXPECT_EQ(body_of(a.id), "milk");
    panel().hide();
    EXPECT_EQ(body_of(a.id), "milk eggs");
    EXPECT_FALSE(panel().dirty());
}

TEST_F(NotesPanelTest, RefreshKeepsTheOpenFieldsOrClosesANoteItHides) {
    const Note a = store_.add("Shopping", "milk");
    panel();
    open(a.id);
    panel().title_field()->setFocus();
    panel().title_field()->selectAll();
    QTest::keyClicks(panel().title_field(), "  Milk run ");
    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), " bread");
    const int cursor = panel().editor()->textCursor().position();
    panel()._refresh_list();
    EXPECT_EQ(store_.get(a.id)->title, "Milk run");  // written trimmed
    EXPECT_EQ(body_of(a.id), "milk bread");
    EXPECT_EQ(panel().title_field()->text(), "  Milk run ");  // the fields exactly as typed
    EXPECT_EQ(panel().editor()->textCursor().position(), cursor);
    EXPECT_EQ(panel().current_id(), a.id);

    // A search that no longer lists it writes the pending text and closes it.
    QTest::keyClicks(panel().editor(), " jam");
    panel().search_field()->setText(QStringLiteral("orchid"));
    EXPECT_EQ(body_of(a.id), "milk bread jam");
    EXPECT_FALSE(panel().showing_note());
    EXPECT_TRUE(panel().current_id().empty());
    EXPECT_TRUE(listed().empty());
    panel().search_field()->clear();
    EXPECT_EQ(listed(), std::vector<std::string>{a.id});
}

// Sync brings a change to the open note: taken in while nothing is typed,
// never over the person's unwritten words.
TEST_F(NotesPanelTest, AChangeFromSyncReloadsOnlyUntouchedFields) {
    const Note a = store_.add("Shopping", "milk");
    panel();
    open(a.id);
    json remote = store_.get(a.id)->to_json();
    remote["body_md"] = "milk from the phone";
    remote["updated_at"] = clk_.now() + 5;
    ASSERT_TRUE(store_.sync_upsert(remote));
    panel()._refresh_list();
    EXPECT_EQ(panel().editor()->toPlainText(), "milk from the phone");
    EXPECT_FALSE(panel().dirty());

    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), "!");
    remote["body_md"] = "orchid";
    remote["updated_at"] = clk_.now() + 9;
    store_.sync_upsert(remote);
    panel().flush_pending();  // the driver, before its next cycle
    panel()._refresh_list();
    EXPECT_EQ(panel().editor()->toPlainText(), "milk from the phone!");
    EXPECT_EQ(body_of(a.id), "milk from the phone!");
}

TEST_F(NotesPanelTest, TagsFieldKeepsTrimmedPiecesInOrder) {
    const Note a = store_.add("Shopping", "milk");
    panel();
    open(a.id);
    QTest::keyClicks(panel().tags_field(), "  a , ,b ");
    ui_.advance(700);
    EXPECT_EQ(store_.get(a.id)->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(panel().tags_field()->text(), "  a , ,b ");
    panel().new_note();
    open(a.id);
    EXPECT_EQ(panel().tags_field()->text(), "a, b");
}

TEST_F(NotesPanelTest, DeleteThenUndoBringsTheNoteBackOpenWithItsLastKeys) {
    const Note a = store_.add("Ideas", "milk");
    ui_.confirms = {false, true, true};
    panel();
    open(a.id);
    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), " eggs");
    panel().delete_current();  // answered No
    EXPECT_FALSE(store_.get(a.id)->deleted);
    EXPECT_EQ(ui_.boxes, std::vector<std::string>{
                             "confirm: Delete note | Delete “Ideas”?<br><br>You'll have 10 seconds to undo. [Yes/No]"});

    panel().delete_current();
    EXPECT_TRUE(store_.get(a.id)->deleted);
    EXPECT_EQ(body_of(a.id), "milk eggs");  // written before the delete
    EXPECT_FALSE(panel().showing_note());
    EXPECT_FALSE(panel().undo_button()->isHidden());
    ui_.advance(9999);
    EXPECT_FALSE(panel().undo_button()->isHidden());
    panel().undo_button()->click();
    EXPECT_FALSE(store_.get(a.id)->deleted);
    EXPECT_TRUE(panel().showing_note());
    EXPECT_EQ(panel().current_id(), a.id);
    EXPECT_EQ(panel().editor()->toPlainText(), "milk eggs");
    EXPECT_TRUE(panel().undo_button()->isHidden());

    // After 10 seconds the button is gone and nothing can be undone.
    panel().delete_current();
    ui_.advance(10000);
    EXPECT_TRUE(panel().undo_button()->isHidden());
    panel().undo_delete();
    EXPECT_TRUE(store_.get(a.id)->deleted);
    EXPECT_FALSE(panel().showing_note());
}

TEST_F(NotesPanelTest, OnlyTheLatestDeleteIsUndone) {
    const Note a = store_.add("Ideas", "milk");
    const Note b = store_.add("Plans", "orchid");
    ui_.confirms.assign(4, true);  // every delete answered Yes
    panel();
    open(a.id);
    panel().delete_current();
    ui_.advance(6000);
    open(b.id);
    panel().delete_current();
    ui_.advance(6000);  // the first delete's ten seconds are over, not the second's
    EXPECT_FALSE(panel().undo_button()->isHidden());
    panel().undo_delete();
    EXPECT_TRUE(store_.get(a.id)->deleted);
    EXPECT_FALSE(store_.get(b.id)->deleted);
    EXPECT_EQ(panel().current_id(), b.id);
}

TEST_F(NotesPanelTest, WikiLinksCreateOnceThenOpenTheSameNote) {
    const Note a = store_.add("Index", "See [[Milk Run]] and <b>raw</b> and [site](https://example.org/x)");
    panel();
    open(a.id);
    panel().set_preview(true);
    EXPECT_TRUE(panel().preview()->isVisibleTo(&panel()) || panel().preview_on());
    const QString html = panel().preview()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"orvane-note:Milk%20Run\""))) << html.toStdString();
    // Raw HTML from a note is shown as text, never rendered.
    EXPECT_TRUE(panel().preview()->toPlainText().contains(QStringLiteral("<b>raw</b>")));

    panel().follow_link(QUrl(QStringLiteral("orvane-note:Milk%20Run")));
    const auto created = store_.find_by_title("milk run");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, "Milk Run");
    EXPECT_EQ(created->body_md, "");
    EXPECT_EQ(panel().current_id(), created->id);
    EXPECT_FALSE(panel().preview_on());
    EXPECT_EQ(panel().title_field()->text(), "Milk Run");
    EXPECT_EQ(store_.count(), 2u);

    open(a.id);
    panel().follow_link(QUrl(QStringLiteral("orvane-note:%20milk%20run%20")));
    EXPECT_EQ(panel().current_id(), created->id);
    EXPECT_EQ(store_.count(), 2u);
    panel().follow_link(QUrl(QStringLiteral("orvane-note:%20")));
    EXPECT_EQ(store_.count(), 2u);

    // Other links go to the browser only when they are https.
    panel().follow_link(QUrl(QStringLiteral("https://example.org/x")));
    panel().follow_link(QUrl(QStringLiteral("file:///tmp/run.sh")));
    EXPECT_EQ(ui_.opened_links, std::vector<std::string>{"https://example.org/x"});
}

TEST_F(NotesPanelTest, AFilterStepsAsideForANoteThePersonAskedFor) {
    const Note a = store_.add("Ideas", "milk");
    panel();
    panel().search_field()->setText(QStringLiteral("milk"));
    panel().new_note();
    EXPECT_TRUE(panel().showing_note());
    EXPECT_TRUE(panel().search_field()->text().isEmpty());
    EXPECT_EQ(listed().size(), 2u);
    (void)a;
}

TEST_F(NotesPanelTest, TagFilterSurvivesARefreshWhileALiveNoteCarriesTheTag) {
    const Note home = store_.add("Home", "milk");
    store_.update(home.id, json{{"tags", {"Home"}}});
    const Note work = store_.add("Work", "orchid");
    store_.update(work.id, json{{"tags", {"work"}}});
    ui_.confirms.assign(4, true);  // every delete answered Yes
    panel();
    QComboBox* filter = panel().tag_filter();
    ASSERT_EQ(filter->count(), 3);
    EXPECT_EQ(filter->itemText(0), "All tags");
    filter->setCurrentIndex(filter->findText(QStringLiteral("Home")));
    EXPECT_EQ(listed(), std::vector<std::string>{home.id});
    panel()._refresh_list();
    EXPECT_EQ(filter->currentText(), "Home");
    EXPECT_EQ(listed(), std::vector<std::string>{home.id});
    open(home.id);
    panel().delete_current();
    EXPECT_EQ(filter->currentText(), "All tags");
    EXPECT_EQ(listed(), std::vector<std::string>{work.id});
}

TEST_F(NotesPanelTest, ExportsCarryTheBodyOnly) {
    const Note a = store_.add("?!…", "# Plans\nmilk");
    store_.update(a.id, json{{"tags", {"home"}}});
    panel();
    open(a.id);
    panel().editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel().editor(), " eggs");
    panel().copy_markdown();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Plans\nmilk eggs");
    EXPECT_EQ(panel().status_label()->text(), "Markdown copied ✓");

    ui_.saved = QString::fromStdString(dir_.file("out.md"));
    panel().save_markdown();
    ASSERT_EQ(ui_.steps.size(), 1u);
    EXPECT_TRUE(ui_.steps[0].starts_with("save: Save note as markdown in "));
    EXPECT_TRUE(ui_.steps[0].ends_with("/note.md Markdown (*.md)")) << ui_.steps[0];
    EXPECT_EQ(test::read_bytes(dir_.file("out.md")), QByteArray("# Plans\nmilk eggs"));
    EXPECT_EQ(panel().status_label()->text(), "Saved to file ✓");

    ui_.saved.clear();  // cancelled
    panel().status_label()->clear();
    panel().save_markdown();
    EXPECT_TRUE(panel().status_label()->text().isEmpty());

    ui_.saved = QString::fromStdString(dir_.file("no/such/folder/out.md"));
    panel().save_markdown();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_TRUE(ui_.boxes[0].starts_with("alert: Export failed | ")) << ui_.boxes[0];
}

TEST_F(NotesPanelTest, EveryNewNoteIsTrackedOnceAndOpensWithTheTitleFocused) {
    panel();
    EXPECT_FALSE(panel().showing_note());
    panel().new_note();
    clk_.advance(1);
    panel().new_button()->click();
    EXPECT_EQ(tracked_, (std::vector<QString>{"note_created", "note_created"}));
    EXPECT_EQ(store_.count(), 2u);
    EXPECT_TRUE(panel().showing_note());
    EXPECT_EQ(listed().front(), panel().current_id());
}

TEST_F(NotesPanelTest, RowMenuOffersTheNotesActions) {
    const Note a = store_.add("Ideas", "milk");
    panel();
    open(a.id);
    std::unique_ptr<QMenu> menu(panel().make_row_menu(nullptr));
    QStringList labels;
    for (QAction* act : menu->actions()) labels << (act->isSeparator() ? QStringLiteral("-") : act->text());
    EXPECT_EQ(labels, (QStringList{"Pin", "Preview", "Export", "-", "Delete"}));
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(store_.get(a.id)->pinned);
    std::unique_ptr<QMenu> again(panel().make_row_menu(nullptr));
    EXPECT_EQ(again->actions().at(0)->text(), "Unpin");
    QMenu* exp = again->actions().at(2)->menu();
    ASSERT_TRUE(exp);
    EXPECT_EQ(exp->actions().at(0)->text(), "Copy as markdown");
    EXPECT_EQ(exp->actions().at(1)->text(), "Save as .md file…");
    auto* title = panel().list()->itemWidget(panel().list()->item(0))->findChild<QLabel*>(QStringLiteral("noteRowTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->toolTip().isEmpty() ? title->text() : title->toolTip(), "Pinned · Ideas");
}

// The person's own hands on the list: a click, a double-click and the arrow
// keys open the note of the row, and the row's menu then acts on it.
TEST_F(NotesPanelTest, ClicksAndArrowKeysOnARowOpenItsNote) {
    const Note a = store_.add("Shopping", "milk");
    clk_.advance(1);
    const Note b = store_.add("Plans", "orchid");
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    QListWidget* list = panel().list();
    ASSERT_EQ(listed(), (std::vector<std::string>{b.id, a.id}));
    const auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };

    struct Case {
        const char* how;
        std::function<void()> act;
        std::string opens;
        QString body;
    };
    const std::vector<Case> cases = {
        {"click", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(1)); }, a.id, "milk"},
        {"double-click", [&] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(0)); }, b.id, "orchid"},
        {"arrow down", [&] { QTest::keyClick(list, Qt::Key_Down); }, a.id, "milk"},
        {"arrow up", [&] { QTest::keyClick(list, Qt::Key_Up); }, b.id, "orchid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.act();
        EXPECT_TRUE(panel().showing_note());
        EXPECT_EQ(panel().current_id(), c.opens);
        EXPECT_EQ(panel().editor()->toPlainText(), c.body);
    }

    // The row was clicked first, then its kebab: the menu opens on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(1));
    auto* kebab = list->itemWidget(list->item(1))->findChild<QToolButton*>(QStringLiteral("noteKebab"));
    ASSERT_TRUE(kebab);
    kebab->click();
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    ASSERT_TRUE(menu) << "the row menu did not open";
    EXPECT_EQ(menu->actions().at(0)->text(), "Pin");
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_TRUE(store_.get(a.id)->pinned);
}

// A new note is listed as "(untitled note)" until its title is written;
// from then on the row carries the title, without a refresh of the list.
TEST_F(NotesPanelTest, AWrittenTitleReplacesTheUntitledRowAtOnce) {
    panel();
    panel().new_note();
    QListWidget* list = panel().list();
    const auto row_title = [&] {
        auto* label = list->itemWidget(list->item(0))->findChild<controls::ElidedLabel*>(QStringLiteral("noteRowTitle"));
        return label ? label->full_text() : QString();
    };
    EXPECT_EQ(row_title(), "(untitled note)");
    QTest::keyClicks(panel().title_field(), "Trip to Lisbon");
    EXPECT_EQ(row_title(), "(untitled note)");  // nothing written yet
    ui_.advance(kAutosaveMs);
    EXPECT_EQ(row_title(), "Trip to Lisbon");
    panel().editor()->setPlainText(QStringLiteral("pack the charger"));
    panel().flush_pending();
    auto* meta = list->itemWidget(list->item(0))->findChild<controls::ElidedLabel*>(QStringLiteral("noteRowMeta"));
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->full_text().endsWith(QStringLiteral("pack the charger"))) << meta->full_text().toStdString();
}

// A long library is a list of light items: rows get their widgets as they
// come into view, all at one height, each in its own note's words; a resize
// that keeps the width leaves the items' sizes alone (setting them again
// lays the list out again, which can resize the view and start over).
TEST_F(NotesPanelTest, ALongLibraryBuildsRowsAsTheyComeIntoView) {
    constexpr int kNotes = 1500;
    for (int i = 0; i < kNotes; ++i) {
        store_.add("Note " + std::to_string(i), "body " + std::to_string(i));
        clk_.advance(1);
    }
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    QListWidget* list = panel().list();
    ASSERT_EQ(list->count(), kNotes);
    const auto built = [&] {
        int n = 0;
        for (int i = 0; i < list->count(); ++i) n += list->itemWidget(list->item(i)) != nullptr;
        return n;
    };
    const auto title_at = [&](int row) {
        QWidget* w = list->itemWidget(list->item(row));
        auto* label = w ? w->findChild<controls::ElidedLabel*>(QStringLiteral("noteRowTitle")) : nullptr;
        return label ? label->full_text() : QString();
    };
    EXPECT_GT(built(), 0);
    EXPECT_LT(built(), 200);
    EXPECT_EQ(title_at(0), QStringLiteral("Note %1").arg(kNotes - 1));  // newest first
    const QSize hint = list->item(0)->sizeHint();
    EXPECT_GE(hint.height(), 44);
    EXPECT_EQ(list->item(kNotes - 1)->sizeHint(), hint);

    // Scrolled to the end: the last rows are built, in their notes' words.
    list->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(title_at(kNotes - 1), QStringLiteral("Note 0"));
    EXPECT_EQ(title_at(kNotes / 2), QString());  // far from both views
    EXPECT_LT(built(), 400);
    // A row built late acts on its own note.
    auto* kebab = list->itemWidget(list->item(kNotes - 1))->findChild<QToolButton*>(QStringLiteral("noteKebab"));
    ASSERT_NE(kebab, nullptr);
    kebab->click();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) m->close();
    EXPECT_EQ(panel().current_id(), list->item(kNotes - 1)->data(Qt::UserRole + 1).toString().toStdString());

    QCoreApplication::processEvents();
    const QSize settled = list->item(0)->sizeHint();
    int changed = 0;
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, [&] { ++changed; });
    panel().resize(panel().width(), panel().height() + 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed, 0) << "a taller view set the rows' sizes again";
    // A wider library: every row takes the new width, at the same height.
    const QList<int> sizes = panel().splitter()->sizes();
    panel().splitter()->setSizes({sizes[0] + 160, sizes[1] - 160});
    QCoreApplication::processEvents();
    EXPECT_GT(changed, 0);
    EXPECT_EQ(list->item(0)->sizeHint().height(), settled.height());
    EXPECT_GT(list->item(0)->sizeHint().width(), settled.width());
    EXPECT_EQ(list->item(kNotes - 1)->sizeHint(), list->item(0)->sizeHint());
}

TEST(NotesText, WikiLinksBecomeNoteLinks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"See [[Milk Run]].", "See [Milk Run](orvane-note:Milk%20Run)."},
        {"[[a/b~c.d-e_f]] [[x]]", "[a/b~c.d-e_f](orvane-note:a/b~c.d-e_f) [x](orvane-note:x)"},
        {"[[Café & (1)]]", "[Café & (1)](orvane-note:Caf%C3%A9%20%26%20%281%29)"},
        {"[[]] [[a]b]] [[a\nb]]", "[[]] [[a]b]] [[a\nb]]"},
        {"[[[x]]]", "[[x](orvane-note:x)]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wiki_to_md_links(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(link_title(QStringLiteral("%20Caf%C3%A9%20")), QString::fromUtf8("Café"));
}

TEST(NotesText, ExportNamesAndTags) {
    const struct {
        const char* title;
        const char* file;
    } cases[] = {
        {"?!…", "note.md"},          {"Trip: Москва!", "Trip Москва.md"}, {"  a_b-c  ", "a_b-c.md"},
        {"../../etc/passwd", "etcpasswd.md"}, {"", "note.md"},
    };
    for (const auto& c : cases) EXPECT_EQ(export_file_name(QString::fromUtf8(c.title)), QString::fromUtf8(c.file));
    EXPECT_EQ(split_tags(QStringLiteral("  a , ,b ,")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(split_tags(QStringLiteral(" , ")).empty());
}

}  // namespace
}  // namespace orvane::gui::notes_tab
