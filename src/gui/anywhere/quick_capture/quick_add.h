// Quick add: a one-line popup over any application that hands a task to
// its host.  The person types and presses Enter; the host adds the task and
// answers with one line the popup shows in green (added) or amber (not)
// before it closes.  It takes one line per opening and is deleted when it
// closes.
#pragma once

#include <QString>

#include "gui/toolkit/controls/bubble_popup.h"

class QLabel;
class QLineEdit;

namespace orvane::gui::quick {

inline constexpr int kQuickAddWidth = 440;
inline constexpr int kQuickAddRaise = 80;
inline constexpr int kFlashMs = 850;

class QuickAddPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    explicit QuickAddPopup(QWidget* parent = nullptr);

    // Centred on the screen under the pointer, then 80 px higher, with the
    // input focused.
    void show_centered();
    // The input focused with its text selected.
    void focus_input();
    // The host's answer in place of the hint (green when ok, amber when
    // not); the input is disabled and the popup closes 850 ms later.
    void flash_confirm(const QString& message, bool ok);

    QLineEdit* input() const { return input_; }
    QLabel* hint() const { return hint_; }

signals:
    void submitted(const QString& text);

private:
    void on_enter();

    QLineEdit* input_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace orvane::gui::quick
