// The message box the agent-access, pairing and browser probes answer in:
// a text, an informative text, details behind the box's toggle, "Copy the
// details" and one destructive action when the probe offers one.  A test
// hands the probes a runner that records the box and picks an answer.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

struct DetailBox {
    QString title;
    QString text;
    QString informative;
    QString details;
    bool warning = false;
    // "Copy the details" is offered when this is not empty.
    QString copy_text;
    // The copied text is a secret: marked so clipboard histories skip it,
    // and taken off the clipboard again after a minute.
    bool copy_secret = false;
    // Details with the secret in clear, shown only while "Show the token"
    // is ticked (empty: nothing to reveal).
    QString revealed_details;
    // The destructive button ("Revoke 2 throwaway client(s)"); empty: none.
    QString action;
};

// Shows the box; true when its destructive action was pressed.
using BoxRunner = std::function<bool(const DetailBox& box)>;

inline constexpr int SECRET_CLIPBOARD_MS = 60000;

// The program's message dialog for a DetailBox, parented to `parent`, run
// through `ui`.  "Copy the details" puts the text on the clipboard through
// `ui`; a secret is marked for clipboard histories and cleared after
// SECRET_CLIPBOARD_MS unless something else was copied.
bool run_detail_box(controls::UiPorts& ui, QWidget* parent, const DetailBox& box);

}  // namespace orvane::gui::dev_probes
