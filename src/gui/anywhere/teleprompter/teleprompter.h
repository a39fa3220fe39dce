// The teleprompter: a frameless, always-on-top script window for reading to
// camera.  It is kept out of screen captures by default, can let the mouse
// through to the application behind it, and marks the place to read in the
// words themselves.  Its settings live in the configuration's own section
// `teleprompter` (core/teleprompter_settings.h).
//
// The reading engine: a read head (a y position in document pixels) that
// advances at a pace in lines per minute on a 30 ms tick, with the view
// scrolled so the read head sits on the middle line while there is room;
// the lit-words marker, laid over the document as extra selections only
// (the document, its layout and the stored script never change); a band
// marker; a 3-second countdown; and voice pacing, which holds the script
// half a second after the person stops speaking.
//
// One shared instance per process, reached only through
// toggle_teleprompter; it is kept hidden between uses.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTextEdit;
class QTimer;

namespace orvane {
class ConfigManager;
namespace dictation {
class VoiceActivity;
}
}  // namespace orvane

namespace orvane::gui::teleprompter {

inline constexpr double kReadAnchor = 0.5;  // the read line sits at half the view's height
inline constexpr int kTickMs = 30;
inline constexpr int kCountdownMs = 1000;
inline constexpr int kResizeMargin = 18;
inline constexpr int kMinWidth = 560;
inline constexpr int kMinHeight = 220;
inline constexpr double kVoiceHoldSeconds = 0.5;

inline constexpr char kAccent[] = "#18C8C8";
inline constexpr char kReadColor[] = "#5b6472";
inline constexpr char kScriptColor[] = "#F5F7FA";

inline constexpr char kMicFailed[] =
    "Couldn't open your mic for voice scroll. Pick a microphone in Settings and try again.";

// The dial (made whole, held to 1..10) to lines per second: 0.09 a step,
// so dial 5 reads 27 lines a minute.
double speed_lines_per_sec(int level);
// The same in pixels a second for a line height (at least 1).
double speed_px_per_sec(int level, double line_h = 45.0);
// Lines per minute on the hint (the dial times 5.4, rounded).
int lines_per_minute(int level);
// The position up to which the line [start, end) of `text` counts as read
// at `progress` (held to 0..1): whole words, the first one lit as soon as
// the line reaches the read line.  `start` when the line has no words.
int lit_end(const QString& text, int start, int end, double progress);

// One control of the bar: a glyph ("icon_..." draws from the icon set, a
// name ending in "_off" its struck-through variant; anything else is text)
// and a plain-English description (tooltip and accessible name), which it
// reports to the overlay's caption while the mouse is over it.
class ToolButton : public QPushButton {
    Q_OBJECT
public:
    ToolButton(const QString& glyph, const QString& desc, QWidget* parent = nullptr);
    void set_glyph(const QString& glyph);
    void set_desc(const QString& desc);
    const QString& glyph() const { return glyph_; }
    const QString& desc() const { return desc_; }

signals:
    void hovered(const QString& desc);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QString glyph_;
    QString desc_;
};

// The card's drop shadow, painted behind it from a picture made once per
// size.
class CardShadow : public QWidget {
public:
    explicit CardShadow(QWidget* parent);
    void set_card(const QRect& card, int radius);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect card_;
    int radius_ = 0;
    QPixmap picture_;
};

// The header strip by which the frameless window is moved.
class DragBar : public QFrame {
    Q_OBJECT
public:
    explicit DragBar(QWidget* parent = nullptr);

signals:
    void moved_to(const QPoint& top_left);
    void released();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::optional<QPoint> grab_;  // the mouse's offset from the window's corner
};

class TeleprompterOverlay : public QWidget {
    Q_OBJECT
public:
    // Monotonic seconds (the voice hold); tests give their own.
    using Clock = std::function<double()>;

    struct Controls {
        ToolButton* play = nullptr;
        ToolButton* top = nullptr;
        ToolButton* voice = nullptr;
        ToolButton* smaller = nullptr;
        ToolButton* bigger = nullptr;
        ToolButton* slower = nullptr;
        ToolButton* faster = nullptr;
        ToolButton* opacity = nullptr;
        ToolButton* marker = nullptr;
        ToolButton* position = nullptr;
        ToolButton* click_through = nullptr;
        ToolButton* eye = nullptr;
        ToolButton* hide = nullptr;
    };

    // Built hidden.  Without a configuration every read gives the default
    // and nothing is written.
    explicit TeleprompterOverlay(ConfigManager* config = nullptr, QWidget* parent = nullptr);
    ~TeleprompterOverlay() override;

    void show_prompter();
    void set_click_through(bool on);

    // ---- the reading engine (the controls call these)
    void toggle_play();
    void set_playing(bool playing);
    void scroll_to_top();
    void toggle_voice();
    void set_voice(bool on);
    void cycle_marker();
    void set_marker(const QString& mode);
    void refresh_highlight();
    void reposition_overlays();
    // One step of the scroll timer.
    void tick();

    // ---- the other controls
    void change_font(int delta);
    void change_speed(int delta);
    void cycle_opacity();
    void toggle_capture();
    void cycle_position();

    void set_clock(Clock clock);

    // ---- readings (tests, screenshots)
    const Controls& controls() const { return controls_; }
    QTextEdit* script_view() const { return view_; }
    QLabel* caption() const { return caption_; }
    QLabel* hint() const { return hint_; }
    QFrame* band() const { return guide_; }
    QLabel* countdown_label() const { return countdown_label_; }
    int font_px() const { return font_px_; }
    int speed() const { return speed_; }
    double opacity() const { return opacity_; }
    bool capture_hidden() const { return capture_hidden_; }
    bool click_through() const { return click_through_; }
    const QString& marker() const { return marker_; }
    bool playing() const { return playing_; }
    bool voice_on() const { return voice_on_; }
    orvane::dictation::VoiceActivity* voice_detector() const { return voice_.get(); }
    int countdown_value() const { return countdown_val_; }
    bool countdown_running() const;
    double read_pos() const { return read_pos_; }
    int read_offset_px() const { return read_offset_px_; }
    bool highlight_active() const { return hl_active_; }
    double line_height() const;
    // Where the script ends: the bottom of its last block with words.
    double read_end() const;
    // The area placement is measured against.
    QRect reference_area() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void load_settings();
    void build();
    QWidget* build_bar();
    void apply_script_style();
    void apply_opacity();
    void apply_capture();
    void apply_click_through();
    void set_eye_button();
    void set_caption(const QString& text, bool hovered);
    void rebuild_hint();
    void save_state();
    void restore_geometry();
    void keep_reachable();
    void move_to_preset(const QString& preset);
    QString edge_at(const QPoint& p) const;
    void start_countdown();
    void stop_countdown();
    void countdown_step();
    void apply_read_pos();
    void on_scroll_changed(int value);
    void on_text_changed();
    void clear_highlight();

    ConfigManager* config_;
    Clock clock_;
    Controls controls_;
    QTextEdit* view_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* hint_ = nullptr;
    QFrame* card_ = nullptr;
    CardShadow* shadow_ = nullptr;
    QFrame* guide_ = nullptr;
    QLabel* countdown_label_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* countdown_timer_ = nullptr;

    // Settings.
    int font_px_ = 30;
    int speed_ = 5;
    double opacity_ = 0.92;
    bool capture_hidden_ = true;
    QString marker_ = QStringLiteral("words");
    bool countdown_on_ = true;
    bool click_through_ = false;
    bool guide_on_ = false;

    // Reading state.
    bool playing_ = false;
    double read_pos_ = 0.0;
    int read_offset_px_ = 0;
    bool self_scroll_ = false;
    bool hl_active_ = false;
    int countdown_val_ = 0;
    bool voice_on_ = false;
    std::unique_ptr<orvane::dictation::VoiceActivity> voice_;
    double voice_last_speech_ = 0.0;
    bool script_blank_ = true;
    bool shown_once_ = false;
    bool building_ = true;

    // Moving and resizing.
    QString resize_edge_;
    QPoint resize_start_;
    QRect resize_geo0_;
};

// Shows, hides or takes back the one overlay: visible in click-through
// turns click-through off and brings it forward; visible hides it; hidden
// shows it; the first call creates it with `config` (later ones keep the
// first configuration).  Answers the overlay, or nothing when it could not
// be created or shown.
TeleprompterOverlay* toggle_teleprompter(ConfigManager* config);
// The overlay made by toggle_teleprompter, if any (deleting it is allowed:
// the next toggle makes a new one).
TeleprompterOverlay* shared_teleprompter();

}  // namespace orvane::gui::teleprompter
