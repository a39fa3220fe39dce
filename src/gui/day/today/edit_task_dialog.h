// The Edit task dialog: title, priority, repeat and notes of one task.
// The estimate is kept as it is.  Save with a blank title does nothing and
// the dialog stays open.
#pragma once

#include <QDialog>
#include <optional>

#include "data/day_records.h"
#include "gui/day/today/today_window.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::today {

inline constexpr char EDIT_TASK_TITLE[] = "Edit task";
inline constexpr int kEditTitleCap = 160;
inline constexpr int kEditNotesCap = 1000;
inline constexpr int kEditEstimateMax = 600;

// "Custom (mon, thu)" for "days:mon,thu".
QString custom_repeat_label(const QString& recurring);

class EditTaskDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditTaskDialog(const Task& task, QWidget* parent = nullptr);

    // What Save writes: the title trimmed and cut, the chosen priority and
    // repeat, the notes trimmed and cut.
    TaskEdit edit() const;
    // Save: accepts unless the title is blank.
    void save();

    QLineEdit* title_field() const { return title_; }
    QComboBox* priority_box() const { return priority_; }
    QComboBox* repeat_box() const { return repeat_; }
    QPlainTextEdit* notes_box() const { return notes_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QLineEdit* title_ = nullptr;
    QComboBox* priority_ = nullptr;
    QComboBox* repeat_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Runs the dialog over parent through the UI ports; the edit when saved.
std::optional<TaskEdit> run_edit_task_dialog(controls::UiPorts& ui, QWidget* parent, const Task& task);

}  // namespace orvane::gui::today
