// What shows over the person's work while the dictation microphone is open:
// the pill (cancel, live waveform, confirm, and a style button beside it),
// the small bottom card that later says "Typing…" and "Inserted", and the
// one-time hands-free bubble above the pill.  The person is typing in
// another application, so every one of these is a frameless, always-on-top
// tool window shown without activation: none ever takes the keyboard focus.
//
// GUI thread only.  Levels come from the speech worker through the
// controller's hop to the GUI thread.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QMenu;
class QTimer;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::surfaces {
class CircleButton;
}

namespace orvane::gui::dictation {

struct DictationState;

inline constexpr char HANDS_FREE_TEXT[] = "Hands free. Tap again to stop.";
inline constexpr char TRANSCRIBING_TEXT[] = "Transcribing…";
inline constexpr char POLISHING_TEXT[] = "Polishing…";
inline constexpr char DEFAULT_ACCENT[] = "#18C8C8";

// The window settings every dictation surface shares.
void make_floating(QWidget* window);

// A row of rounded bars over the last 20 microphone levels, newest at the
// right, in the accent colour.
class Waveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int BARS = 20;
    explicit Waveform(QWidget* parent = nullptr, const QString& accent = QString::fromLatin1(DEFAULT_ACCENT));
    // Clamped into 0..1 (not a number counts as 0); the oldest drops out.
    void push(double level);
    // An empty colour keeps the current one.
    void set_accent(const QString& color);
    QColor accent() const { return accent_; }
    const std::array<double, BARS>& levels() const { return levels_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<double, BARS> levels_{};
    QColor accent_;
};

// The bottom card: one line of text, closing itself after its lifetime
// (0 keeps it up until told).  Deleted when closed.
class DictationToast : public QWidget {
    Q_OBJECT
public:
    explicit DictationToast(const QString& message, double seconds = 1.9, QWidget* parent = nullptr);
    QString message() const;
    // On screen it floats again so it stays centred on its new width;
    // off screen it only resizes.
    void set_message(const QString& text);
    // Closes it after max(0, seconds); a later call replaces the earlier.
    void close_after(double seconds);
    void show_bottom();
    QLabel* label() const { return label_; }
    QTimer* close_timer() const { return timer_; }
    // Closed (it may not be deleted yet).
    bool closed() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    QLabel* label_ = nullptr;

private:
    QTimer* timer_ = nullptr;
    bool closed_ = false;
};

// The one-time tip above the pill.  A window of its own, so the pill under
// it never moves; any press on it closes it, and it never takes the focus.
class HandsFreeBubble : public DictationToast {
    Q_OBJECT
public:
    static constexpr double SECONDS = 5.0;
    static constexpr int GAP = 8;
    explicit HandsFreeBubble(double seconds = SECONDS, QWidget* parent = nullptr);
    // Centred above the anchor, kept within the anchor's screen.
    void show_above(QWidget* anchor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The pill: listening (cancel, waveform, confirm, style button), then
// writing up (cancel and a status line only), never back.  Deleted when
// closed; hold it by QPointer.
class DictationIndicator : public QWidget {
    Q_OBJECT
public:
    explicit DictationIndicator(QWidget* parent = nullptr);
    ~DictationIndicator() override;

    void set_level(double level);
    void set_transcribing();
    void set_polishing();
    bool can_cancel() const;
    // Shows the bubble above the pill while it is listening and on screen;
    // 0 seconds means HandsFreeBubble::SECONDS.  The bubble, or nullptr.
    HandsFreeBubble* show_hands_free_bubble(double seconds = 0);
    HandsFreeBubble* hands_free_bubble();
    void hide_hands_free_bubble();
    void show_bottom();
    // Opens the style menu upward from the style button.
    void open_style_menu();

    // The pieces, for the controller's tests and the screenshots.
    surfaces::CircleButton* cancel_button() const { return cancel_; }
    surfaces::CircleButton* confirm_button() const { return confirm_; }
    surfaces::CircleButton* style_button() const { return style_; }
    Waveform* waveform() const { return wave_; }
    QLabel* status_label() const { return status_; }
    QMenu* style_menu() const { return menu_; }
    bool listening() const;

signals:
    void cancelled();
    void confirmed();
    void style_chosen(const QString& key);
    void dictionary_requested();
    void history_requested();

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void set_status(const QString& text);

    QFrame* card_ = nullptr;
    surfaces::CircleButton* cancel_ = nullptr;
    Waveform* wave_ = nullptr;
    QLabel* status_ = nullptr;
    surfaces::CircleButton* confirm_ = nullptr;
    surfaces::CircleButton* style_ = nullptr;
    QMenu* menu_ = nullptr;
    QPointer<HandsFreeBubble> bubble_;
};

// The tip, shown once ever: nothing without a pill or a configuration, or
// once settings.seen_hands_free_tip is set; the flag is set when the bubble
// showed.
// Never fails towards its caller.
HandsFreeBubble* show_hands_free_tip_once(DictationIndicator* pill, ConfigManager* config);

// A listener for the dictation key's tap-or-hold decisions: a "tap" runs the
// one-time tip with the pill `pill()` gives; every other decision does
// nothing (during a hold the keys under the fingers are the reminder).
std::function<void(const std::string&, std::optional<double>)> hands_free_listener(
    std::function<DictationIndicator*()> pill, ConfigManager* config);

// The recording ended: the pill (if any) says "Transcribing…" and the
// dictation is no longer active.
void writing_up(DictationState& state);

}  // namespace orvane::gui::dictation
