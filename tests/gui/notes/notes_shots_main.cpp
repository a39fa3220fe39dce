// Screenshots of the Notes tab on a private X display with openbox, in the
// application's own look: the library with a pinned note and a tag filter,
// the editor's highlighting, the preview with a wiki link, and the empty
// page.  The clock is held still so the rows show the same dates each run.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/notes_store.h"
#include "fakes/private_home.h"
#include "fakes/program_ports.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

using namespace orvane;
using namespace orvane::test::shots;

namespace {

void notes_shots_open(gui::notes_tab::NotesPanel& panel, const std::string& id) {
    QListWidget* list = panel.list();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole + 1).toString().toStdString() == id) list->setCurrentRow(i);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("notes-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1200x800x24", "notes")) return 77;

    ManualClock clock(1'765'000'000.0);
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);

    NotesStore store(home.path().toStdString() + "/notes.json");
    const Note plan = store.add("Weekly plan", "# This week\n\n- [x] Send the invoice\n- [ ] Book the trip\n");
    store.update(plan.id, json{{"tags", {"work", "planning"}}, {"pinned", true}});
    clock.advance(-86400 * 3);
    const Note garden = store.add("Garden ideas", "Tomatoes by the fence, herbs near the door.");
    store.update(garden.id, json{{"tags", {"home"}}});
    clock.advance(86400);
    const Note talk =
        store.add("Talk outline",
                  "# Talk outline\n\nOpen with the **one question** people ask most.\n\n"
                  "1. The *why* behind it\n2. A demo of `focus mode`\n\n> Keep it under ten minutes.\n\n"
                  "Slides live in [the deck](https://example.org/deck); see [[Weekly plan]] for dates.\n\n"
                  "```\nnotes --export\n```\n");
    store.update(talk.id, json{{"tags", {"work"}}});
    clock.advance(86400 * 2);

    QFrame page;
    page.setObjectName(QStringLiteral("notesShotPage"));
    gui::theme::palettes::set_stylesheet(&page, QStringLiteral("QFrame#notesShotPage { background: %1; }")
                                                    .arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    auto* col = new QVBoxLayout(&page);
    col->setContentsMargins(0, 0, 0, 0);
    gui::notes_tab::NotesPanelServices services;
    auto* panel = new gui::notes_tab::NotesPanel(orvane::test::program_ports(), &store, std::move(services), nullptr, &page);
    col->addWidget(panel);
    page.resize(980, 640);
    page.move(40, 40);
    page.show();

    // Nothing open yet: the empty page.
    settle(300);
    save_window(&page, QStringLiteral("notes-empty"));

    // The library filtered to one tag, the pinned note first, a note open.
    QComboBox* filter = panel->tag_filter();
    filter->setCurrentIndex(filter->findText(QStringLiteral("work")));
    notes_shots_open(*panel, talk.id);
    panel->editor()->moveCursor(QTextCursor::Start);
    save_window(&page, QStringLiteral("notes-library-tag-filter"));

    // The editor's highlighting, with every note listed.
    filter->setCurrentIndex(0);
    notes_shots_open(*panel, talk.id);
    save_window(&page, QStringLiteral("notes-editor-highlighting"));

    // The preview, with the wiki link shown as a link.
    panel->set_preview(true);
    save_window(&page, QStringLiteral("notes-preview-wiki-link"));
    return finish("notes");
}
