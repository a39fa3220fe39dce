// The program's own modal dialog, in place of the system's message boxes:
// a dark card with a title, a body, an optional one-line input, an
// optional widget of the caller's and one or two buttons.  `confirm`,
// `alert` and `prompt` cover the everyday cases; each builds a fresh modal
// and waits for the answer.
//
// The title is plain text.  The body is rich text (line breaks, bold,
// links), built only by our own code: every piece that comes from outside
// (a name, an error, model text) goes through plain_html first.  A link
// opens in the browser through open_link, https only.
//
// `MessageDialog` is the same card with the buttons of a message box: any
// number of them, each closing the dialog and answering which was pressed,
// an informative text, details behind a toggle and a check box.  Every
// question or notice the program shows is one of these, never the
// system's message box.
//
// Views ask for these boxes through their UI ports (ui_ports.h), which a
// test answers without a modal loop.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "gui/toolkit/surfaces/plain_text.h"

class QAbstractButton;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::controls {

inline constexpr char MODAL_DANGER[] = "#e3525f";
inline constexpr char MODAL_DANGER_HOVER[] = "#ec6b78";
inline constexpr char MODAL_DANGER_TEXT[] = "#fff0f0";

// A piece of outside text made safe for the body: escaped, line breaks kept.
using surfaces::plain_html;

// A modal top-level window other than `main_window` is visible: the person
// is answering something, so nothing of ours should come up uninvited.
bool modal_besides(const QWidget* main_window);

struct ModalOptions {
    QString ok_text = QStringLiteral("OK");
    QString cancel_text = QStringLiteral("Cancel");  // empty: no cancel button
    std::optional<QString> input_default;           // any text, even empty, adds the input
    QString input_placeholder;
    bool danger = false;
    // Enter answers Cancel: for questions before something is deleted or
    // replaced, where a reflex Enter must never say yes.
    bool cancel_default = false;
    QWidget* extra_widget = nullptr;  // moved into the card
};

class ZuveveModal : public QDialog {
    Q_OBJECT
public:
    ZuveveModal(QWidget* parent, const QString& title, const QString& body, const ModalOptions& options = {});
    // The input's text, or empty without an input.
    QString input_value() const;

    QFrame* card() const { return card_; }
    QLabel* title_label() const { return title_; }
    QLabel* body_label() const { return body_; }
    QLineEdit* input() const { return input_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPushButton* corner_close() const { return close_; }
    // The card's rules (accent or danger colours in place).
    static QString card_qss(bool danger);

protected:
    // The card with its title and body and an empty button row, for a
    // subclass that makes its own buttons.
    struct NoButtons {};
    ZuveveModal(QWidget* parent, const QString& title, const QString& body, bool danger, NoButtons);
    void showEvent(QShowEvent* event) override;
    // The card's column (title, body, ...) and the button row at its foot.
    QVBoxLayout* column() const { return column_; }
    QHBoxLayout* button_row() const { return buttons_; }

private:
    void build(const QString& title, const QString& body, bool danger);

    QFrame* card_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QLineEdit* input_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    bool cancel_default_ = false;
};

// The program's message box.  The title is the card's title; `text` the
// body, plain unless `format` says rich (then it is the program's own
// markup, outside pieces through plain_html).  Every button closes the
// dialog; exec() is Accepted for the accept and destructive buttons, else
// Rejected, and clicked_button() says which was pressed (the escape button
// after Escape or the corner close).
class MessageDialog : public ZuveveModal {
    Q_OBJECT
public:
    enum class Role { Accept, Reject, Action, Destructive };

    MessageDialog(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format = Qt::PlainText);

    // Placed by role: actions first, then the reject buttons, then accept
    // and destructive ones at the right.  A destructive button is red.
    QPushButton* add_button(const QString& text, Role role);
    // A second paragraph under the text.
    void set_informative_text(const QString& text, Qt::TextFormat format = Qt::PlainText);
    // Plain text in a read-only box, shown by a "Show details" toggle.
    void set_detailed_text(const QString& text);
    // A check box above the buttons, in the card's look.
    void set_check_box(QCheckBox* box);
    // Enter presses it (the first accept button unless set).
    void set_default_button(QPushButton* button);
    // Escape and the corner close press it (the first reject button, or
    // the only button, unless set).
    void set_escape_button(QPushButton* button);

    // The texts as given.
    const QString& text() const { return text_; }
    const QString& informative_text() const { return informative_text_; }
    QString detailed_text() const;

    QPushButton* clicked_button() const { return clicked_; }
    Role button_role(const QAbstractButton* button) const;
    const QList<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* default_button() const { return default_; }
    QPushButton* escape_button() const;
    QLabel* informative_label() const { return informative_; }
    QPlainTextEdit* details() const { return details_; }
    QPushButton* details_toggle() const { return details_toggle_; }
    QCheckBox* check_box() const { return check_box_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text_, informative_text_;
    QList<QPushButton*> buttons_;
    std::vector<Role> roles_;
    QPushButton* clicked_ = nullptr;
    QPushButton* default_ = nullptr;
    QPushButton* escape_ = nullptr;
    QLabel* informative_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* details_toggle_ = nullptr;
    QCheckBox* check_box_ = nullptr;
    int actions_ = 0, rejects_ = 0;  // how many of each the row holds
};

// True only when accepted (OK, or Enter unless `cancel_default`); cancel,
// Escape and the corner close give false.
bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok_text = QStringLiteral("OK"),
             const QString& cancel_text = QStringLiteral("Cancel"), bool danger = false, bool cancel_default = false);
// One button; returns once it has closed, however it was closed.
void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok = QStringLiteral("OK"));
// The entered text trimmed when accepted; nothing when cancelled, escaped
// or closed.
std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                              const QString& default_text = {}, const QString& placeholder = {},
                              const QString& ok_text = QStringLiteral("OK"),
                              const QString& cancel_text = QStringLiteral("Cancel"));
// A password or other secret: the input masked, the text as typed
// (untrimmed) when accepted, nothing when cancelled, escaped or closed.
std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label);
// Puts a question box on screen without holding anything else up (no
// window and no shortcut waits for it); `answered` runs once with whether
// its accepting button was clicked (closing it any other way is a no), and
// the box goes afterwards.  The box on screen, or null for none.
QWidget* ask_without_waiting(MessageDialog* box, std::function<void(bool yes)> answered);

}  // namespace orvane::gui::controls
