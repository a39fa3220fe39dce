// The Claude Desktop card of the agent access section: Connect Claude in one
// press (agent access switched on when it is off, Claude's remembered
// refusal forgotten, the application door opened, the extension handed to
// the Claude app), and, folded away, the manual way: a key just for Claude
// Desktop, the exact lines for its settings file, Copy, and Add it for me,
// which writes the file only after showing exactly what it would write.
//
// The card lives as long as the window: the last hand-over (for Show the
// file) and the key of the last set-up (for Add it for me) are kept across
// rebuilds of the section, while the card's widgets go with their page and
// every use of them tolerates that.  It reaches the section through
// `section` for the switch, the list, the registry, the pairing desk and the
// shared presenters.  Failures end in a toast; the log gets the class name
// only, never a path of the person's or a key.  Everything runs on the GUI
// thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "agent/claude_desktop.h"
#include "agent/claude_extension.h"
#include "gui/preferences/agent_settings/claude_dev_checks.h"

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::agent_settings {

class AgentAccessSettings;

inline constexpr char CLAUDE_GRANT_WORDS[] =
    "Claude, the Claude app for Windows, can talk to Orvane too: check how your day is going, add tasks, change "
    "settings and blocks with the same rules as the companion, and plan your days with you. That is everything "
    "Orvane can do, including planning your days, whichever way you connect it. Its plans wait for your yes, and you "
    "can narrow what it may do on its entry below.";
inline constexpr char CLAUDE_MANUAL_WORDS[] =
    "For when Connect Claude cannot reach the Claude app. Press the button and Orvane makes a key just for Claude "
    "Desktop, with the same access Connect Claude gives: everything Orvane can do, including planning your days. "
    "Then it shows the lines to add to its settings. Asking Claude in a chat to add Orvane does not work: Claude "
    "cannot change its own settings from a conversation.";

inline constexpr char kClaudeNotConnected[] = "Claude is not connected yet.";
inline constexpr char kClaudeSwitchedOff[] =
    "Claude is connected but switched off. Its entry under Connected software switches it back on.";
inline constexpr char kClaudeNeverUsed[] =
    "Claude has its own key and has not used it yet. It does the first time you ask it about your day.";
inline constexpr char kClaudeLastUsedHead[] = "Claude is connected, last used ";
inline constexpr char kClaudeLastUsedTail[] = ". Its switches and Revoke are on its entry under Connected software.";
inline constexpr char kSwitchedOnForClaude[] = "I switched agent access on, since Claude needs it. ";
inline constexpr char kOpeningClaudeToast[] = "Opening Claude. Press Install there, then Allow here.";
inline constexpr char kNoFileYet[] = "There is no file there yet, so one is made. ";
inline constexpr char kWriteTitle[] = "Add Orvane to Claude Desktop";

class ClaudeCard : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The section the card sits in (null: none yet).
        std::function<AgentAccessSettings*()> section;
        // Redraws the Calendar's Connect Claude button (empty: no Calendar).
        std::function<void()> refresh_calendar_button;
        // Where Claude Desktop's settings file is found (the process's own
        // environment when not given).
        std::optional<agent::EnvMap> env;
        agent::BridgeOverrides bridge;
        // The hand-over's steps, every one given (the window's are
        // agent::claude_extension::machine_steps()).
        agent::claude_extension::HandOverSteps steps;

        template <class Census>
        void describe(Census& c) const {
            c.required("section", section);
            c.required("refresh_calendar_button", refresh_calendar_button);
        }
    };

    // The write confirmation runs through the UI ports.  Throws
    // std::invalid_argument for hooks without every hand-over step.
    ClaudeCard(controls::UiPorts& ui, Hooks hooks, QObject* parent = nullptr);

    // Builds the card (for the section's slot) and refreshes it.
    QWidget* build(QWidget* parent);
    // One status sentence from Claude Desktop's client in the registry.
    QString state_sentence();
    // The Calendar's button and the status line; with `hide_steps`, a
    // connected Claude takes the one-time result and its offers away.
    void refresh(bool hide_steps = true);
    // The Connect Claude press.  The hand-over asks the desktop which app
    // opens the file (a child process) and starts it, so it runs on a
    // thread of its own; the card shows its outcome on the GUI thread and
    // then tells `done`.  A press while one runs is left alone.
    using Connected = std::function<void(const agent::claude_extension::Outcome&)>;
    void connect_claude(Connected done = {});
    bool connecting() const { return connecting_; }
    // Show the file.  The file manager is asked without waiting on it;
    // `done` hears on the GUI thread whether it (or the file's folder) was
    // started.
    void reveal(std::function<void(bool shown)> done = {});
    // Get the Claude app.
    void download();
    void toggle_manual();
    // Set up Claude Desktop: the lines, or empty when no key could be made.
    QString setup();
    void copy();
    // Add it for me: whether the file was written.
    bool write();
    // The confirmation before the write: true only for Write it.
    bool confirm_write(const QString& path, const QString& text, bool had_file);
    // The port every line shows and every write uses.
    int port();

    // The developer checks over the card's own state.
    DevResult dev_lines();
    DevResult dev_pair_card();
    // Hands the bundle over on a thread of its own, as Connect Claude does;
    // answers on the GUI thread.
    void dev_open_bundle(DevResultDone done);
    // Answers on the GUI thread, once the bridge has run on its own thread.
    void dev_check_bridge(std::function<std::string()> pretend_key, DevResultDone done);

    // What tests and the window read.
    struct Controls {
        QPointer<QWidget> card;
        QPointer<QLabel> status;
        QPointer<QPushButton> connect;
        QPointer<QPushButton> reveal;
        QPointer<QPushButton> download;
        QPointer<QLabel> result;
        QPointer<QPushButton> manual_toggle;
        QPointer<QWidget> manual;
        QPointer<QPushButton> setup;
        QPointer<QWidget> setup_result;
        QPointer<QPlainTextEdit> config;
        QPointer<QPushButton> copy;
        QPointer<QPushButton> write;
    };
    const Controls& controls() const { return c_; }
    const agent::claude_extension::Outcome& last_outcome() const { return last_outcome_; }
    Hooks& hooks() { return h_; }

private:
    AgentAccessSettings* section();
    void fit_config_box();
    void refit_section();

    controls::UiPorts& ui_;
    Hooks h_;
    Controls c_;
    // The hand-over's outcome, said on the card.
    void connected(const agent::claude_extension::Outcome& outcome, bool switched,
                   const std::shared_ptr<agent::PairingDesk>& desk);

    agent::claude_extension::Outcome last_outcome_;
    bool connecting_ = false;
    std::string key_;
};

}  // namespace orvane::gui::agent_settings
