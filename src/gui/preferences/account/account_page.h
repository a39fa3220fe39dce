// The main window's side of the hosted account: the Account tab with its
// account block (signed in or signed out), what a successful sign-in does,
// signing out, fetching the account's data into a file, deleting the
// account, and the life of the saved session: the persistent expired flag,
// the header's Signed out pill and the one-time capsule that says so.  It
// also builds the read-only identity card of the Settings section ACCOUNT.
//
// Everything runs on the GUI thread.  Sign-out, export and deletion send
// their request from a worker thread while the window waits in a local
// event loop (export and deletion with the wait cursor), so timers and the
// hops other threads make to the GUI thread keep running meanwhile.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/auth_client.h"
#include "core/json.h"


namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::account {

inline constexpr char EXPORT_FILE_STEM[] = "Orvane-account-data";
// Said once, at the start after a sign-in that lived in memory only.
inline constexpr char kSignInNotKept[] =
    "Your sign-in from last time could not be kept when Orvane closed, so you need to sign in again.";
inline constexpr int EXPIRED_CAPSULE_MS = 16000;
inline constexpr char EXPIRED_ACCENT[] = "#F2C230";
inline constexpr char EXPIRED_CAPSULE_TEXT[] =
    "You've been signed out\nSign back in to get messages from Orvane and reach your account. Everything else keeps "
    "working as normal.";
inline constexpr char SAVE_FAILED_TOAST[] = "Signed in, but this computer could not keep the sign-in.";
inline constexpr char KEPT_LOCAL_TOAST[] = "Account deleted. Your local data is still on this computer.";

// What the page reaches of the window and the rest of the program.  The
// window gives every slot; `home` is refused empty, and in a test an empty
// `perform_wipe` means no wipe is offered and every other empty slot does
// nothing.
struct AccountServices {
    ConfigManager* config = nullptr;
    // The parent of the dialogs, toasts and message boxes.
    QWidget* window = nullptr;
    std::function<void()> show_and_raise;
    // The header's star capsule follows the session (the rating side).
    std::function<void()> refresh_rating_capsule;
    // The tabs' sync status lines (the sync side).
    std::function<void()> refresh_tab_sync_lines;
    // The local wipe after an account deletion: removes the program's data
    // and credentials, says so and quits.  Empty: no wipe is offered.
    std::function<void()> perform_wipe;
    // The local profile as {id, account_id} (null without one).
    std::function<json()> profile;
    // Where the export goes: the person's home folder.
    std::function<QString()> home;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("window", window);
        c.required("show_and_raise", show_and_raise);
        c.required("refresh_rating_capsule", refresh_rating_capsule);
        c.required("refresh_tab_sync_lines", refresh_tab_sync_lines);
        c.required("perform_wipe", perform_wipe);
        c.required("profile", profile);
        c.required("home", home);
    }
};

class AccountPage : public QObject {
    Q_OBJECT
public:
    // The toasts (over `window`), the deletion's two questions, the sign-in
    // dialog's modal run and the signed-out capsule go through `ui`;
    // refuses services without `home`.
    AccountPage(controls::UiPorts& ui, AccountServices services, QObject* parent = nullptr);

    // The Account tab: a centred column with the heading and the block.
    QWidget* make_account_tab();
    // Rebuilds the block from the saved session (nothing before the tab).
    void refresh_account_state_block();
    // The sign-in dialog, modal; true when it closed after a success.
    bool open_auth_dialog(const QString& first_tab = QStringLiteral("signin"));
    void on_auth_succeeded(const QString& email, const QString& token);
    void account_signout();
    void account_export_data();
    void account_delete();
    // The backend said the saved session is no longer valid.
    void session_expired();
    void session_restored();
    void refresh_signed_out_pill();
    void sign_in_from_pill();
    // The identity card of the Settings section "ACCOUNT".
    QVBoxLayout* build_account_section_body();

    // The header's pill, once the header has made it.
    void set_signed_out_pill(QPushButton* pill) { pill_ = pill; }
    QPushButton* signed_out_pill() const { return pill_; }
    QFrame* account_block() const { return block_; }
    // Signed in for the account block: a saved session with an e-mail.
    bool signed_in() const;
    // The file the export would write now (the first free name).
    QString export_target() const;
    // Where a click on the block's buttons leads, for the window's tests.
    QPushButton* block_button(const QString& text) const;
    const AccountServices& services() const { return s_; }

private:
    // Runs the call on a worker while a local event loop waits.
    auth::AuthResult wait_for(std::function<auth::AuthResult()> call, bool wait_cursor);
    void toast(const char* kind, const QString& text);

    controls::UiPorts& ui_;
    AccountServices s_;
    QLabel* keyring_note(QWidget* parent, const QString& text);
    QPointer<QFrame> block_;
    QPointer<QVBoxLayout> block_layout_;
    QPointer<QPushButton> pill_;
};

}  // namespace orvane::gui::account
