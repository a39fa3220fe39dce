// The main window's Companion tab: the same companion as the floating
// window, over the one shared conversation, so a message sent in either
// place shows in both.  Unlike the floating window a reply's changes are
// applied at once through the window's dispatcher (under the tab's own
// source, which is not a confirmed one, so a change that loosens a rule
// still asks first) and listed under the reply; the reply is not streamed;
// the composer is one line with a microphone of its own.
//
// The tab is built once with the window and follows the conversation for
// its whole life.  A running chat or speech worker is never destroyed, and
// what a worker reports after the tab is gone is dropped.  Every text in a
// bubble is plain text.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/companion_chat/chat_widget/screenshot_preflight.h"
#include "gui/window_api/page_host.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane
namespace orvane::ai {
class ChatEngine;
class ConversationStore;
}  // namespace orvane::ai
namespace orvane::gui::chat {
class MicDictation;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::companion_pages {

inline constexpr char COMPANION_PAGE_INTRO[] =
    "Tell me what you want and I'll set up your rules for you. Changes apply right away and are listed under my "
    "reply. Anything that would loosen your privacy, I ask about first.";
inline constexpr char kPopOut[] = "Pop out companion";
inline constexpr char kPopOutTip[] =
    "Open the companion as a small floating window you can keep on top while you work.";
inline constexpr char kTabPlaceholder[] =
    "e.g. \"Block YouTube\", \"Warn me on Discord after 20 min\", \"No games on weekdays 9 - 5\"";
inline constexpr char kThinking[] = "Thinking...";
inline constexpr char kGreeting[] =
    "Hi! I'm the same companion that pops up as the floating widget - you can chat, ask about what's on your "
    "screen, or just tell me to change settings.\n\nExamples:\n\u2022 \"Block Instagram and TikTok\"\n\u2022 \"Warn "
    "me after 15 minutes on YouTube, then close it at 25\"\n\u2022 \"What's on my screen right now?\"\n\u2022 "
    "\"Turn off vision chat\"";
inline constexpr char kApplied[] = "\u2713 Applied:";
inline constexpr char kAppliedExcept[] = "Applied, except what didn't land:";
inline constexpr char kFailedToApply[] = "\u2715 Failed to apply:";
inline constexpr char kRegenerateBoxTitle[] = "Regenerate";
inline constexpr char kRegenerateNeedsStore[] =
    "Regenerate needs the conversation store; it isn't available in this session.";
inline constexpr int kShownMessages = 30;
inline constexpr int kTurnHistory = 20;
inline constexpr int kFadeMs = 280;
inline constexpr int kScrollAfterMs = 60;

// One display line for a change record, the first rule that knows the
// action giving it; an action with no line prints its whole record.
std::string format_change(const json& change, const ConfigManager* config = nullptr,
                          const MissionStore* missions = nullptr);

// "3:05 PM", or with `absolute` "Tue Jun 9, 3:05 PM": local time, English
// words whatever the locale; "" for a time that cannot be read.
QString format_chat_timestamp(double ts, bool absolute = false);

class CompanionTab : public QWidget {
    Q_OBJECT
public:
    // What the tab reaches beyond the window, both required:
    // window_seams(window) has the window's.  The regenerate question and
    // the message box go through the window's UI ports.
    struct Seams {
        // The engine for a turn (it may answer null: no engine yet).
        std::function<std::shared_ptr<ai::ChatEngine>()> engine;
        // The screenshot review.
        chat::ReviewRun review;
        // Where the microphone's recordings get their worker.
        chat::MicDictation::WorkerFactory speech_workers;

        template <class Census>
        void describe(Census& c) const {
            c.required("engine", engine);
            c.required("review", review);
            c.may_lack("speech_workers", speech_workers, "the real speech worker");
        }
    };
    // The window's engine, as a chat engine, and the modal screenshot review.
    static Seams window_seams(dashboard::PageHost& window);

    // Throws std::invalid_argument for seams without an engine or a review.
    CompanionTab(dashboard::PageHost& window, Seams seams, QWidget* parent = nullptr);
    ~CompanionTab() override;

    // One bubble drawn at the bottom; with changes they are applied first.
    QFrame* add_chat_bubble(const QString& text, bool is_user, const json& changes = json(),
                            std::optional<double> ts = std::nullopt);
    void send_assistant_message();
    json build_assistant_context() const;
    void copy_assistant_text(const QString& text);
    void quote_assistant_text(const QString& text);
    void regenerate_assistant_from(QWidget* bubble);
    // The text a bubble's actions use: its first wrapping label.
    static QString bubble_text(const QWidget* bubble);

    bool turn_running() const { return turn_open_; }
    QLineEdit* input() const { return input_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* mic_button() const { return mic_; }
    QPushButton* pop_out_button() const { return pop_out_; }
    QScrollArea* scroll() const { return scroll_; }
    chat::MicDictation* dictation() const { return dictation_; }
    QWidget* loading_row() const { return loading_; }
    // The bubbles in row order.
    QList<QFrame*> bubbles() const;
    // "user: …" / "assistant: …" for every bubble with text.
    QStringList transcript() const;

private:
    void build();
    void render_history();
    void on_store_message(const json& message);
    void on_store_cleared();
    void insert_row(QWidget* row);
    void remove_row_of(QWidget* w);
    QWidget* add_action_row(QFrame* bubble, double ts, const QString& drawn_text);
    void add_changes(QVBoxLayout* into, QWidget* parent, const json& changes);
    // Sending from step 2 on; `store` false when the message is stored.
    void run_turn(const QString& text, bool store);
    json turn_history(const QString& text) const;
    void on_result(const json& result);
    void on_error(const QString& message);
    void remove_loading();
    std::shared_ptr<ai::ChatEngine> engine() const;

    controls::UiPorts& ui_;
    dashboard::HostPtr window_;
    ConfigManager* config_ = nullptr;
    ai::ConversationStore* conversation_ = nullptr;
    Seams seams_;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_host_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLineEdit* input_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* mic_ = nullptr;
    QPushButton* pop_out_ = nullptr;
    chat::MicDictation* dictation_ = nullptr;
    QPointer<QWidget> loading_;
    QIcon copy_icon_, quote_icon_, regenerate_icon_;
    QPixmap mark_;
    bool turn_open_ = false;
    bool drawing_loading_ = false;
    bool scroll_pending_ = false;
    // Only the latest turn's answer is drawn.
    int turn_id_ = 0;
};

// The tab as the window's page builder makes it.
QWidget* make_assistant_tab(dashboard::PageHost& window);
// The window's tab, or null before it is built.
CompanionTab* companion_tab_of(dashboard::PageHost& window);

}  // namespace orvane::gui::companion_pages
