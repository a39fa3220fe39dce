// The Settings section "AGENT ACCESS (MCP)": the switch of the loopback
// agent-access server with its connection line, Claude Code's connect
// command, and "Connected software", one collapsible section per client
// with its switches, full access and revoke; inside it the browser parts:
// the manual code for a browser, the pairing watch and its consent card,
// the diagnostics dialog, each browser's state, character, time today and
// rename, how nudges appear in the browser, and every browser's time today.
//
// It reaches the window only through `AgentAccessWindow`.  The window's
// agent-access hooks are attached after the window exists, so every hook
// slot answers "not attached" (an empty optional, false) until then, and
// the section fills in at its late refresh.  Site names are shown here on
// the person's own screen only: escaped before they enter rich text, never
// logged.  Everything runs on the GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/local_client.h"
#include "core/secret_place.h"

class QAbstractButton;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::agent {
class DeclaredActivityStore;
class LocalClientRegistry;
class PairingDesk;
struct PairingRequest;
}  // namespace orvane::agent
namespace orvane::planning {
class PlanningClients;
struct ConnectedApp;
}  // namespace orvane::planning
namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}
namespace orvane::gui::settings_page {
class SettingsPage;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::agent_settings {

inline constexpr char kSectionTitle[] = "AGENT ACCESS (MCP)";
inline constexpr char kMuted[] = "#A7ADB8";
// How often the client rows' words are read again while the section shows.
inline constexpr int kClientWordsMs = 60000;
inline constexpr int PAIRING_POLL_MS = 1200;
inline constexpr int LATE_REFRESH_MS = 3000;

inline constexpr char CLAUDE_CODE_PLAN_NOTE[] =
    "This connects Claude Code for everything above, but not for planning. To let it plan your days, open Agent "
    "access (Claude Code) under Connected software below and tick \"Let Claude plan my days\".";
inline constexpr char kLineNoHook[] = "(starts with the app)";
inline constexpr char kLineOff[] = "Off. Nothing is listening.";
inline constexpr char kLineNoToken[] = "No agent token right now. The copy button below makes a new one.";
inline constexpr char kMaskedToken[] = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
inline constexpr char kNothingConnected[] =
    "Nothing is connected yet. Press Connect a browser to set up the extension, or copy the connect command above "
    "for Claude Code.";
inline constexpr char kRevokedToastTail[] = " can't reach Orvane anymore.";
inline constexpr char kSameCodeHeadline[] = "Here is the code again. Nothing has used it yet, so it is the same one.";
inline constexpr char kAnotherCodeHeadline[] = "Here is a code for another browser.";
inline constexpr char kFirstCodeHeadline[] = "Here is a code for a browser.";
inline constexpr char kSwitchedOnForYou[] =
    "I switched agent access on for you, since the extension needs something to talk to. ";
inline constexpr char kTimedOutToast[] = "That request timed out before it could be allowed. ";
inline constexpr char kNoChain[] =
    "No browser is connected yet, so there is no chain to walk. Press Connect a browser, or press Connect this "
    "browser in the Orvane extension and say yes to the card Orvane shows you.";

// What agent access tells the section: the port, the agent token (empty
// when it cannot be had) and whether the server is up.
struct ConnectInfo {
    int port = 0;
    std::string token;
    bool running = false;
    // Where the token is kept (Nowhere: no agent client yet).
    SecretPlace token_place = SecretPlace::Nowhere;
};

// One consent sheet: the program's one consent dialog shows it and
// answers true only on an active press of the accept button.
struct ConsentSheet {
    QString title;
    QString headline;
    QString body_html;
    QString accept;
    QString decline;
    QString detail;
};

enum class Toast { Success, Info, Warning, Error };
// The UI ports' name of a kind ("success", "info", "warning", "error").
QString toast_kind(Toast kind);

struct AgentAccessWindow {
    ConfigManager* config = nullptr;
    // Parent of the dialogs and the toasts.
    QWidget* window = nullptr;
    // The main program's hooks; each answers "not attached" until the
    // start-up hands them over.  The toggle answers whether it ran.
    std::function<bool()> apply_toggle;
    std::function<std::optional<ConnectInfo>(bool create)> connect_info;
    // Throws when the registry cannot be had.
    std::function<std::optional<std::shared_ptr<agent::LocalClientRegistry>>()> registry;
    std::function<std::optional<std::shared_ptr<agent::PairingDesk>>()> desk;
    // The declared activity store the program attached (null before).
    std::function<agent::DeclaredActivityStore*()> declared_activity;
    // The planning switches of a client that is not a browser (null: none).
    std::function<QWidget*(std::shared_ptr<planning::PlanningClients>, const planning::ConnectedApp&, QWidget*)>
        planning_block;
    // Blocks other work places in the frame (null: the place stays empty).
    std::function<QWidget*(QWidget* parent)> claude_desktop_card;
    std::function<QWidget*(QWidget* parent)> extension_block;
    // After a pairing answer: the Claude card's own refresh.
    std::function<void()> refresh_claude_card;
    // The extension block's refresh, run again at the late refresh.

    template <class Census>
    void describe(Census& c) const {
        c.required("apply_toggle", apply_toggle);
        c.required("connect_info", connect_info);
        c.required("registry", registry);
        c.required("desk", desk);
        c.required("declared_activity", declared_activity);
        c.required("planning_block", planning_block);
        c.required("claude_desktop_card", claude_desktop_card);
        c.required("extension_block", extension_block);
        c.required("refresh_claude_card", refresh_claude_card);
        c.required("refresh_extension_block", refresh_extension_block);
    }
    std::function<void()> refresh_extension_block;};

class AgentAccessSettings : public QObject {
    Q_OBJECT
public:
    // Its toasts, its boxes and questions, the consent sheets, the
    // diagnostics dialog and the clipboard go through the UI ports.
    AgentAccessSettings(controls::UiPorts& ui, AgentAccessWindow window, QObject* parent = nullptr);
    ~AgentAccessSettings() override;

    AgentAccessWindow& window() { return w_; }
    // The presenters the section's blocks share.
    void toast(Toast kind, const QString& text);
    // Onto the clipboard; `secret` marks it so clipboard histories skip it.
    void copy(const QString& text, bool secret);
    // The program's one consent dialog over the window, run through the UI
    // ports: true only when its accept button was pressed.
    bool ask_consent(const ConsentSheet& sheet);

    // ----- the section frame and its list
    surfaces::CollapsibleSection* make_agent_access_section(settings_page::SettingsPage& page, QWidget* parent,
                                                            const QString& accent = QString::fromLatin1(kMuted));
    void refresh_local_clients();
    void refresh_agent_access();
    bool set_agent_access_on();
    std::shared_ptr<agent::LocalClientRegistry> local_client_registry();
    agent::DeclaredActivityStore* declared_activity();
    QString client_state_word(const agent::LocalClient& client);
    // A client row's header ("name   (state)") and detail line.
    QString client_title(const agent::LocalClient& client);
    QString client_detail(const agent::LocalClient& client);
    // The rows' headers and detail lines read again from the registry
    // (every 60 s while the section shows, and after a planning switch).
    void refresh_client_words();
    QTimer* words_timer() const { return words_timer_; }
    bool browser_is_in_front(const agent::LocalClient& client);
    surfaces::CollapsibleSection* local_client_section(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                                       const agent::LocalClient& client);
    void rebuild_local_client_rows(QVBoxLayout* layout);
    void revoke_local_client(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                             const agent::LocalClient& client);
    void refill_connection_line();
    void copy_connect_command();
    void on_switch_toggled(bool on);
    void toggle_token_reveal();

    // ----- browsers
    void connect_browser_extension();
    void start_pairing_watch(std::shared_ptr<agent::PairingDesk> desk);
    void stop_pairing_watch();
    void check_for_pairing_request();
    void show_pairing_card(const std::shared_ptr<agent::PairingDesk>& desk, const agent::PairingRequest& request);
    std::shared_ptr<agent::PairingDesk> pairing_desk_or_none();
    void open_browser_diagnostics();
    QWidget* diagnostics_block(const agent::LocalClient& client);
    void copy_browser_diagnostics(const std::vector<agent::LocalClient>& clients);
    QWidget* pairing_slot_block(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                const agent::LocalClient& client);
    QWidget* browser_state_block(const agent::LocalClient& client);
    QWidget* browser_character_block(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                     const agent::LocalClient& client);
    QWidget* browser_time_block(const agent::LocalClient& client);
    QString browser_version_note(const agent::LocalClient& client);
    static QString browser_character_toast(const QString& character);
    void rename_browser_client(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                               const agent::LocalClient& client);
    void forget_browser_time(const agent::LocalClient& client);
    QWidget* browser_nudge_look_block();
    QWidget* browsing_report_block();
    void refresh_browsing_report();
    void forget_browsing_report();

    // ----- what tests and the window read
    struct Controls {
        QPointer<surfaces::CollapsibleSection> section;
        QPointer<QCheckBox> mcp_cb;
        QPointer<QLabel> connection_line;
        QPointer<QPushButton> reveal;
        QPointer<QPushButton> copy_command;
        QPointer<QPushButton> connect_browser;
        QPointer<QPushButton> diagnostics;
        QPointer<QVBoxLayout> clients;
        QPointer<QVBoxLayout> report_rows;
    };
    const Controls& controls() const { return c_; }
    // Client id to its section, for the last drawn list.
    const std::map<std::string, QPointer<surfaces::CollapsibleSection>>& client_sections() const {
        return client_sections_;
    }
    bool token_revealed() const { return revealed_; }
    bool card_open() const { return card_open_; }
    // Holds the pairing watch back (no card is raised while held), for a
    // handshake the program drives itself.
    void hold_pairing_cards(bool hold) { card_open_ = hold; }
    QTimer* pairing_timer() const { return pairing_timer_; }
    std::shared_ptr<agent::PairingDesk> watched_desk() const { return watch_desk_; }

signals:
    // A pairing answer was given (tests wait for it).
    void pairing_answered(bool allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* run_box(controls::MessageDialog& box);
    bool ask(const QString& title, const QString& body, const QString& yes, const QString& no);
    void autosave_enabled(bool on);
    std::vector<agent::LocalClient> browser_clients();

    controls::UiPorts& ui_;
    AgentAccessWindow w_;
    QPointer<settings_page::SettingsPage> page_;
    Controls c_;
    std::map<std::string, QPointer<surfaces::CollapsibleSection>> client_sections_;
    // The section the filter watches, as a plain object: the filter still
    // sees its events while it is destroyed, when it is no longer a
    // section, and a section pointer read then is a wrong downcast.
    QPointer<QObject> watched_section_;
    bool revealed_ = false;
    std::string shown_token_;
    // The pairing watch.
    QTimer* pairing_timer_ = nullptr;
    QTimer* words_timer_ = nullptr;
    std::shared_ptr<agent::PairingDesk> watch_desk_;
    bool card_open_ = false;
};

}  // namespace orvane::gui::agent_settings
