// A button that records a chord from the keyboard: a click starts
// listening, a key with modifiers (or two or more modifiers let go) is the
// chord, Escape or losing the focus stops without one.
#pragma once

#include <QPushButton>
#include <string>

namespace orvane::gui::shortcuts {

class KeyCaptureButton : public QPushButton {
    Q_OBJECT
public:
    explicit KeyCaptureButton(std::string combo = {}, QWidget* parent = nullptr);

    const std::string& combo() const { return combo_; }
    // Sets the chord and repaints the text; emits nothing.
    void set_combo(std::string combo);
    bool listening() const { return listening_; }

    static QString listening_text();
    static QString empty_text();

signals:
    void captured(const QString& combo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void start_listening();
    void stop_listening();
    void take(const std::string& combo);
    void repaint_text();

    std::string combo_;
    bool listening_ = false;
    bool real_key_ = false;
    Qt::KeyboardModifiers seen_;
};

}  // namespace orvane::gui::shortcuts
