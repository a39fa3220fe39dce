// NotesPanel: the Notes tab.  A library list on the left (search, tag
// filter, new note, the undo of a delete) and on the right either the empty
// page or the editor: title, tags, the markdown editor or its preview.
//
// There is no save button: an edit is written 700 ms after the last key,
// and at once whenever the person switches notes, pins, previews, exports,
// searches, deletes (so an undo brings back the last keys too), when the
// panel hides (the window hides or another tab shows) and when the sync
// driver is about to run a cycle.  The panel keeps no copy of a note: every
// read goes to the store.  It refreshes its own list after its own changes;
// the other writers (sync, the promotion of a capture, the developer
// section) call _refresh_list themselves.  A change that reaches the open
// note from elsewhere reloads its fields unless they hold unwritten edits.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/note.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTextBrowser;

namespace orvane {
class NotesStore;
}

namespace orvane::gui::controls {
class OneShot;
class UiPorts;
}  // namespace orvane::gui::controls

namespace orvane::gui::notes_tab {

class MarkdownHighlighter;

inline constexpr int kAutosaveMs = 700;
inline constexpr int kUndoMs = 10000;

struct NotesPanelServices {
    // One anonymous usage event ("note_created"); sent only when the
    // person opted in.  Empty: none.
    std::function<void(const QString& event)> track;
    // The dictation hotkey as people read it.
    QString dictation_key = QStringLiteral("Ctrl + Shift + Win");

    template <class Census>
    void describe(Census& c) const {
        c.required("track", track);
    }
};

class NotesPanel : public QWidget {
    Q_OBJECT
public:
    // `sync_line` (may be null) goes above the search field.  The autosave
    // and undo timers, the delete question, the export's save picker and
    // its failure box come from `ui`, which outlives the panel.
    NotesPanel(controls::UiPorts& ui, NotesStore* store, NotesPanelServices services, QWidget* sync_line = nullptr,
               QWidget* parent = nullptr);
    ~NotesPanel() override;

    // Writes the open note's pending edits at once (the sync driver calls
    // it before each cycle).
    void flush_pending();
    // Writes pending edits, then rebuilds the tag filter and the list and
    // loads the selection (the sync driver calls it after a cycle).
    void _refresh_list();

    // The actions of the buttons and the row menu, on the current note.
    void new_note();
    void toggle_pin();
    void delete_current();
    void undo_delete();
    void set_preview(bool on);
    void copy_markdown();
    void save_markdown();
    // A link clicked in the preview.
    void follow_link(const QUrl& url);
    // The row menu of the current note (the kebab opens it); the caller owns it.
    QMenu* make_row_menu(QWidget* parent);

    const std::string& current_id() const { return current_id_; }
    bool dirty() const { return dirty_; }
    bool preview_on() const;
    // True while the editor page (not the empty page) shows.
    bool showing_note() const;

    QLineEdit* search_field() const { return search_; }
    QComboBox* tag_filter() const { return tag_filter_; }
    QListWidget* list() const { return list_; }
    QLineEdit* title_field() const { return title_; }
    QLineEdit* tags_field() const { return tags_; }
    QPlainTextEdit* editor() const { return editor_; }
    QTextBrowser* preview() const { return preview_view_; }
    QPushButton* undo_button() const { return undo_btn_; }
    QPushButton* new_button() const { return new_btn_; }
    QLabel* status_label() const { return status_; }
    QSplitter* splitter() const { return splitter_; }

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        std::string title;
        std::string body_md;
        std::vector<std::string> tags;
        bool operator==(const Shown&) const = default;
    };

    void build();
    void apply_look();
    void on_edit();
    void on_row_changed();
    void load_selection();
    // The list row of that note shows its stored title and meta again.
    void refresh_row(const std::string& id);
    void fill_fields(const Shown& shown, bool keep_cursor);
    void render_preview();
    // Clears the search and the tag filter when they would hide the note.
    void reveal(const std::string& id);
    std::string selected_id() const;
    int usable_row_width() const;
    // Gives the rows in and near the view their widgets.
    void build_rows_in_view();
    // Sets every row's width to the view's, when that changed.
    void fit_row_widths();
    void open_row_menu(const std::string& id, QWidget* kebab);

    controls::UiPorts& ui_;
    NotesStore* store_;
    NotesPanelServices services_;

    QSplitter* splitter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* tag_filter_ = nullptr;
    QPushButton* new_btn_ = nullptr;
    QPushButton* undo_btn_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* empty_page_ = nullptr;
    QWidget* editor_page_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QStackedWidget* body_stack_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QTextBrowser* preview_view_ = nullptr;
    QPushButton* preview_btn_ = nullptr;  // hidden; its checked state is the preview switch
    QLabel* status_ = nullptr;
    MarkdownHighlighter* highlighter_ = nullptr;

    // The notes listed, in the list's order, for rows built later.
    std::vector<Note> rows_;
    int row_height_ = 0;
    int row_width_ = -1;
    bool widths_check_pending_ = false;

    std::string current_id_;
    std::string loaded_id_;
    std::string last_deleted_id_;
    // The open note's words as last loaded or written by this panel: a
    // difference from the store means someone else changed the note.
    Shown shown_;
    bool dirty_ = false;
    bool loading_ = false;
    std::unique_ptr<controls::OneShot> save_timer_;
    std::unique_ptr<controls::OneShot> undo_timer_;
};

}  // namespace orvane::gui::notes_tab
