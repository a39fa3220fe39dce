// The shared popup shell: a frameless card kept on top with a close button
// in its corner; Escape closes it.  The content goes into body().
#pragma once

#include <QFrame>
#include <QWidget>

class QVBoxLayout;
class QPushButton;

namespace orvane::gui::controls {

class BubblePopup : public QWidget {
    Q_OBJECT
public:
    explicit BubblePopup(int width, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    QPushButton* close_button() const { return close_; }
    // Centred on the screen under the mouse pointer.
    void show_centered();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* card_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace orvane::gui::controls
