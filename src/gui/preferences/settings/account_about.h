// The ANTHROPIC API KEY section (first of the Account category) and the
// ABOUT section of About & advanced.
//
// The key field shows the stored key hidden and hands a finished edit to
// the window's key handler; its value never reaches the page's search
// index (a field gives the search its placeholder only).  ABOUT's buttons
// each run one handler of the window: a button whose handler is not given
// stays disabled.  Every outside page opens through the one outside-address
// opener, its address a setting.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
namespace settings {
template <class T>
class Setting;
}
}  // namespace orvane

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kApiKeyTitle[] = "ANTHROPIC API KEY";
inline constexpr char kAboutTitle[] = "ABOUT";
// The start of a key in the vendor's form.
inline constexpr char kApiKeyPlaceholder[] = "sk-ant-...";
inline constexpr char kShowKey[] = "Show";
inline constexpr char kLinkColour[] = "#18C8C8";
inline constexpr char kAboutFeedbackName[] = "aboutFeedbackAsk";
inline constexpr char kSendFeedback[] = "Send feedback";
inline constexpr char kSendFeedbackTip[] = "Anything at all, including the small stuff.  It goes straight to Quennet.";
inline constexpr char kCheckUpdates[] = "Check for updates";
inline constexpr char kOpenLogs[] = "Open logs folder";
inline constexpr char kWhatOrvaneSees[] = "What Orvane sees";
inline constexpr char kWhatOrvaneSeesTip[] = "What stays on your machine vs. what goes to the cloud";
inline constexpr char kPrivacyPolicy[] = "Privacy Policy";
inline constexpr char kTerms[] = "Terms";
inline constexpr char kAboutDescription[] =
    "A light assistant that runs on your computer.  Cloud AI is opt-in, through your own Anthropic key; the source "
    "and the release notes are published online.";
inline constexpr char kAboutDescriptionHosted[] =
    "A light assistant that runs on your computer.  Cloud AI is opt-in and comes with your Orvane account when you "
    "sign in; the source and the release notes are published online.";
inline constexpr char kAboutDescriptionLocal[] =
    "A light assistant that runs on your computer.  In fully local mode its AI runs on this computer too, and nothing "
    "goes to a cloud model; the source and the release notes are published online.";
inline constexpr char kAboutFeedbackText[] =
    "<b>Feedback is not a formality here.</b><br>Quennet is the only person working on Orvane and reads every "
    "message himself, so the smallest thing is worth sending: a word that reads wrong, a button that was hard to "
    "find, something that felt weird without a reason you could name.  Nothing formal, no reason needed.  One line "
    "is plenty, and there is no such thing as too many.";

// Where the credentials live, in the words of this system ("Windows
// Credential Manager" on Windows, "your login keyring" elsewhere).
QString credential_store_words();
// The ABOUT description as it is true now: fully local, an own key
// (auth_mode "byok") or the signed-in account (anything else).
QString about_description(const ConfigManager* config);
// The key note's rich text: the facts of a personal key, where it is kept
// now (`kept`, plain text: core/secret_place.h in words) and a link to the
// key console at `console_url` (escaped).
QString api_key_note_html(const QString& console_url, const QString& kept);
// The version line's rich text: "Orvane", a no-break space, "v" and the version.
QString about_version_html(const QString& version);
// An outside page's address from its setting: trimmed, blank reading as the
// built-in address.
QString outside_page_url(const ConfigManager* config, const settings::Setting<std::string>& page);

struct AccountAboutWindow {
    // Where the stored key is read from, and the outside pages' addresses.
    ConfigManager* config = nullptr;
    // The key field's editing finished (stores it, follows the sign-in
    // mode, rebuilds the AI clients, shows the pill).  Empty: nothing is
    // stored and the field is read-only.
    std::function<void(SettingsPage& page, QLineEdit* field)> autosave_api_key;
    // Opens a web or mail address with the desktop's handler.
    std::function<void(const QString& url)> open_external_url;
    // ABOUT's buttons, each disabled while empty.  The update check is
    // handed its button (kept disabled while a check runs).
    std::function<void()> open_feedback_dialog;
    std::function<void(QAbstractButton* button)> check_for_updates;
    std::function<void()> open_logs_folder;
    std::function<void()> show_data_transparency;

    // The window gives every one of them (a test leaves some out to see
    // their buttons disabled).
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("autosave_api_key", autosave_api_key);
        c.required("open_external_url", open_external_url);
        c.required("open_feedback_dialog", open_feedback_dialog);
        c.required("check_for_updates", check_for_updates);
        c.required("open_logs_folder", open_logs_folder);
        c.required("show_data_transparency", show_data_transparency);
    }
};

class AccountAboutSettings : public QObject {
    Q_OBJECT
public:
    explicit AccountAboutSettings(AccountAboutWindow window, QObject* parent = nullptr);

    // Puts the two builders into the page's table.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_api_key_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_about_section(SettingsPage& page, QWidget* parent);

    // "Show": the key in clear, or hidden again; writes nothing.
    void toggle_key_shown();
    // The keyring answered: the note says where the key is now, and an
    // empty field the person has not touched shows the key read.
    void on_key_answer();

    AccountAboutWindow& window() { return w_; }

    struct Controls {
        QPointer<QLabel> key_note;
        QPointer<QLineEdit> api_key_input;
        QPointer<QPushButton> show_key;
        QPointer<QLabel> version, description, feedback_ask;
        QPointer<QPushButton> send_feedback, check_updates, open_logs, what_orvane_sees, privacy_policy, terms;
    };
    const Controls& controls() const { return c_; }

protected:
    // The description is read again each time it shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open_page(const settings::Setting<std::string>& page);
    QString key_note_text() const;
    void fill_key_field();

    AccountAboutWindow w_;
    Controls c_;
};

}  // namespace orvane::gui::settings_page
