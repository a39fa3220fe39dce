// The full-screen nudge card: one translucent window over the screen the
// person is on, a dark backdrop, and one 660 px card in the middle that says
// what the monitor noticed, shows the facts it based that on and offers
// numbered answers.  The other screens are dimmed by the takeover the card
// sits on.  The person answers with a button, a number key, Enter or Esc, or
// types a one-line reply that the AI engine reads into a snooze and maybe an
// allow rule; the card reports the answer through its two signals and the
// application's handlers act on it.
//
// What the card shows from outside (the message, reason values, window
// titles, patterns) is plain text.  Log lines carry sizes, counts and
// indexes, never what the card says.
//
// The card deletes itself once it has closed and no reply reading is still
// out; a reading that comes back after the card was answered another way is
// still delivered.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/nudges/takeover/screen_dim.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QBoxLayout;
class QAbstractAnimation;

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::ai {
class AIEngine;
class ProfileStore;
class ConversationStore;
}  // namespace orvane::ai

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::overlay {

inline constexpr int CONSTRUCT_BUDGET_MS = 250;
inline constexpr int PAINT_BUDGET_MS = 30;
inline constexpr int SLOW_PAINTS_BEFORE_DEGRADE = 3;
inline constexpr int REASON_VALUE_WIDTH = 388;
inline constexpr int CARD_WIDTH = 660;
inline constexpr int PACK_WIDTH = 580;
inline constexpr int LOCK_MAX_S = 300;
inline constexpr int REASONING_MAX = 120;
inline constexpr int REPLY_DEFAULT_SNOOZE = 5;
inline constexpr int REPLY_MAX_SNOOZE = 120;
inline constexpr int FALLBACK_CAPSULE_MS = 15000;
inline constexpr int CLAIM_FOREGROUND_MS = 60;
inline constexpr int SETTLE_WITHOUT_ENTRANCE_MS = 150;
inline constexpr char PRIMARY_LABEL_DEFAULT[] = "Continue working  (Enter)";
inline constexpr char PRIMARY_LABEL_DRIFT[] = "Back to it  (Enter)";
inline constexpr char PRIMARY_LABEL_BLOCK_WARNING[] = "Got it  (Enter)";
inline constexpr char REPLY_LABEL[] = "Type a reply\u2026";
inline constexpr char REPLY_HELPER[] = "Tell me why, or how long you need. One line is plenty.";
inline constexpr char REPLY_PLACEHOLDER[] = "e.g. give me 15 more minutes";
inline constexpr char PREVIEW_INTENT_TEXT[] = "Preview only, so I didn't actually hold anything.";
inline constexpr char ALLOW_RATIONALE[] = "You chose \u201cdon't nudge me for this\u201d from a nudge.";

// Reads a typed reply into a snooze and maybe a rule: the AI engine's
// reading, or nothing.  Runs on a worker thread; may throw.
using ReplyReader = std::function<std::optional<json>(const json& context)>;
// The engine's reading (its provider router's parse_nudge_response).
ReplyReader engine_reply_reader(std::shared_ptr<ai::AIEngine> engine);

// Holds drift nudges on an activity: the minutes granted, or 0.  May throw.
using DriftHold = std::function<int(const std::string& target)>;

// What a reply comes back as.
struct ReplyResult {
    int snooze_minutes = REPLY_DEFAULT_SNOOZE;
    std::string reasoning;
    bool honors_mission = false;
    std::string rule_scope = "none";
    std::string rule_pattern;
    std::string rule_rationale;
    bool operator==(const ReplyResult&) const = default;
};
// The finishing step's reading of a reply result (or of none).
ReplyResult normalise_reply(const std::string& text, const std::optional<json>& result);

struct CardInputs {
    QString message;
    QString severity = QStringLiteral("warn");  // "warn", "block" or "encourage"
    int snooze_minutes = 5;
    // The AI engine's reply reading; empty: no engine (no reply, no chat).
    ReplyReader read_reply;
    // Chat with the companion inside the card; empty: the button does nothing.
    std::function<void()> open_chat;
    // The main window's change dispatcher and whether its last dispatch
    // went through; empty: the chat cannot apply changes from here.
    std::function<void(const json& changes)> apply_changes;
    std::function<bool()> last_apply_ok;
    ai::ConversationStore* conversation = nullptr;
    ai::ProfileStore* profile = nullptr;
    MissionStore* missions = nullptr;
    ConfigManager* config = nullptr;
    json reason;                 // the reason record; anything else is dropped
    json lock_seconds = 0;       // clamped to 0..300; unreadable counts as 0
    // The monitor's hold behind "I meant to do this" (the intervention
    // handlers hand theirs); empty: nothing is held (a sample card).
    DriftHold hold_drift;
};

// A value label that answers height-for-width at the width it is really
// painted at, so a wrapped reason row is measured as it shows.
class WrapValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapValueLabel(QWidget* parent = nullptr);
    int measured_width() const;
    void reset_measured_width() { tightened_ = 0; }
    int heightForWidth(int w) const override;

signals:
    void width_settled(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int tightened_ = 0;
};

class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    // Its capsules (an answer's acknowledgement, the fallback of a card
    // that found no place) go through `ui`, which outlives the card.
    OverlayWindow(controls::UiPorts& ui, CardInputs inputs, QWidget* parent = nullptr);
    ~OverlayWindow() override;

    // The card window followed by the dims on the other screens.
    std::vector<QWidget*> takeover_windows() const;
    void hide_dims_from_capture();
    void toggle_reason_row(int index);

    // Reading the card (tests, previews, the handlers).
    takeover::Takeover* takeover() const { return takeover_; }
    QFrame* card() const { return card_; }
    QLabel* message_label() const { return message_; }
    QLabel* badge() const { return badge_; }
    // The dot between the name and the badge, which goes with the badge.
    QLabel* badge_dot() const { return badge_dot_; }
    QLabel* hint() const { return hint_; }
    QScrollArea* scroll() const { return scroll_; }
    QWidget* reasons_panel() const { return reasons_; }
    QWidget* action_area() const { return actions_; }
    QPushButton* primary() const { return primary_; }
    const std::vector<QPushButton*>& numbered() const { return numbered_; }
    QLineEdit* reply_field() const { return reply_field_; }
    QPushButton* send_button() const { return send_; }
    QString primary_answer() const { return primary_answer_; }
    int action_rows() const { return action_rows_; }
    const overlay_fit::Budget& card_budget() const { return budget_; }
    bool compact() const { return budget_.compact; }
    bool locked() const { return locked_; }
    int lock_left() const { return lock_left_; }
    bool closing() const { return closing_; }
    bool degraded() const { return degraded_; }
    bool reply_active() const { return reply_active_; }
    bool entrance_played() const { return entrance_played_; }
    bool entrance_running() const;
    bool has_glow() const;
    double construct_ms() const { return construct_ms_; }
    int reason_rows() const { return static_cast<int>(rows_.size()); }
    QLabel* reason_value(int index) const;
    QPushButton* reason_more(int index) const;
    int reason_relayouts() const { return reason_relayouts_; }
    int pending_readings() const { return pending_readings_; }

    // How long building took; over the budget the entrance is skipped.
    void note_construct_ms(double ms);
    // How long one paint took; three slow ones in a row drop the glow.
    void note_paint_ms(double ms);

    // The sticky lock's one-second step.
    void lock_tick();
    // Answers, as the buttons give them.
    void answer(const QString& kind);
    const CardInputs& inputs() const { return in_; }
    const QString& severity() const { return severity_; }
    const QString& message_text() const { return message_text_; }
    const json& record() const { return record_; }
    // The chat takes the action area over: it is emptied (reply mode
    // ends) and handed back for the chat to build in.
    QVBoxLayout* take_action_area();
    // The button Enter and Esc press from now on.
    void set_primary(QPushButton* button);
    // A button in the card's look: its fill, its text colour, small or not
    // (the chat's buttons are made here too, so they match the card's).
    QPushButton* make_button(const QString& text, const QString& bg, const QString& fg, bool small = false);
    // Fits the card to its content again.
    void refit() { apply_fit(); }
    void enter_reply_mode();
    void submit_reply();

signals:
    void dismissed(const QString& kind);
    void responded(const QString& text, int snooze_minutes, const QString& reasoning, bool honors_mission,
                   const QString& rule_scope, const QString& rule_pattern, const QString& rule_rationale);
    // A callable for the GUI thread: queued from a worker, direct on the GUI thread.
    void run_on_main(std::function<void()> fn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ReplyTicket;
    struct ReasonRowView {
        WrapValueLabel* label = nullptr;
        QPushButton* more = nullptr;
        QString full;
        QString trimmed;   // the character-trimmed text of the row builder
        QString one_line;
        bool expanded = false;
    };

    void setup_ui();
    void build_header(QBoxLayout* card_layout);
    QWidget* build_reason_panel();
    void build_action_row();
    void clear_actions();
    QPushButton* add_numbered(QPushButton* b);
    QLabel* quiet_line(const QString& text, Qt::Alignment align = Qt::AlignCenter);
    void apply_fit();
    void fit_to_target_screen();
    QString reason_compact(const ReasonRowView& row) const;
    void apply_reason_row(int index);
    void reason_width_settled(int index);
    bool is_block_warning() const;
    void close_with(const QString& kind);
    void mark_intentional();
    void allow_this(const QString& scope);
    void start_lock();
    void end_lock();
    void set_hint();
    void exec_on_main(const std::function<void()>& fn);
    void finish_reply(const std::string& text, const std::optional<json>& result);
    void play_entrance();
    void fade_close();
    void claim_foreground();
    void paint_backdrop(QPainter& p, const QRect& r) const;
    void finish_entrance();
    void replace_card();
    void fall_back_to_capsule(const takeover::PlacementFacts& facts);
    void restore_glow();
    void drop_glow();
    void reading_returned();

    controls::UiPorts& ui_;
    CardInputs in_;
    json record_;  // the reason record, or null
    QString severity_;
    QString accent_;
    QColor accent_rgb_;
    QString message_text_;

    takeover::Takeover* takeover_ = nullptr;
    overlay_fit::Budget budget_;
    bool budget_fixed_ = false;
    int inner_width_ = 580;
    int pad_top_ = 32, pad_bottom_ = 24, spacing_ = 20;

    QVBoxLayout* outer_ = nullptr;
    QFrame* card_ = nullptr;
    QVBoxLayout* card_layout_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* badge_dot_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* reasons_ = nullptr;
    QGridLayout* reason_grid_ = nullptr;
    QWidget* actions_ = nullptr;
    QVBoxLayout* actions_layout_ = nullptr;
    std::vector<ReasonRowView> rows_;
    std::vector<QPushButton*> numbered_;
    QPushButton* primary_ = nullptr;
    QString primary_label_;
    QString primary_answer_;
    int action_rows_ = 0;
    QLineEdit* reply_field_ = nullptr;
    QPushButton* send_ = nullptr;

    bool reply_active_ = false;
    bool closing_ = false;
    bool exit_started_ = false;
    bool fell_back_ = false;
    bool degraded_ = false;
    bool entrance_played_ = false;
    bool unconfined_ = false;
    bool fitting_ = false;
    int reason_relayouts_ = 0;

    int lock_seconds_ = 0;
    int lock_left_ = 0;
    bool locked_ = false;
    QTimer* lock_timer_ = nullptr;

    double construct_ms_ = 0;
    int slow_paints_ = 0;
    QPixmap backdrop_;
    QSize backdrop_size_;
    double backdrop_dpr_ = 0;

    QPointer<QAbstractAnimation> entrance_;
    QPointer<QAbstractAnimation> exit_;
    int pending_readings_ = 0;
    bool delete_when_read_ = false;
    std::shared_ptr<ReplyTicket> ticket_;
};

}  // namespace orvane::gui::overlay
