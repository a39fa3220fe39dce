// The developer section's result dialog: a modal window over the main
// window with a green "✓ {title}" header (the title alone in red for an
// error), the message in a read-only monospace box that scrolls, and Copy
// (the whole message to the clipboard through the UI ports; the dialog
// stays) and Close.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_tools {

inline constexpr char kResultOkColour[] = "#3DDC97";
inline constexpr char kResultErrorColour[] = "#FF6B6B";
inline constexpr int kResultMinWidth = 600;
inline constexpr int kResultMinHeight = 360;

class DevResultDialog : public QDialog {
    Q_OBJECT
public:
    DevResultDialog(const QString& title, const QString& message, bool error, controls::UiPorts& ui,
                    QWidget* parent = nullptr);

    QLabel* header() const { return header_; }
    QPlainTextEdit* box() const { return box_; }
    QPushButton* copy_button() const { return copy_; }
    QPushButton* close_button() const { return close_; }
    // The message as given (what Copy puts on the clipboard), and whether
    // it was built as an error.
    const QString& message() const { return message_; }
    bool error() const { return error_; }

private:
    QString message_;
    bool error_ = false;
    QLabel* header_ = nullptr;
    QPlainTextEdit* box_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Shows the dialog, run through `ui`, and returns when it is closed.
void show_dev_result(controls::UiPorts& ui, QWidget* parent, const QString& title, const QString& message, bool error);

}  // namespace orvane::gui::dev_tools
