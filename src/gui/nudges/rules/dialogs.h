// The modal dialogs of the rules page that write one rule or one record:
// the website dialog, the time limit of one limited app, the hours of a
// rule (a window record), a weekly schedule (a schedule record) and the
// manual warning.  None of them writes the configuration: the page runs a
// dialog and reads its result only when it was accepted.
//
// Labels that carry a rule, an app's name or a schedule's entries are plain
// text: rules reach the configuration from other writers too.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace orvane::gui::rules {

// The shortest app rule a dialog takes: anything shorter would be found
// inside almost every program's name.
inline constexpr int kMinAppRule = 3;
inline constexpr char TOO_SHORT[] = "Too short: a rule this short would match almost everything.";

inline constexpr char ERROR_COLOUR[] = "#FF6B6B";

// Makes Save the default button and gives Cancel the secondary look.
void save_is_primary(QDialogButtonBox* buttons);
// The secondary look, applied at once.
void set_secondary(QPushButton* button);
// A button box of words only, its Cancel in the secondary look.
QDialogButtonBox* plain_button_box(QFlags<QDialogButtonBox::StandardButton> which, QWidget* parent);

// A label that shows its text as written, never as markup.
QLabel* plain_label(const QString& text, QWidget* parent = nullptr);
QLabel* muted_label(const QString& text, QWidget* parent = nullptr);

// ------------------------------------------------------------ the website dialog

class AddItemDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddItemDialog(QWidget* parent = nullptr);
    // Trimmed and in lower case.
    std::string get_value() const;

    QLineEdit* input = nullptr;
};

// ------------------------------------------------- the time limit of one app

class ThresholdDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWarnMax = 240;
    static constexpr int kCloseMax = 480;

    ThresholdDialog(const std::string& app_name, std::optional<int> current_warn, std::optional<int> current_hard,
                    int default_warn, int default_hard, QWidget* parent = nullptr);

    // Each box's whole minutes clamped to its range, nothing for an empty box.
    std::pair<std::optional<int>, std::optional<int>> get_values() const;
    // The same with the defaults standing in for empty boxes.
    std::pair<int, int> effective_values() const;

    QLineEdit* warn_box = nullptr;
    QLineEdit* close_box = nullptr;
    QLabel* error_label = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // Save: refuses a close that does not come after the warning.
    void try_save();

private:
    int default_warn_;
    int default_hard_;
};

// ------------------------------------------------------ the hours of a rule

class BlockHoursDialog : public QDialog {
    Q_OBJECT
public:
    // purpose "block" or "moderate", kind "app", "website" or "category";
    // anything else counts as "block" and "app".
    BlockHoursDialog(const std::string& app_name, const json& current = json(), QWidget* parent = nullptr,
                     const std::string& purpose = "block", const std::string& kind = "app");

    // The window record: enabled, start, end, and days or on.
    json get_window() const;

    QCheckBox* enabled_box = nullptr;
    QTimeEdit* start_edit = nullptr;
    QTimeEdit* end_edit = nullptr;
    QRadioButton* every_day = nullptr;
    QRadioButton* certain_days = nullptr;
    QRadioButton* one_date = nullptr;
    std::array<QCheckBox*, 7> day_boxes{};
    QWidget* day_row = nullptr;
    QWidget* date_row = nullptr;
    QDateEdit* date_edit = nullptr;
    QLabel* finished_label = nullptr;
    QLabel* error_label = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // Checks the one invalid state (on, certain days, no day ticked).
    void validate();

private:
    void sync_enabled();
};

// ------------------------------------------------------ a weekly schedule

class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScheduleDialog(const json& schedule = json(), QWidget* parent = nullptr);

    // The schedule record without its id.
    json get_schedule() const;

    QLineEdit* name_edit = nullptr;
    QCheckBox* enabled_box = nullptr;
    std::array<QCheckBox*, 7> day_boxes{};
    QTimeEdit* start_edit = nullptr;
    QTimeEdit* end_edit = nullptr;
    QTabWidget* tabs = nullptr;
    // Blocked Apps, Limited Apps, Blocked Sites, Limited Sites.
    std::array<QListWidget*, 4> lists{};
    std::array<QLineEdit*, 4> inputs{};
    std::array<QLabel*, 4> input_notes{};
    QLabel* error_label = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // Adds the typed entry of one tab; false when it was refused or empty.
    bool add_entry(int tab);
    void validate();
};

// --------------------------------------------------------- the manual warning

class ManualWarningDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManualWarningDialog(const QString& target = {}, QWidget* parent = nullptr);
    // The message trimmed and "warn" or "block".
    std::pair<QString, QString> get_warning() const;

    QPlainTextEdit* message = nullptr;
    QComboBox* type = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

}  // namespace orvane::gui::rules
