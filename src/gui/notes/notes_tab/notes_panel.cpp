#include "notes_panel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QColor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "data/notes_store.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "markdown_highlighter.h"
#include "notes_text.h"

namespace orvane::gui::notes_tab {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kMinRowHeight = 44;
// How much of the list is built before it is on screen (its view has no
// size of its own yet): more than a tall window shows.
constexpr int kFirstScreenPx = 1200;
constexpr int kSnippetChars = 160;
const QString kAllTags = QStringLiteral("All tags");

QString q(const std::string& s) { return QString::fromStdString(s); }

// "Mar 04" in local time, whatever the person's locale.
QString short_day(double epoch) {
    const QDateTime local = local_from_epoch(epoch);
    return QLocale(QLocale::English).toString(local.date(), QStringLiteral("MMM dd"));
}

// One library row: the title and meta lines, and the kebab.
class NoteRow final : public QWidget {
public:
    NoteRow(const Note& n, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("noteRow"));
        setAttribute(Qt::WA_StyledBackground, false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 4, 8);
        row->setSpacing(6);
        auto* text = new QVBoxLayout;
        text->setContentsMargins(0, 0, 0, 0);
        text->setSpacing(2);
        title_ = new controls::ElidedLabel(QString(), this);
        title_->setObjectName(QStringLiteral("noteRowTitle"));
        meta_ = new controls::ElidedLabel(QString(), this);
        meta_->setObjectName(QStringLiteral("noteRowMeta"));
        text->addWidget(title_);
        text->addWidget(meta_);
        row->addLayout(text, 1);
        kebab_ = new QToolButton(this);
        kebab_->setObjectName(QStringLiteral("noteKebab"));
        kebab_->setText(QStringLiteral("⋮"));
        kebab_->setToolTip(QStringLiteral("Note actions"));
        kebab_->setMinimumSize(24, 24);
        kebab_->setCursor(Qt::PointingHandCursor);
        row->addWidget(kebab_, 0, Qt::AlignTop);
        fill(n);
    }
    // The note's title and meta lines, as it is now.
    void fill(const Note& n) {
        title_->setText((n.pinned ? QStringLiteral("Pinned · ") : QString()) + q(n.display_title()));
        QString meta = short_day(n.updated_at);
        if (const std::string snip = n.snippet(kSnippetChars); !snip.empty())
            meta += QStringLiteral("  ·  ") + q(snip);
        meta_->setText(meta);
    }
    QToolButton* kebab() const { return kebab_; }
    // The row's height as measured for its text: never below 44 px.
    int measured_height() {
        // Measured in the panel's look: the labels' font sizes come from it.
        ensurePolished();
        title_->ensurePolished();
        meta_->ensurePolished();
        kebab_->ensurePolished();
        const int lines = title_->fontMetrics().height() + 2 + meta_->fontMetrics().height();
        return std::max(kMinRowHeight, 8 + std::max(lines, kebab_->sizeHint().height()) + 8 + 4);
    }

private:
    controls::ElidedLabel* title_;
    controls::ElidedLabel* meta_;
    QToolButton* kebab_;
};

bool has_tag(const Note& n, const QString& tag) {
    return std::any_of(n.tags.begin(), n.tags.end(),
                       [&](const std::string& t) { return q(t).compare(tag, Qt::CaseInsensitive) == 0; });
}

json fields_of(const std::string& title, const std::string& body, const std::vector<std::string>& tags) {
    return json{{"title", title}, {"body_md", body}, {"tags", tags}};
}

}  // namespace

NotesPanel::NotesPanel(controls::UiPorts& ui, NotesStore* store, NotesPanelServices services, QWidget* sync_line,
                       QWidget* parent)
    : QWidget(parent), ui_(ui), store_(store), services_(std::move(services)) {
    setObjectName(QStringLiteral("notesPanel"));
    save_timer_ = ui_.one_shot(this, [this] { flush_pending(); });
    undo_timer_ = ui_.one_shot(this, [this] {
        undo_btn_->hide();
        last_deleted_id_.clear();
    });
    build();
    if (sync_line) {
        auto* left = static_cast<QVBoxLayout*>(search_->parentWidget()->layout());
        left->insertWidget(0, sync_line);
    }
    apply_look();
    _refresh_list();
}

NotesPanel::~NotesPanel() = default;

void NotesPanel::build() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    outer->addWidget(splitter_);

    // The library.
    auto* left = new QWidget(splitter_);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 8, 0);
    col->setSpacing(8);
    search_ = new QLineEdit(left);
    search_->setObjectName(QStringLiteral("notesSearch"));
    search_->setPlaceholderText(QStringLiteral("Search notes…"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this] { _refresh_list(); });
    col->addWidget(search_);
    tag_filter_ = new QComboBox(left);
    tag_filter_->setObjectName(QStringLiteral("notesTagFilter"));
    connect(tag_filter_, &QComboBox::currentIndexChanged, this, [this] { _refresh_list(); });
    col->addWidget(tag_filter_);
    new_btn_ = new QPushButton(QStringLiteral("+  New note"), left);
    new_btn_->setObjectName(QStringLiteral("notesNewButton"));
    connect(new_btn_, &QPushButton::clicked, this, [this] { new_note(); });
    col->addWidget(new_btn_);
    undo_btn_ = new QPushButton(QStringLiteral("Undo delete"), left);
    undo_btn_->setObjectName(QStringLiteral("notesUndoButton"));
    undo_btn_->hide();
    connect(undo_btn_, &QPushButton::clicked, this, [this] { undo_delete(); });
    col->addWidget(undo_btn_);
    list_ = new QListWidget(left);
    list_->setObjectName(QStringLiteral("notesList"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->viewport()->installEventFilter(this);
    // The selection, not the current row, opens a note: a click moves the
    // current row before it selects, and focusing the list moves it to the
    // first row without selecting anything.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { on_row_changed(); });
    // Same-height rows: the list lays them out without asking each one.
    list_->setUniformItemSizes(true);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { build_rows_in_view(); });
    col->addWidget(list_, 1);
    auto* hint = new QLabel(QStringLiteral("Link notes with [[title]] and follow them from Preview."), left);
    hint->setObjectName(QStringLiteral("notesHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    col->addWidget(hint);

    // The right pane: the empty page or the editor.
    pages_ = new QStackedWidget(splitter_);
    controls::EmptyStateOptions empty;
    empty.icon = theme::icons::icon_pencil(QString::fromLatin1(theme::TEXT_MUTED), 44);
    empty.title = QStringLiteral("Your notes live here");
    empty.body = QStringLiteral("Pick a note on the left, or start a new one.");
    empty.cta_label = QStringLiteral("+  New note");
    empty.on_cta = [this] { new_note(); };
    auto* empty_state = new controls::EmptyState(std::move(empty));
    empty_page_ = new QWidget(pages_);
    auto* empty_col = new QVBoxLayout(empty_page_);
    empty_col->addStretch(1);
    empty_col->addWidget(empty_state, 0, Qt::AlignCenter);
    empty_col->addStretch(1);
    pages_->addWidget(empty_page_);

    editor_page_ = new QWidget(pages_);
    auto* ed = new QVBoxLayout(editor_page_);
    ed->setContentsMargins(8, 0, 0, 0);
    ed->setSpacing(8);
    title_ = new QLineEdit(editor_page_);
    title_->setObjectName(QStringLiteral("noteTitle"));
    title_->setPlaceholderText(QStringLiteral("Note title"));
    connect(title_, &QLineEdit::textEdited, this, [this] { on_edit(); });
    ed->addWidget(title_);
    tags_ = new QLineEdit(editor_page_);
    tags_->setObjectName(QStringLiteral("noteTags"));
    tags_->setPlaceholderText(QStringLiteral("Tags (optional, comma separated)"));
    connect(tags_, &QLineEdit::textEdited, this, [this] { on_edit(); });
    ed->addWidget(tags_);
    body_stack_ = new QStackedWidget(editor_page_);
    editor_ = new QPlainTextEdit(body_stack_);
    editor_->setObjectName(QStringLiteral("noteEditor"));
    editor_->setPlaceholderText(QStringLiteral("Write in markdown. # heading, **bold**, - lists, `code`…"));
    highlighter_ = new MarkdownHighlighter(editor_->document());
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { on_edit(); });
    body_stack_->addWidget(editor_);
    preview_view_ = new QTextBrowser(body_stack_);
    preview_view_->setObjectName(QStringLiteral("notePreview"));
    // Links come to the panel; the view never opens or navigates itself.
    preview_view_->setOpenLinks(false);
    preview_view_->setOpenExternalLinks(false);
    connect(preview_view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow_link(url); });
    body_stack_->addWidget(preview_view_);
    ed->addWidget(body_stack_, 1);
    auto* footer = new QHBoxLayout;
    status_ = new QLabel(editor_page_);
    status_->setObjectName(QStringLiteral("noteStatus"));
    status_->setTextFormat(Qt::PlainText);
    footer->addWidget(status_, 1);
    auto* dictate = new QLabel(QStringLiteral("%1 dictates into the editor").arg(services_.dictation_key), editor_page_);
    dictate->setObjectName(QStringLiteral("noteDictateHint"));
    dictate->setTextFormat(Qt::PlainText);
    footer->addWidget(dictate);
    ed->addLayout(footer);
    pages_->addWidget(editor_page_);

    preview_btn_ = new QPushButton(this);
    preview_btn_->setCheckable(true);
    preview_btn_->hide();
    connect(preview_btn_, &QPushButton::toggled, this, [this](bool on) {
        if (on) {
            flush_pending();
            render_preview();
            body_stack_->setCurrentWidget(preview_view_);
        } else {
            body_stack_->setCurrentWidget(editor_);
        }
    });

    splitter_->addWidget(left);
    splitter_->addWidget(pages_);
    splitter_->setSizes({300, 620});
    splitter_->setStretchFactor(1, 1);
}

void NotesPanel::apply_look() {
    const QString accent = QStringLiteral("#18C8C8");
    theme::palettes::set_stylesheet(
        this, QStringLiteral(
                  "QLineEdit, QPlainTextEdit, QTextBrowser, QComboBox {"
                  " background: #171A21; color: #F5F7FA; border: 1px solid #262B35; border-radius: 10px;"
                  " padding: 10px 12px; font-size: 14px; }"
                  "QPlainTextEdit#noteEditor, QTextBrowser#notePreview { font-size: 15px; }"
                  "QListWidget#notesList { background: #171A21; border: 1px solid #262B35; border-radius: 10px;"
                  " outline: none; }"
                  "QListWidget#notesList::item { border-bottom: 1px solid #1d222b; border-left: 3px solid transparent;"
                  " padding: 0px; margin: 0px; }"
                  "QListWidget#notesList::item:selected { background: rgba(24, 200, 200, 31);"
                  " border-left: 3px solid %1; }"
                  "QLabel#noteRowTitle { font-size: 13px; font-weight: 600; color: #e8ecf2; background: transparent; }"
                  "QLabel#noteRowMeta { font-size: 11px; color: #8a92a0; background: transparent; }"
                  "QLabel#notesHint, QLabel#noteDictateHint, QLabel#noteStatus { font-size: 11px; color: #8a92a0; }"
                  "QPushButton#notesNewButton, QPushButton#notesUndoButton, QToolButton#noteKebab {"
                  " background: #1d222b; color: #F5F7FA; border: 1px solid #262B35; border-radius: 8px;"
                  " padding: 7px 12px; }"
                  "QToolButton#noteKebab { padding: 0px; border: none; background: transparent; font-size: 16px; }"
                  "QPushButton#notesNewButton:hover, QPushButton#notesUndoButton:hover,"
                  " QToolButton#noteKebab:hover { background: %1; color: #0b0e13; }")
                  .arg(accent));
}

// ------------------------------------------------------------ writing

void NotesPanel::on_edit() {
    if (loading_ || current_id_.empty()) return;
    dirty_ = true;
    status_->setText(QStringLiteral("…"));
    save_timer_->start(kAutosaveMs);
}

void NotesPanel::flush_pending() {
    if (!dirty_ || current_id_.empty() || !store_) return;
    save_timer_->stop();
    Shown written{title_->text().trimmed().toStdString(), editor_->toPlainText().toStdString(),
                  split_tags(tags_->text())};
    store_->update(current_id_, fields_of(written.title, written.body_md, written.tags));
    dirty_ = false;
    if (current_id_ == loaded_id_) shown_ = std::move(written);
    status_->setText(QStringLiteral("Saved ✓"));
    refresh_row(current_id_);
}

void NotesPanel::refresh_row(const std::string& id) {
    const std::optional<Note> n = store_ ? store_->get(id) : std::nullopt;
    if (!n) return;
    const QString want = q(id);
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (item->data(kIdRole).toString() != want) continue;
        // A row built later shows the note as it is now.
        if (static_cast<std::size_t>(i) < rows_.size() && rows_[static_cast<std::size_t>(i)].id == id)
            rows_[static_cast<std::size_t>(i)] = *n;
        if (auto* row = dynamic_cast<NoteRow*>(list_->itemWidget(item))) row->fill(*n);
        return;
    }
}

void NotesPanel::fit_row_widths() {
    const int width = usable_row_width();
    if (width == row_width_) return;
    row_width_ = width;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QSize now = item->sizeHint();
        const QSize wanted(width, std::max(kMinRowHeight, now.height()));
        if (now != wanted) item->setSizeHint(wanted);
    }
}

void NotesPanel::build_rows_in_view() {
    const int n = list_->count();
    if (n == 0 || static_cast<std::size_t>(n) != rows_.size()) return;
    const int height = std::max(kMinRowHeight, row_height_);
    // The rows of the screen shown and of one screen on either side; a
    // list not laid out yet (or not on screen) builds its first screens.
    int first = 0;
    if (list_->isVisible()) {
        const QModelIndex top = list_->indexAt(QPoint(4, 1));
        if (top.isValid()) first = top.row();
    }
    const int screen = std::max(list_->viewport()->height(), kFirstScreenPx) / height + 1;
    const int from = std::max(0, first - screen);
    const int to = std::min(n, first + 2 * screen);
    for (int i = from; i < to; ++i) {
        QListWidgetItem* item = list_->item(i);
        if (list_->itemWidget(item)) continue;
        const Note& note = rows_[static_cast<std::size_t>(i)];
        auto* row = new NoteRow(note, list_);
        const std::string id = note.id;
        connect(row->kebab(), &QToolButton::clicked, this, [this, id, kebab = row->kebab()] { open_row_menu(id, kebab); });
        list_->setItemWidget(item, row);
    }
}

void NotesPanel::hideEvent(QHideEvent* event) {
    // The window hides, or another tab shows: nothing typed stays unwritten.
    flush_pending();
    QWidget::hideEvent(event);
}

// ------------------------------------------------------------ the list

int NotesPanel::usable_row_width() const {
    int w = list_->viewport()->width();
    if (w <= 0) w = list_->width() - 2;
    return std::max(80, w - 4);
}

void NotesPanel::_refresh_list() {
    flush_pending();
    if (!store_) return;

    // The tag filter, refilled with the same choice when it still exists.
    const QString chosen = tag_filter_->currentText();
    {
        const QSignalBlocker quiet(tag_filter_);
        tag_filter_->clear();
        tag_filter_->addItem(kAllTags);
        for (const std::string& t : store_->all_tags()) tag_filter_->addItem(q(t));
        const int again = chosen.isEmpty() ? 0 : tag_filter_->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        tag_filter_->setCurrentIndex(again > 0 ? again : 0);
    }

    const QString query = search_->text().trimmed();
    std::vector<Note> notes = query.isEmpty() ? store_->all() : store_->search(query.toStdString());
    if (tag_filter_->currentIndex() > 0) {
        const QString tag = tag_filter_->currentText();
        std::erase_if(notes, [&](const Note& n) { return !has_tag(n, tag); });
    }

    {
        const QSignalBlocker quiet(list_);
        list_->clear();
        rows_ = std::move(notes);
        // Every row has the same height (a title line and a meta line), so
        // it is measured once, and the rows get their widgets only as they
        // come into view: a library of thousands of notes is a list of
        // light items, not thousands of widgets.
        if (row_height_ <= 0 && !rows_.empty()) {
            NoteRow probe(rows_.front(), list_);
            row_height_ = probe.measured_height();
        }
        row_width_ = usable_row_width();
        const QSize hint(row_width_, std::max(kMinRowHeight, row_height_));
        int selected = -1;
        for (const Note& n : rows_) {
            auto* item = new QListWidgetItem(list_);
            item->setData(kIdRole, q(n.id));
            item->setSizeHint(hint);
            if (n.id == current_id_) selected = list_->count() - 1;
        }
        list_->setCurrentRow(selected);
    }
    build_rows_in_view();
    load_selection();
}

std::string NotesPanel::selected_id() const {
    const QList<QListWidgetItem*> picked = list_->selectedItems();
    if (picked.isEmpty()) return {};
    return picked.front()->data(kIdRole).toString().toStdString();
}

void NotesPanel::on_row_changed() {
    flush_pending();
    load_selection();
}

void NotesPanel::load_selection() {
    const std::string id = selected_id();
    const std::optional<Note> note = (store_ && !id.empty()) ? store_->get(id) : std::nullopt;
    if (!id.empty() && id == loaded_id_) {
        // A refresh never rewrites the person's open fields; only a change
        // that came from elsewhere (sync) is taken in, and only while
        // nothing typed waits to be written.
        current_id_ = id;
        if (note && !dirty_) {
            Shown now{note->title, note->body_md, note->tags};
            if (!(now == shown_)) fill_fields(now, true);
        }
        return;
    }
    current_id_ = id;
    loaded_id_ = id;
    save_timer_->stop();
    if (!note) {
        current_id_.clear();
        loaded_id_.clear();
        loading_ = true;
        title_->clear();
        tags_->clear();
        editor_->clear();
        status_->clear();
        loading_ = false;
        shown_ = {};
        pages_->setCurrentWidget(empty_page_);
    } else {
        fill_fields(Shown{note->title, note->body_md, note->tags}, false);
        status_->clear();
        pages_->setCurrentWidget(editor_page_);
    }
    dirty_ = false;
}

void NotesPanel::fill_fields(const Shown& shown, bool keep_cursor) {
    loading_ = true;
    const int at = editor_->textCursor().position();
    title_->setText(q(shown.title));
    tags_->setText(join_tags(shown.tags));
    editor_->setPlainText(q(shown.body_md));
    if (keep_cursor) {
        QTextCursor c = editor_->textCursor();
        c.setPosition(std::min(at, editor_->document()->characterCount() - 1));
        editor_->setTextCursor(c);
    }
    if (preview_on()) render_preview();
    loading_ = false;
    dirty_ = false;
    shown_ = shown;
}

bool NotesPanel::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the list is being torn down its viewport still
    // sends events, and list_ is no longer a list widget by then.
    if (event->type() == QEvent::Resize && watched == list_->viewport()) {
        // New widths only; heights are measured when the list is rebuilt.
        // A size hint set again lays the list out again, which can resize
        // the viewport (its scroll bar comes or goes): only a width that
        // changed is set.  The width is looked at once more when the
        // list's own layout after this resize is done (its scroll bar
        // coming narrows the view without a resize of its own).
        fit_row_widths();
        if (!widths_check_pending_) {
            widths_check_pending_ = true;
            QTimer::singleShot(0, this, [this] {
                widths_check_pending_ = false;
                fit_row_widths();
            });
        }
        // A taller view shows rows not built yet.
        build_rows_in_view();
    }
    return QWidget::eventFilter(watched, event);
}

void NotesPanel::reveal(const std::string& id) {
    const std::optional<Note> n = store_->get(id);
    if (!n) return;
    const QString query = search_->text().trimmed();
    bool listed = true;
    if (!query.isEmpty()) {
        const auto hits = store_->search(query.toStdString());
        listed = std::any_of(hits.begin(), hits.end(), [&](const Note& h) { return h.id == id; });
    }
    if (listed && tag_filter_->currentIndex() > 0) listed = has_tag(*n, tag_filter_->currentText());
    if (listed) return;
    // The person asked for this note: a filter that hides it steps aside.
    const QSignalBlocker quiet_search(search_);
    const QSignalBlocker quiet_tags(tag_filter_);
    search_->clear();
    tag_filter_->setCurrentIndex(0);
}

// ------------------------------------------------------------ actions

void NotesPanel::new_note() {
    if (!store_) return;
    flush_pending();
    const Note n = store_->add();
    current_id_ = n.id;
    reveal(n.id);
    _refresh_list();
    title_->setFocus();
    if (services_.track) services_.track(QStringLiteral("note_created"));
}

void NotesPanel::toggle_pin() {
    if (!store_ || current_id_.empty()) return;
    flush_pending();
    store_->toggle_pin(current_id_);
    _refresh_list();
}

void NotesPanel::delete_current() {
    if (!store_ || current_id_.empty()) return;
    const std::string id = current_id_;
    const std::optional<Note> n = store_->get(id);
    const QString name = n ? q(n->display_title()) : QStringLiteral("this note");
    const QString body = controls::plain_html(QStringLiteral("Delete “%1”?").arg(name)) +
                         QStringLiteral("<br><br>You'll have 10 seconds to undo.");
    if (!ui_.confirm(this, QStringLiteral("Delete note"), body, QStringLiteral("Yes"), QStringLiteral("No"), true))
        return;
    // Written first, so an undo brings back the last keys too.
    flush_pending();
    if (!store_->soft_delete(id)) return;
    log::infof("notes: deleted %s", id);
    last_deleted_id_ = id;
    current_id_.clear();
    _refresh_list();
    undo_btn_->show();
    undo_timer_->start(kUndoMs);
}

void NotesPanel::undo_delete() {
    if (!last_deleted_id_.empty() && store_) {
        if (store_->restore(last_deleted_id_)) {
            current_id_ = last_deleted_id_;
            reveal(current_id_);
        }
        last_deleted_id_.clear();
    }
    undo_btn_->hide();
    undo_timer_->stop();
    _refresh_list();
}

bool NotesPanel::preview_on() const { return preview_btn_->isChecked(); }

bool NotesPanel::showing_note() const { return pages_->currentWidget() == editor_page_; }

void NotesPanel::set_preview(bool on) { preview_btn_->setChecked(on); }

void NotesPanel::render_preview() {
    const QString md = wiki_to_md_links(editor_->toPlainText());
    // Notes come from the phone through sync: raw HTML is never rendered.
    QTextDocument* doc = preview_view_->document();
    doc->setMarkdown(md,
                     QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    // The reading look: 1.6 line height, links in the accent.
    QTextBlockFormat spaced;
    spaced.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spaced);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isAnchor()) continue;
            QTextCursor c(doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            QTextCharFormat link;
            link.setForeground(QColor(QStringLiteral("#18C8C8")));
            c.mergeCharFormat(link);
        }
    }
}

void NotesPanel::follow_link(const QUrl& url) {
    if (url.scheme() == QLatin1String(kNoteScheme)) {
        const QString title = link_title(url.path(QUrl::FullyEncoded));
        if (title.isEmpty() || !store_) return;
        flush_pending();
        std::optional<Note> target = store_->find_by_title(title.toStdString());
        if (!target) target = store_->add(title.toStdString());
        current_id_ = target->id;
        set_preview(false);
        reveal(current_id_);
        _refresh_list();
        return;
    }
    std::string why;
    if (!ui_.open_link(url.toString(QUrl::FullyEncoded).toStdString(), &why))
        log::infof("notes: a link was not opened (%s)", why);
}

void NotesPanel::copy_markdown() {
    if (!store_ || current_id_.empty()) return;
    flush_pending();
    const std::optional<Note> n = store_->get(current_id_);
    if (!n) return;
    QGuiApplication::clipboard()->setText(q(n->body_md));
    status_->setText(QStringLiteral("Markdown copied ✓"));
}

void NotesPanel::save_markdown() {
    if (!store_ || current_id_.empty()) return;
    flush_pending();
    const std::optional<Note> n = store_->get(current_id_);
    if (!n) return;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(docs).filePath(export_file_name(q(n->display_title())));
    const QString title = QStringLiteral("Save note as markdown");
    const QString filter = QStringLiteral("Markdown (*.md)");
    const QString path = ui_.save_file(this, title, suggested, filter);
    if (path.isEmpty()) return;
    QFile file(path);
    const QByteArray bytes = QByteArray::fromStdString(n->body_md);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        ui_.alert(this, QStringLiteral("Export failed"), controls::plain_html(reason));
        return;
    }
    file.close();
    status_->setText(QStringLiteral("Saved to file ✓"));
}

QMenu* NotesPanel::make_row_menu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::optional<Note> n = (store_ && !current_id_.empty()) ? store_->get(current_id_) : std::nullopt;
    menu->addAction(n && n->pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), this, [this] { toggle_pin(); });
    QAction* preview = menu->addAction(QStringLiteral("Preview"));
    preview->setCheckable(true);
    preview->setChecked(preview_on());
    connect(preview, &QAction::toggled, this, [this](bool on) { set_preview(on); });
    QMenu* exp = menu->addMenu(QStringLiteral("Export"));
    exp->addAction(QStringLiteral("Copy as markdown"), this, [this] { copy_markdown(); });
    exp->addAction(QStringLiteral("Save as .md file…"), this, [this] { save_markdown(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this, [this] { delete_current(); });
    return menu;
}

void NotesPanel::open_row_menu(const std::string& id, QWidget* kebab) {
    // The menu acts on its row's note: select it first.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(kIdRole).toString().toStdString() == id) {
            list_->setCurrentRow(i);
            break;
        }
    if (current_id_ != id) return;
    QMenu* menu = make_row_menu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(kebab->mapToGlobal(QPoint(0, kebab->height())));
}

}  // namespace orvane::gui::notes_tab
