// "Talk about it" on a nudge card: the card becomes a short conversation
// with the companion without leaving the dimmed screen.  The nudge's words
// are the companion's first message; each turn runs on the companion's
// ChatWorker off the GUI thread through the same history as the companion window; changes
// the companion proposes are asked about (or applied at once in auto mode,
// except those that loosen a rule, add an allow entry or set a lock) and
// reported as applied only when the dispatch really went through.  Chat is
// one way: the card stays in chat until it is answered with the buttons
// under it.
//
// Everything the companion says is shown as plain text.  A reply that
// comes back after the card closed is dropped; the worker itself outlives
// the card.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/json.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ChatEngine;
}

namespace orvane::gui::overlay {

class OverlayWindow;

inline constexpr int CHAT_HISTORY = 20;
inline constexpr int CHAT_CHANGE_LINES = 6;
inline constexpr int CHAT_MODEL_LOCK_MAX_S = 60;
inline constexpr char CHAT_PLACEHOLDER[] = "Type what's going on\u2026";
inline constexpr char CHAT_BACK_TO_WORK[] = "I'll get back to work";
inline constexpr char CHAT_NO_REPLY[] = "(no reply)";
inline constexpr char CHAT_ERROR[] = "Something went wrong: ";
inline constexpr char CHAT_NOT_WIRED[] =
    "That change can't be made from here: this window isn't wired to apply changes. Tell the companion (Ctrl+Alt+C) "
    "and it will do it.";
inline constexpr char CHAT_ASK[] = "I can apply this now:";
inline constexpr char CHAT_APPLIED[] = "\u2713 Applied:";
inline constexpr char CHAT_NOT_APPLIED[] = "That couldn't be applied - nothing was changed.";
inline constexpr char CHAT_LEFT_ALONE[] = "Okay, leaving things as they are.";

// Chat workers still running (each outlives its card).
int live_chat_workers();

// How a proposed change is described in the chat.
QString describe_change(const json& change, const ConfigManager* config);
// Whether auto mode must still ask before this change: the one loosening
// test every surface shares (safe_settings::is_loosening).
bool change_needs_a_question(const json& change);
// Caps a lock the model proposed at 60 seconds (in place); the changes.
json cap_model_locks(json changes);

class NudgeChat : public QObject {
    Q_OBJECT
public:
    // Turns the card into the chat (one way).  Nothing when the card has
    // no engine or is already in chat.
    static NudgeChat* enter(OverlayWindow* card, std::shared_ptr<ai::ChatEngine> engine);

    QLineEdit* field() const { return field_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* back_to_work() const { return back_; }
    QPushButton* snooze_button() const { return snooze_; }
    QScrollArea* scroll() const { return scroll_; }
    QVBoxLayout* column() const { return column_; }
    bool busy() const { return busy_; }
    // The bubbles' texts in order, "user: …" / "assistant: …".
    QStringList transcript() const;

    void send();
    // A turn's result or error (the worker's hop to the GUI thread).
    void on_reply(const json& result);
    void on_error(const QString& error);
    void regenerate(QFrame* bubble);
    void quote(const QString& text);

private:
    NudgeChat(OverlayWindow* card, std::shared_ptr<ai::ChatEngine> engine);
    void build();
    QFrame* add_bubble(const QString& text, bool is_user);
    void remove_loading();
    // `must_ask`: the turn read outside text, so even auto mode asks first.
    void handle_changes(const json& changes, bool must_ask);
    void apply_and_report(const json& changes);
    QString change_lines(const json& changes) const;
    void scroll_to_bottom();
    // Every bubble at most BUBBLE_SHARE of the conversation's width.
    void fit_bubbles();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<OverlayWindow> card_;
    std::shared_ptr<ai::ChatEngine> engine_;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_host_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* snooze_ = nullptr;
    QFrame* loading_ = nullptr;
    bool busy_ = false;
    // The conversation follows its newest bubble until the person scrolls.
    bool follow_ = true;
};

// The widest a bubble gets, as a share of the conversation's width.
inline constexpr double BUBBLE_SHARE = 0.75;

}  // namespace orvane::gui::overlay
