// The floating companion: the small always-on-top window in which the
// person talks to the companion outside the main window.  There is one,
// built by the application at start and kept for the life of the process.
//
// It shows the shared conversation and runs one streamed chat turn at a
// time on a ChatWorker.  Its presentations: hidden; floating card or
// sidebar (chat_widget.mode and .position); collapsed to the orb (mode
// "bubble"); centred for the Rera; docked for the companion hotkey.  Every
// placement is taken from the available area of one screen, chosen through
// a seam tests replace.  Text from the model or the person is plain text.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"
#include "data/cowork.h"
#include "data/json_metatype.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/screenshot_preflight.h"

class QFrame;
class QPushButton;
class QTimer;
class QScrollArea;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
class GoalStore;
class MissionStore;
}  // namespace orvane
namespace orvane::ai {
class ChatEngine;
class ConversationStore;
class ProfileStore;
class ProposalFeedbackStore;
class SituationService;
}  // namespace orvane::ai

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::chat {

inline constexpr char kTitle[] = "Orvane";
// The window system's name for it (the main window is "Orvane").
inline constexpr char kWindowTitle[] = "Orvane companion";
inline constexpr char kPlaceholder[] = "Talk to your companion\u2026";
inline constexpr char kTurnOff[] = "Turn off the floating companion";
inline constexpr char kSettings[] = "Orvane settings\u2026";
inline constexpr int kRenderedMessages = 30;

// Co-working in the window.
inline constexpr int COWORK_CONTROL_H = 26;
inline constexpr char COWORK_STUCK_BUSY[] = "Thinking\u2026";
inline constexpr char kCoworkTitle[] = "CO-WORKING";
inline constexpr char kCoworkStuck[] = "I'm stuck";
inline constexpr int kCoworkTickMs = 1000;
inline constexpr int kCoworkStuckBusyMs = 6000;
// Sessions this long or longer get next-step suggestions when they asked.
inline constexpr int kCoworkSuggestMinTarget = 25;
inline constexpr int kHistory = 20;

// The window's placements, pure: every number in the available area of
// one screen (Qt's right() and bottom() are the last pixel column and row).
namespace geometry {
struct ModeBox {
    QRect rect;
    QSize min;
    QSize max;
};
// "sidebar": 360 wide, the height less 32, 16 from the top, 12 from the
// chosen edge; anything else: the floating 360 × 460 card near the
// bottom-right corner (320–520 wide, 360–800 high).
ModeBox mode_box(const QString& mode, const QString& position, const QRect& avail);
// The floating card moved clear of every zone it would cover (the corners
// where other windows show their toasts): up when it still fits in the
// area, else to the left; left where it is when neither fits.
QRect clear_of(QRect rect, const std::vector<QRect>& zones, const QRect& avail);
// The orb's place: a saved position clamped 4 px inside the area, else
// 20 px from the right and 60 px from the bottom.
QPoint orb_position(std::optional<int> x, std::optional<int> y, const QRect& avail);
// The card grown out of the orb: its bottom-right corner near the anchor,
// flipped where it would leave the area, then kept 8 px inside.
QRect expanded(const QPoint& anchor, const QSize& size, const QRect& avail);
// The Rera's presentation: min(540, 55 %) × min(680, 82 %), centred, then
// held to the last mode's limits.
QRect centred(const QRect& avail, const QSize& min, const QSize& max);
// Where the slide-in starts: moved by its width plus 24 px to the right,
// or to the left for a sidebar on the left.
QRect slide_start(const QRect& end, bool from_left);
}  // namespace geometry

class MicDictation;

class ChatWidget : public QWidget {
    Q_OBJECT
public:
    // The available area of the screen at a point, or under the cursor (else
    // the primary screen) without one.  Tests pretend their screens here.
    using ScreenChoice = std::function<QRect(const std::optional<QPoint>& at)>;
    static void install_screen_choice(ScreenChoice choice);

    ChatWidget(controls::UiPorts& ui, ConfigManager& config, ai::ConversationStore* conversation = nullptr,
               ai::ProfileStore* profile = nullptr, MissionStore* missions = nullptr,
               ai::ProposalFeedbackStore* feedback = nullptr, GoalStore* goals = nullptr,
               QWidget* parent = nullptr);
    ~ChatWidget() override;

    // Set by the owner (the start-up sets every one; a test sets what it
    // watches, and the window goes without the rest).
    ai::SituationService* situation = nullptr;
    // One anonymous usage event.
    std::function<void(const std::string& event)> track_usage;
    std::function<bool()> apply_result_check;
    std::function<QStringList()> apply_missed_check;
    // The changes of the latest apply that never ran because one before
    // them failed; a card's Apply after a failure sends only these.
    std::function<json()> apply_remaining_check;

    // What the owner sets, for the wiring census.
    template <class Census>
    void describe(Census& c) const {
        c.required("situation", situation);
        c.required("track_usage", track_usage);
        c.required("apply_result_check", apply_result_check);
        c.required("apply_missed_check", apply_missed_check);
        c.required("apply_remaining_check", apply_remaining_check);
    }

    void set_ai(std::shared_ptr<ai::ChatEngine> engine);
    void update_context(const json& context);
    const json& context() const { return context_; }

    void apply_theme();
    void show_and_raise();
    void hide_widget();
    void summon_centered();
    void summon_docked();
    void put_away();
    bool toggle_docked();
    void show_bubble();
    // With the setting on, this window and every orb it makes are kept out
    // of screen captures (through the OS layer).
    void set_capture_excluded(bool excluded);

    // One turn: the text put in the input and sent as if typed.  Ignored
    // when empty or while a turn runs (the input keeps what it holds).
    void send_text(const QString& text);
    // The input's Enter and the Send button.
    void send_from_input();
    bool busy() const;

    // The companion speaking first.  Keeps the context; when the engine can
    // serve and neither a screen check nor a chat turn of this window runs,
    // starts one screen check on its worker and returns at once.  A check
    // that decides to speak shows the window and draws its message, its
    // offered changes always on a card to confirm.
    void consider_check_in(const json& context);
    bool check_in_running() const { return check_in_open_; }
    // Whether now lies within the companion's days and hours.
    bool is_within_active_window() const;

    // Co-working.  The window shows a running session (a banner with the
    // intent and a live countdown) and reports what the person does with
    // it through the four cowork_ signals; the co-working flow starts and
    // ends the session in its store.  While a session runs, every way of
    // hiding the window shrinks it to the co-working pill instead.  A null
    // session clears.  An intro text goes into the conversation store.
    void set_cowork_session(const std::optional<CoworkSession>& session, const QString& intro = {});
    void clear_cowork_session();
    bool is_cowork_active() const { return cowork_.has_value(); }
    // The countdown refreshed now (the ticker's step): the time on the
    // banner and the pill, and the halfway signal once.
    void cowork_tick_update();
    // End on the banner or the pill: reports completed or not by the ratio.
    void end_cowork_from_window();
    void minimize_to_cowork_pill();
    void expand_from_cowork_pill();
    // The "--:--" form of a remaining time: "-" past the target, then whole
    // minutes and seconds of at least two digits each.
    static QString cowork_time_text(double remaining_seconds);
    // The suggestion timer's interval in minutes for a setting's stored
    // value: 5 when missing, 0 or not a number; held to 3 to 60.
    static int cowork_suggestion_minutes(const json& stored);

    // The co-working parts, for the shell and tests.
    QFrame* cowork_banner() const { return cowork_banner_; }
    QLabel* cowork_time_label() const { return cowork_time_; }
    QPushButton* cowork_stuck_button() const { return cowork_stuck_; }
    QPushButton* cowork_shrink_button() const { return cowork_shrink_; }
    QPushButton* cowork_end_button() const { return cowork_end_; }
    QWidget* cowork_heading() const { return cowork_heading_; }
    CoworkPill* cowork_pill() const { return cowork_pill_; }
    QTimer* cowork_ticker() const { return cowork_ticker_; }
    QTimer* cowork_suggestion_timer() const { return cowork_suggest_; }
    bool cowork_halfway_fired() const { return cowork_halfway_fired_; }

    // One message row drawn without storing anything, with the changes that
    // came with it below its text (on a card, or applied at once in auto
    // mode unless `force_confirm`).  Answers the bubble frame.
    QFrame* add_bubble(const QString& text, bool is_user, const json& changes = json(),
                       std::optional<double> timestamp = std::nullopt, bool force_confirm = false);
    void show_inline_toast(const QString& text, int duration_ms = 1400);
    // The row actions of a companion bubble.
    void copy_message_text(const QString& text);
    void quote_in_input(const QString& text);
    void regenerate_from_bubble(QWidget* bubble);
    // The text of a bubble: its first word-wrapped label, read now.
    static QString extract_message_text(const QWidget* bubble);
    // The bubble frames in row order; the loading row while one is shown.
    QList<QFrame*> bubbles() const;
    QWidget* loading_row() const;

    // State, for the shell and tests.
    QString mode() const { return mode_; }
    bool centred() const { return centred_; }
    Bubble* bubble() const { return bubble_; }
    GrowingInput* input() const { return input_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* gear_button() const { return gear_; }
    QPushButton* mic_button() const { return mic_; }
    MicDictation* dictation() const { return dictation_; }
    QPropertyAnimation* slide_animation() const { return slide_; }
    // The rows' texts in order, "user: …" / "assistant: …".
    QStringList transcript() const;
    void set_suppress_raise_once(bool on) { suppress_raise_once_ = on; }
    // The gear menu's entries.
    void disable_companion();
    void expand_from_bubble();

signals:
    // A change list to apply now, with its source (a card's Apply or a
    // reply applied at once); the owner connects it directly to the
    // dispatcher, so the apply has finished when the emit returns.
    void config_changed(const orvane::json& changes, const QString& source);
    void presence_changed();
    void settings_requested();
    void dismiss_helm_requested();
    void cowork_end_requested(bool completed);
    void cowork_halfway_reached(double elapsed_seconds);
    void cowork_suggestion_due();
    void cowork_help_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setup_ui();
    QString build_stylesheet() const;
    void apply_mode_geometry(const QString& mode);
    QRect area(const std::optional<QPoint>& at = std::nullopt) const;
    void slide_in();
    void slide_in_from(const std::optional<QPoint>& anchor);
    void animate_geometry(const QRect& from, const QRect& to, int ms);
    void scroll_to_bottom_soon();
    void focus_input_soon();
    void apply_window_material();
    void on_bubble_moved(int x, int y);
    void open_gear_menu();
    void toggle_minimize();
    void protect(QWidget* w, bool on);

    struct TurnState;
    struct ApplyOutcome {
        bool ok = true;
        QStringList missed;
    };
    void insert_row(QWidget* row);
    void fade_in_new_bubble(QWidget* row);
    void remove_bubble(QWidget* bubble_or_row);
    QWidget* add_loading_bubble();
    QWidget* build_message_action_row(QFrame* bubble, double ts);
    void render_changes(QVBoxLayout* into, bool has_text, const json& changes, bool force_confirm);
    void render_change_proposal(QVBoxLayout* into, const json& changes);
    ApplyOutcome apply_changes(const json& changes, const QString& source);
    void add_missed_lines(QVBoxLayout* into, const QStringList& missed);
    void record_proposal_feedback(const json& changes, const char* outcome);
    void store_assistant(const QString& text);
    void fire_chat_with_history(json history, bool record_usage);
    json turn_history() const;
    void on_chat_partial(const std::shared_ptr<TurnState>& turn, const QString& text);
    void on_chat_result(const std::shared_ptr<TurnState>& turn, const json& result);
    void on_chat_error(const std::shared_ptr<TurnState>& turn, const QString& error);
    void on_proactive_checkin(const QString& message, const json& changes);
    QFrame* build_cowork_banner();
    void on_cowork_stuck_clicked();
    void fade_in_cowork_banner();
    // chat_widget.mode as stored ("floating" when missing).
    QString configured_mode() const;
    void render_history();
    void on_message_added(const json& message);
    void on_store_cleared();
    void clear_rows();

    controls::UiPorts& ui_;
    ConfigManager& config_;
    ai::ConversationStore* conversation_;
    ai::ProfileStore* profile_;
    MissionStore* missions_;
    ai::ProposalFeedbackStore* feedback_;
    GoalStore* goals_;
    std::shared_ptr<ai::ChatEngine> engine_;
    json context_ = json::object();

    QString mode_ = QStringLiteral("floating");
    QString position_ = QStringLiteral("right");
    bool on_top_ = true;
    bool centred_ = false;
    bool suppress_raise_once_ = false;
    bool capture_excluded_ = false;
    std::optional<QPoint> drag_offset_;

    QWidget* card_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_host_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    GrowingInput* input_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* mic_ = nullptr;
    MicDictation* dictation_ = nullptr;
    QPushButton* gear_ = nullptr;
    QPushButton* minimize_ = nullptr;
    QPushButton* close_ = nullptr;
    QPointer<Bubble> bubble_;
    QPointer<QPropertyAnimation> slide_;

    // The running turn: its worker and its stream state, and whether the
    // store's signal for a reply already on screen is to be skipped.
    QPointer<QObject> worker_;
    std::shared_ptr<TurnState> turn_;
    bool turn_open_ = false;
    bool suppress_next_assistant_ = false;
    // The running screen check: open until its thread's end reaches here.
    QPointer<QObject> check_in_worker_;
    bool check_in_open_ = false;

    // Co-working: the session shown, whether its halfway signal is spent,
    // the timers (made on first use), the pill and the banner's parts.
    std::optional<CoworkSession> cowork_;
    bool cowork_halfway_fired_ = false;
    QTimer* cowork_ticker_ = nullptr;
    QTimer* cowork_suggest_ = nullptr;
    QTimer* cowork_stuck_timer_ = nullptr;
    QPointer<CoworkPill> cowork_pill_;
    QString cowork_intent_;
    QFrame* cowork_banner_ = nullptr;
    QWidget* cowork_heading_ = nullptr;
    ElidingLabel* cowork_intent_label_ = nullptr;
    QLabel* cowork_time_ = nullptr;
    QPushButton* cowork_stuck_ = nullptr;
    QPushButton* cowork_shrink_ = nullptr;
    QPushButton* cowork_end_ = nullptr;
};

}  // namespace orvane::gui::chat
