// The floating message card: a small dark card at the bottom centre of the
// screen the person is on, above whatever they work in.  It never takes
// focus and makes no sound.  It is how a global hotkey answers (a hotkey is
// always pressed in another application) and how `say` speaks while the
// program's window is not in front.  One card at a time: a new message
// replaces the one before it.
//
// The card is also the dictation's notice that typing stopped because the
// person switched windows; the three dictation notices are worded here.
//
// The message is plain text, and no message is ever written to the log.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane::gui::surfaces {

class CircleButton;

inline constexpr int FLOATING_MIN_MS = 2500;
inline constexpr int CARD_TEXT_WIDTH = 420;

// The card's time on screen when the caller sets none: the larger of
// 2500 ms and the toast's reading time (with a button, the toast's time
// with a button, never below 10000 ms).
int floating_ms(const QString& message, bool has_action = false);

struct DictationStoppedOptions {
    bool show_history = true;  // the "Open history" button
    double seconds = 12.0;     // above 0: closes itself after that long
    QWidget* parent = nullptr;
    QString action_label;  // a caller's button (the history button wins)
    std::function<void()> on_action;
};

class DictationStopped : public QWidget {
    Q_OBJECT
public:
    explicit DictationStopped(const QString& message, DictationStoppedOptions options = {});
    // At the bottom centre of the screen under the mouse, without taking
    // focus.
    void show_bottom();

    int duration_ms() const { return duration_ms_; }
    void set_duration_ms(int ms) { duration_ms_ = ms; }
    QLabel* message_label() const { return message_; }
    // The one button ("Open history" or the caller's), or nullptr.
    QPushButton* button() const { return button_; }
    CircleButton* close_button() const { return close_; }
    // The closing timer (nullptr when the card stays until closed).
    QTimer* close_timer() const { return timer_; }

signals:
    void history_requested();

private:
    void on_action();
    void on_history();
    QLabel* message_ = nullptr;
    QPushButton* button_ = nullptr;
    CircleButton* close_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> callback_;
    int duration_ms_ = 0;
};

struct FloatingOptions {
    int duration_ms = 0;  // above 0: the time on screen
    QString action_label;
    std::function<void()> action_callback;  // a button only with a label too
};

// Shows the trimmed message in the card and answers the card; nothing (and
// nothing changed) for a blank message.  The button closes the card first
// and then runs the callback, at most once.
DictationStopped* show_floating_message(const QString& message, const FloatingOptions& options = {});

// The card on screen now; nullptr when none or its window is gone.
DictationStopped* current();

// The dictation notices for an outcome: "kept" (the history holds the
// words), "off" (history switched off), "private" (nothing kept); any other
// value means not kept.
QString stopped_message(const QString& kept);
QString partial_message(const QString& kept);
QString failed_message(const QString& kept);

}  // namespace orvane::gui::surfaces
