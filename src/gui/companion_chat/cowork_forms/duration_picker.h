// The duration row the co-working and calm-down forms share: a few chips
// (checkable buttons in one exclusive group, keyed by their minutes) and a
// spin box of 5 to 240 minutes in steps of 5, kept in step with one
// selected duration, and the look both forms are drawn in.
//
// At creation the selection is the given minutes: the chip with those
// minutes is chosen (none when no chip matches) and the spin box shows the
// nearest value it can hold; the selection keeps the given value until the
// person changes it.  A chip sets the selection and the spin box; a change
// of the spin box sets the selection and chooses exactly the chip with the
// same minutes, or none.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <vector>

namespace orvane::gui::cowork_forms {

struct DurationChoice {
    int minutes;
    const char* label;
};

inline constexpr int kSpinMin = 5;
inline constexpr int kSpinMax = 240;
inline constexpr int kSpinStep = 5;

class DurationPicker : public QWidget {
    Q_OBJECT
public:
    DurationPicker(const std::vector<DurationChoice>& choices, int minutes, QWidget* parent = nullptr);

    // The selected duration, never below 1.
    int selected() const;
    QSpinBox* spin_box() const { return spin_; }
    QList<QPushButton*> chips() const { return chips_; }
    // The minutes of the chosen chip, or 0 when none is chosen.
    int chosen_chip() const;

private:
    void on_chip(int minutes);
    void on_spin(int value);
    void mark_chips(int minutes);

    int selected_;
    QSpinBox* spin_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QList<QPushButton*> chips_;
};

// What both forms share of their look: the heading, the line under it, the
// duration label, the inputs, the chips, the spin box and the two buttons.
QString form_stylesheet();

// The parts both forms are built from.  The dialog is made modal, without
// a context-help button, with margins 24, 22, 24, 22 and spacing 14, and
// its look; the answer is the form's column.
QVBoxLayout* form_frame(QDialog* dialog, const QString& title, int min_width);
QLabel* form_heading(const QString& text, int px, QWidget* parent);
QLabel* form_line(const QString& text, const QString& colour, QWidget* parent);
QLabel* form_duration_label(const QString& text, QWidget* parent);
// The footer, right-aligned, 8 apart: the cancel button (rejects) and the
// accept button (accepts).
QHBoxLayout* form_footer(QDialog* dialog, const QString& cancel, const QString& accept);

}  // namespace orvane::gui::cowork_forms
