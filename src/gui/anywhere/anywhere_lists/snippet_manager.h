// The snippet manager: a modal dialog over the main window to add, edit and
// delete snippets (shortcut, name, body).  Save is always an explicit
// press; Delete removes at once without asking; closing discards unsaved
// edits (everything saved is already in the store).
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orvane {
class SnippetStore;
}

namespace orvane::gui::anywhere {

class SnippetManagerDialog : public QDialog {
    Q_OBJECT
public:
    explicit SnippetManagerDialog(SnippetStore* store, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QLineEdit* shortcut_field() const { return shortcut_; }
    QLineEdit* name_field() const { return name_; }
    QPlainTextEdit* body_field() const { return body_; }
    QPushButton* new_button() const { return new_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }
    // The snippet being edited; none for a new one.
    const std::optional<std::string>& edited_id() const { return edited_; }

private:
    void refill();
    void select_row();
    void start_new();
    void save();
    void remove();

    SnippetStore* store_;
    QListWidget* list_ = nullptr;
    QLineEdit* shortcut_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::optional<std::string> edited_;
    bool filling_ = false;
};

}  // namespace orvane::gui::anywhere
