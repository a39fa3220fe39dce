// The window where the person adds, edits and deletes their dictation
// dictionary rows.  One row shape serves both kinds: leaving "WRITE THIS"
// empty makes a spelling-only row.  A trigger that would do harm is refused
// inline, with the store's own sentence, while it is typed.
#pragma once

#include <QString>
#include <future>
#include <string>

#include "gui/toolkit/surfaces/panel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace orvane {
class DictationDictionary;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dictation {

inline constexpr char DICTIONARY_TITLE[] = "Dictation dictionary";
inline constexpr char DICTIONARY_EMPTY_LINE[] =
    "Nothing here yet. Add your email address and try saying \"my email\".";
inline constexpr char SPELLING_ONLY[] = "spelling only";
inline constexpr int DICTIONARY_LINE_CHARS = 44;  // longer shown parts are cut to 41 and "..."

// One list line: "trigger   ->   first line of the replacement" or
// "... -> spelling only".
QString dictionary_line(const std::string& trigger, const std::string& replacement);

class DictationDictionaryDialog : public surfaces::PanelDialog {
    Q_OBJECT
public:
    explicit DictationDictionaryDialog(DictationDictionary& store, QWidget* parent = nullptr);
    // Waits for a matcher warm-up still running (it reads the store).
    ~DictationDictionaryDialog() override;

    QListWidget* list() const { return list_; }
    QLineEdit* trigger_field() const { return trigger_; }
    QPlainTextEdit* replacement_field() const { return replacement_; }
    QLabel* warning() const { return warning_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* new_button() const { return new_; }
    const std::string& current_id() const { return current_id_; }

    void start_new();
    void save();
    void delete_current();
    // Waits until the matcher has been compiled after the last change.
    void wait_for_warm_up();

private:
    void refill(const std::string& select_id = {});
    void on_selected(QListWidgetItem* item);
    void validate();
    void warm_matcher();
    void fit_height();

    DictationDictionary& store_;
    std::string current_id_;
    QListWidget* list_ = nullptr;
    QLineEdit* trigger_ = nullptr;
    QPlainTextEdit* replacement_ = nullptr;
    QLabel* warning_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    std::future<void> warm_;
};

// Opens the window over `store` modally, through `ui`, and answers it once
// closed; nullptr (and no window) without a store.  The caller owns the answer.
DictationDictionaryDialog* open_dictation_dictionary(controls::UiPorts& ui, QWidget* parent,
                                                     DictationDictionary* store);

}  // namespace orvane::gui::dictation
