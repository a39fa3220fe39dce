// The clipboard popup: the clipboard history over any application.  One
// click puts an earlier copy back on the clipboard (and closes the popup),
// a pin keeps an entry at the top, "Clear" drops the unpinned ones.  The
// texts are shown as plain text, folded to one line.
#pragma once

#include <QString>
#include <functional>

#include "gui/toolkit/controls/bubble_popup.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane {
class ClipboardHistory;
}

namespace orvane::gui::anywhere {

// An entry as its row shows it: white space folded to one blank, and past
// 80 characters the first 79 and "…".
QString clipboard_row_text(const QString& text);

class ClipboardPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    explicit ClipboardPopup(ClipboardHistory* history, QWidget* parent = nullptr);

    QPushButton* clear_button() const { return clear_; }
    // The list's content: the empty state or the rows (object names
    // "clip_row", each with "clip_text", "clip_pin" and "clip_remove").
    QWidget* rows() const;

private:
    void refill();
    void put_back(const QString& text);

    ClipboardHistory* history_;
    QPushButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace orvane::gui::anywhere
