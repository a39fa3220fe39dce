// The snippet picker: a small searchable popup summoned over any
// application.  The person filters their snippets by typing, moves with the
// arrow keys (even while typing) and presses Enter; the popup hands the
// chosen body to its opener, which pastes it where the person was.  A
// picker chooses at most once in its life, so a snippet is never inserted
// twice (a double click also reports the row as activated).
#pragma once

#include <QString>

#include "gui/toolkit/controls/bubble_popup.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvane {
class SnippetStore;
}

namespace orvane::gui::anywhere {

// The body folded to one line (every run of white space one blank, trimmed)
// and cut to `n` characters with "…" after a cut.
QString snippet_preview(const QString& body, int n);

class SnippetPickerPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    explicit SnippetPickerPopup(SnippetStore* store, QWidget* parent = nullptr);

    // The shell's placement and entrance, then the focus in the search field.
    void show_centered();

    QLineEdit* search_field() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* manage_button() const { return manage_; }

signals:
    void chosen(const QString& body);
    void manage_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void choose();

    SnippetStore* store_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* manage_ = nullptr;
    bool chose_ = false;
};

}  // namespace orvane::gui::anywhere
