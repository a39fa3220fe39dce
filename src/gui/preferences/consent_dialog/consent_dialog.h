// The one shape of every consent question the program asks: the sync
// sheets, the browser pairing card and the Claude pairing card.  A modal
// dialog over the main window with a headline, a rich-text body, optional
// small print and two buttons.  Declining is the default button, so Enter
// never widens what leaves the computer; only the accept button says yes.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::consent_dialog {

inline constexpr char kDialogName[] = "consentDialog";
inline constexpr char kHeadlineName[] = "consentHeadline";
inline constexpr char kBodyName[] = "consentBody";
inline constexpr char kDetailName[] = "consentDetail";
inline constexpr char kDeclineName[] = "consentDecline";
inline constexpr char kAcceptName[] = "consentAccept";
inline constexpr int kMinWidth = 520;

// What one consent question says.  detail: small print under the body
// (the scopes a pairing asks for, its port, the time it has left); empty
// leaves it out.
struct ConsentAsk {
    QString title;
    QString headline;
    QString body_html;
    QString accept_label;
    QString decline_label;
    QString detail;
};

// The dialog, built and not shown, parented to `window` (may be null).
// The accept button accepts it, the decline button rejects it.
QDialog* build_consent_dialog(QWidget* window, const ConsentAsk& ask);

// Builds the dialog, brings it to the front on the next turn of the event
// loop and runs it modally, both through `ui`.  True only when the accept
// button was pressed: closing the window, Escape, Enter and the decline
// button all give false.
bool show_consent_dialog(controls::UiPorts& ui, QWidget* window, const ConsentAsk& ask);

// True when `dialog` (one built above) was answered by its accept button.
bool accepted_by_button(const QDialog* dialog);

}  // namespace orvane::gui::consent_dialog
