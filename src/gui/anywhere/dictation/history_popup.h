// The popup that shows everything the person has dictated, newest first:
// search it, click an entry to put it back on the clipboard, delete one,
// or clear them all.  A dictation can be a paragraph, so a long entry
// starts collapsed and expands in place.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include "gui/toolkit/controls/bubble_popup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvane {
class DictationHistory;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dictation {

inline constexpr int PREVIEW_CHARS = 320;
inline constexpr char HISTORY_TITLE[] = "Your dictations";
inline constexpr char HISTORY_NO_MATCH[] = "Nothing matches that";
inline constexpr char HISTORY_EMPTY[] = "Nothing here yet";
inline constexpr char CLEAR_TITLE[] = "Forget your dictation history?";

// Card width and minimum height for a screen's available area (760 x 560
// when there is none).
QSize history_popup_size(const QRect* area);
// "Nothing kept yet", "1 dictation kept", "N dictations kept".
QString history_count_phrase(long long n);
// The Clear-all question for n entries (rich text: the number alone is
// inserted).
QString clear_history_question(long long n);

class DictationHistoryPopup : public controls::BubblePopup {
    Q_OBJECT
public:
    // The Clear-all question is asked through `ui` (a warning with Cancel
    // as its default button).
    DictationHistoryPopup(controls::UiPorts& ui, DictationHistory& history, QWidget* parent = nullptr);

    QLineEdit* search_field() const { return search_; }
    QLabel* note() const { return note_; }
    QPushButton* clear_button() const { return clear_; }
    QWidget* content() const { return content_; }

    void rebuild();
    void clear_all();
    void copy_entry(const QString& text);
    void delete_entry(const std::string& id);

private:
    DictationHistoryPopup(controls::UiPorts& ui, DictationHistory& history, QWidget* parent, QSize size);
    void refresh_note();

    controls::UiPorts& ui_;
    DictationHistory& history_;
    QLabel* note_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> content_;
};

}  // namespace orvane::gui::dictation

namespace orvane::gui::dictation {
// The program's way to open the history: the store's popup, centred on the
// screen under the pointer; an earlier one still open is closed first.  It
// goes away when closed.  nullptr without a store.
DictationHistoryPopup* show_dictation_history(controls::UiPorts& ui, DictationHistory* history);
}  // namespace orvane::gui::dictation
