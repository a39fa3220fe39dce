// Sizing rules that keep dialogs and buttons usable on a small laptop
// screen, and a dropdown over a short set of numbers in place of a spin box.
#pragma once

#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

namespace orvane::gui::controls {

// What the stylesheet's padding and border add to a button's text.
inline constexpr int BUTTON_CHROME_PX = 32;
// The largest size a dialog opens at, and the cap of a dialog's floor: what
// a small laptop screen shows.
inline constexpr QSize LAPTOP_DIALOG_BOX{1366, 688};

// Resizes the dialog to the asked size, capped at the laptop box.
QWidget* open_within_a_laptop(QWidget* dialog, int width, int height);

// Raises the dialog's minimum size to what its contents ask for (each side
// capped at the laptop box); a larger minimum it already declares stays.
// Called once the dialog's layout is built.
QWidget* floor_at_its_own_text(QWidget* dialog);

// The button's minimum width becomes the larger of its text's advance plus
// `pad`, its size hint and `minimum`; any maximum width is lifted.  Call it
// again after a relabel.
QPushButton* fit_button(QPushButton* button, int minimum = 0, int pad = BUTTON_CHROME_PX);

// A dropdown over the whole numbers in `values` together with `current`
// (sorted, each once), each item showing label(n) and carrying n.  The
// current value is selected, else the first item; a current value that is
// not among the choices is offered in its place, so opening a page never
// changes what the person has.
QComboBox* choice_combo(const std::vector<int>& values, const QVariant& current,
                        const std::function<QString(int)>& label, QWidget* parent = nullptr);

}  // namespace orvane::gui::controls
