// The small widgets the companion's chat surfaces are built from: the
// composer input that grows with its text, the exact-height rule of every
// composer control, the typing dots, the orb that stands for the collapsed
// companion, the label that elides at paint time, the two-line co-working
// heading and the co-working pill.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QIcon;
class QPushButton;

namespace orvane::gui::chat {

// One of the small icon buttons under a chat bubble (copy, quote,
// regenerate): 24 px square with a 14 px icon, taking no keyboard focus,
// added to the end of `row_layout`.
QPushButton* add_bubble_action_button(QWidget* row, QHBoxLayout* row_layout, const QIcon& icon, const char* tip,
                                      const char* name);

// The words of a chat bubble: its first word-wrapping label, or nothing.
QString bubble_words(const QWidget* bubble);

// The height of every composer control (input, microphone, Send).
inline constexpr int COMPOSER_H = 44;

// "min-height: {inner}px; max-height: {inner}px;" with inner = height − 2 ×
// border, and with `square` the same bounds for the width.  A stylesheet
// height is the content box (the border is outside it), and both bounds
// are stated so the application's "min-height: 22px" for buttons cannot
// win over a size given in code.
QString composer_box_qss(int height, int border = 0, bool square = false);

// A plain multi-line editor that grows with its text: 44 px at rest, at
// least 90 px while focused, at most 200 px (then it scrolls).  Emptied
// (a message sent) it goes back to 44 px while it keeps the focus, until
// the next key typed.  Enter sends (returnPressed), Shift+Enter breaks
// the line.
class GrowingInput : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MIN_H_RESTING = 44;
    static constexpr int MIN_H_FOCUSED = 90;
    static constexpr int MAX_H = 200;
    static constexpr int kContentMs = 160;
    static constexpr int kFocusInMs = 200;
    static constexpr int kFocusOutMs = 220;

    explicit GrowingInput(QWidget* parent = nullptr);

    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return placeholder_; }
    // The height the input aims for now.
    int target_height() const;
    // The running height animation, or null.
    QVariantAnimation* animation() const { return anim_; }
    // Follows the text: by less than 4 px at once, else animated (160 ms).
    // Runs on every change of the document's size.
    void adjust_height();

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void set_height_now(int height);
    void pin_height(int height);
    void animate_to(int height, int duration_ms);

    QString placeholder_;
    QPointer<QVariantAnimation> anim_;
    // Focused and not emptied since: held at least at the focused height.
    bool lifted_ = false;
    bool had_text_ = false;
};

// Three dots pulsing in turn while a reply is on its way (34 × 14 px).
class TypingDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 160;
    static constexpr int kPhases = 30;
    explicit TypingDots(const QString& colour = QStringLiteral("#888"), QWidget* parent = nullptr);
    int phase() const { return phase_; }
    bool running() const { return timer_.isActive(); }
    void tick();
    // The alpha of dot i (0, 1, 2) at a phase.
    static int dot_alpha(int phase, int i);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor colour_;
    int phase_ = 0;
    QTimer timer_;
};

// The round floating orb of the collapsed companion.  A press released
// within 5 px (Manhattan) is a click, even if the orb followed the
// pointer; a drag beyond that reports the new top-left corner.
class Bubble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double hoverT READ hoverT WRITE setHoverT)
    Q_PROPERTY(double pressT READ pressT WRITE setPressT)
public:
    static constexpr int SIZE = 80;
    static constexpr int CORE_RADIUS = 22;
    explicit Bubble(const QColor& accent, QWidget* parent = nullptr);

    double hoverT() const { return hover_; }
    void setHoverT(double t);
    double pressT() const { return press_; }
    void setPressT(double t);
    QColor accent() const { return accent_; }

signals:
    void clicked();
    void moved(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor accent_;
    double hover_ = 0;
    double press_ = 0;
    std::optional<QPoint> offset_;
    QPoint press_at_;
    bool dragged_ = false;
};

// A one-line label that elides its full text to its width at the moment
// of painting (a width taken when the text is set is often stale).
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
    void setFullText(const QString& text);
    void setText(const QString& text) { setFullText(text); }
    QString fullText() const { return full_; }
    QString text() const { return full_; }
    // What a paint at the present width shows.
    QString shown_text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString full_;
    Qt::TextElideMode mode_;
};

// The co-working banner's two-line heading: the title above the intent.
// The title shows only when it fits; the height stays the same either way.
class CoworkHeading : public QWidget {
    Q_OBJECT
public:
    CoworkHeading(QLabel* title, QLabel* intent, QWidget* parent = nullptr);
    bool title_fits() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int two_line_height() const;
    QLabel* title_;
    QLabel* intent_;
};

// The pill that stands for the chat while a co-working session runs.
class CoworkPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 36;
    explicit CoworkPill(const QColor& accent, QWidget* parent = nullptr);
    void set_time_text(const QString& text);
    QString time_text() const;
    QPushButton* end_button() const { return end_; }
    QPushButton* restore_button() const { return restore_; }

signals:
    void end_clicked();
    void maximize_clicked();
    void moved(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* time_ = nullptr;
    QPushButton* end_ = nullptr;
    QPushButton* restore_ = nullptr;
    std::optional<QPoint> offset_;
    bool dragged_ = false;
};

}  // namespace orvane::gui::chat
