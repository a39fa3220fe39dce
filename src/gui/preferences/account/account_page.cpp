#include "gui/preferences/account/account_page.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/os_share.h"
#include "core/session.h"
#include "core/account_settings.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/preferences/account/auth_worker.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::account {

namespace {

using theme::palettes::set_stylesheet;

constexpr char kExportTip[] = "Download everything Orvane's servers hold about your account, as a JSON file.";
constexpr char kDeleteTip[] = "Permanently delete your account from Orvane's servers.";
constexpr char kDeleteTitle[] = "Delete your Orvane account?";
constexpr char kDeleteBody[] =
    "This permanently deletes your account from Orvane's servers. It can't be undone.<br><br>"
    "Your data on this computer is NOT touched yet. You'll be asked about that next.<br><br>"
    "Delete your account?";
constexpr char kWipeTitle[] = "Account deleted - erase this computer too?";
constexpr char kWipeBody[] =
    "Your Orvane account has been deleted.<br><br>Do you also want to erase everything on THIS computer - your "
    "missions, chats, notes, settings and history?<br><br><b>If you do, and you ever use Orvane again, you'll "
    "start completely from scratch.</b>  This can't be undone.";

// Empties a layout depth first: widgets detached and deleted later,
// nested layouts emptied the same way.
void empty_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            empty_layout(inner);
        }
        delete item;
    }
}

QPushButton* secondary_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("secondary", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString or_try_again(const std::string& message) {
    return message.empty() ? QStringLiteral("please try again.") : QString::fromStdString(message);
}

std::optional<std::pair<std::string, std::string>> saved_session(ConfigManager* config) {
    if (!config) return std::nullopt;
    try {
        return load_session(*config);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

AccountPage::AccountPage(controls::UiPorts& ui, AccountServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {
    if (!s_.home) throw std::invalid_argument("the account page needs the home folder");
}

void AccountPage::toast(const char* kind, const QString& text) {
    try {
        if (s_.window) ui_.toast(s_.window, QString::fromLatin1(kind), text);
    } catch (...) {
        log_caught("account toast");
    }
}

bool AccountPage::signed_in() const {
    const auto session = saved_session(s_.config);
    return session && !session->first.empty();
}

// ------------------------------------------------------------------ the tab

QWidget* AccountPage::make_account_tab() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("accountPage"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountContent"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(28, 22, 28, 22);
    outer->setSpacing(16);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    auto* column_host = new QWidget(content);
    column_host->setMaximumWidth(720);
    column_host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(column_host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    centre->addWidget(column_host, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    auto* heading = new QLabel(QStringLiteral("Your Account"), column_host);
    set_stylesheet(heading, QStringLiteral("color: #F5F7FA; font-size: 22px; font-weight: 700; padding-bottom: 4px;"));
    column->addWidget(heading);
    auto* subtitle = new QLabel(QStringLiteral("Sign in to your Orvane account."), column_host);
    subtitle->setWordWrap(true);
    set_stylesheet(subtitle, QStringLiteral("color: #9ba3b4; font-size: 13px; padding-bottom: 10px;"));
    column->addWidget(subtitle);

    auto* block = new QFrame(column_host);
    block->setObjectName(QStringLiteral("accountBlock"));
    set_stylesheet(block, QStringLiteral("QFrame#accountBlock { background: transparent; border: none; }"));
    auto* block_layout = new QVBoxLayout(block);
    block_layout->setContentsMargins(0, 0, 0, 0);
    block_layout->setSpacing(6);
    column->addWidget(block);
    column->addStretch(1);
    block_ = block;
    block_layout_ = block_layout;
    scroll->setWidget(content);
    refresh_account_state_block();
    // The sign-in is read from the keyring, which answers in its own time.
    if (CredentialService* keyring = CredentialService::current())
        connect(keyring, &CredentialService::entry_changed, block, [this](const QString& service, const QString& user) {
            if (service == QLatin1String(kSessionService) && user == QLatin1String(kSessionTokenUser))
                refresh_account_state_block();
        });
    return scroll;
}

QLabel* AccountPage::keyring_note(QWidget* parent, const QString& text) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("accountKeyringNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    set_stylesheet(note, QStringLiteral("QLabel { color: #A7ADB8; font-size: 12px; padding: 2px 2px 6px 2px; }"));
    return note;
}

void AccountPage::refresh_account_state_block() {
    if (!block_ || !block_layout_) return;
    empty_layout(block_layout_);
    QWidget* block = block_;
    const auto session = saved_session(s_.config);
    const bool in = session && !session->first.empty();
    // Where the sign-in is, when that is anything but the keyring.
    const bool writing = cred_writing(kSessionTokenUser, kSessionService);
    const CredRead token = cred_read(kSessionTokenUser, kSessionService);
    if (in && writing) {
        block_layout_->addWidget(keyring_note(block, QString::fromUtf8(kWaitingForKeyring)));
    } else if (in && !token.ok() && kept_in_memory_this_run(CredentialKind::SessionToken)) {
        block_layout_->addWidget(keyring_note(
            block, secret_place_text(SecretPlace::MemoryOnly, keyring_answer(), QStringLiteral("sign-in"), false)));
    } else if (!in && token.waiting) {
        block_layout_->addWidget(keyring_note(block, QString::fromUtf8(kWaitingForKeyring)));
    } else if (!in && s_.config && secret_lost_last_run(*s_.config, kSessionTokenUser)) {
        block_layout_->addWidget(keyring_note(block, QString::fromLatin1(kSignInNotKept)));
        // Said once: a later start says nothing.
        secret_loss_told(*s_.config, kSessionTokenUser);
    }
    if (in) {
        auto* who = new QLabel(block);
        who->setObjectName(QStringLiteral("accountSignedInAs"));
        who->setTextFormat(Qt::RichText);
        who->setText(QStringLiteral("Signed in as <b>%1</b>").arg(controls::plain_html(QString::fromStdString(session->first))));
        set_stylesheet(who, QStringLiteral("QLabel { color: #F5F7FA; font-size: 13px; padding: 8px 12px; "
                                           "background: rgba(24, 200, 200, 22); border: 1px solid rgba(24, 200, 200, 50); "
                                           "border-radius: 8px; }"));
        block_layout_->addWidget(who);

        auto* row1 = new QHBoxLayout;
        auto* signout = secondary_button(QStringLiteral("Sign out"), block);
        connect(signout, &QPushButton::clicked, this, [this] { account_signout(); });
        row1->addWidget(signout);
        row1->addStretch(1);
        block_layout_->addLayout(row1);

        auto* row2 = new QHBoxLayout;
        auto* exp = secondary_button(QStringLiteral("Export my data"), block);
        exp->setToolTip(QString::fromLatin1(kExportTip));
        connect(exp, &QPushButton::clicked, this, [this] { account_export_data(); });
        row2->addWidget(exp);
        auto* del = new QPushButton(QStringLiteral("Delete my account"), block);
        del->setObjectName(QStringLiteral("accountDelete"));
        del->setCursor(Qt::PointingHandCursor);
        del->setToolTip(QString::fromLatin1(kDeleteTip));
        set_stylesheet(del, QStringLiteral("QPushButton#accountDelete { background: #b3382f; color: white; border: none; "
                                           "border-radius: 8px; padding: 7px 14px; font-size: 12px; font-weight: 600; }"
                                           "QPushButton#accountDelete:hover { background: #c0392b; }"));
        connect(del, &QPushButton::clicked, this, [this] { account_delete(); });
        row2->addWidget(del);
        row2->addStretch(1);
        block_layout_->addLayout(row2);
    } else {
        auto* row = new QHBoxLayout;
        auto* sign_in = new QPushButton(QStringLiteral("Sign in"), block);
        sign_in->setCursor(Qt::PointingHandCursor);
        connect(sign_in, &QPushButton::clicked, this, [this] { open_auth_dialog(QStringLiteral("signin")); });
        row->addWidget(sign_in);
        auto* create = secondary_button(QStringLiteral("Create account"), block);
        connect(create, &QPushButton::clicked, this, [this] { open_auth_dialog(QStringLiteral("signup")); });
        row->addWidget(create);
        row->addStretch(1);
        block_layout_->addLayout(row);
    }
    if (s_.refresh_tab_sync_lines) {
        try {
            s_.refresh_tab_sync_lines();
        } catch (...) {
        }
    }
}

QPushButton* AccountPage::block_button(const QString& text) const {
    if (!block_) return nullptr;
    for (auto* b : block_->findChildren<QPushButton*>())
        if (b->text() == text && !b->isHidden()) return b;
    return nullptr;
}

// ------------------------------------------------------------------ signing in

bool AccountPage::open_auth_dialog(const QString& first_tab) {
    const std::string base = s_.config ? auth::backend_base_url(*s_.config) : std::string();
    QString prefill;
    std::string os;
    if (s_.config) {
        try {
            prefill = QString::fromStdString(settings::account_email.get(*s_.config)).trimmed();
        } catch (...) {
            prefill.clear();
        }
        try {
            os = os_share::header_value(*s_.config);
        } catch (...) {
            os.clear();
        }
    }
    // A sign-in that answers after the dialog closed still reaches us while
    // the dialog lives; it goes once nothing of its own is in flight.
    auto* dialog = new AuthDialog(base, prefill, first_tab, s_.window, os);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(dialog, &AuthDialog::auth_succeeded, this,
            [this](const QString& email, const QString& token) { on_auth_succeeded(email, token); });
    const bool accepted = ui_.run_dialog(*dialog) == QDialog::Accepted;
    dialog->set_delete_when_settled(true);
    return accepted;
}

void AccountPage::on_auth_succeeded(const QString& email, const QString& token) {
    bool saved = false;
    if (s_.config) {
        try {
            saved = save_session(*s_.config, email.toStdString(), token.toStdString());
        } catch (const std::exception& e) {
            log::warningf("save_session failed: %s", std::string(typeid(e).name()));
            saved = false;
        }
        if (!saved) log::warning("save_session failed: the sign-in could not be kept");
    }
    session_restored();
    if (s_.config) {
        try {
            settings::auth_mode.set(*s_.config, "hosted");
        } catch (...) {
        }
    }
    refresh_account_state_block();
    if (saved) toast("success", QStringLiteral("Signed in as %1").arg(email));
    else toast("warning", QString::fromLatin1(SAVE_FAILED_TOAST));
}

// ------------------------------------------------------------------ the backend calls

auth::AuthResult AccountPage::wait_for(std::function<auth::AuthResult()> call, bool wait_cursor) {
    auth::AuthResult result;
    result.error_code = "unexpected";
    QEventLoop loop;
    bool finished = false;
    if (wait_cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    AuthWorker::start_call(std::move(call), &loop, [&](const auth::AuthResult& r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (wait_cursor) QApplication::restoreOverrideCursor();
    return result;
}

void AccountPage::account_signout() {
    try {
        if (const auto session = saved_session(s_.config); session && !session->second.empty()) {
            const std::string base = auth::backend_base_url(*s_.config);
            const std::string token = session->second;
            // The server's answer changes nothing here.
            (void)wait_for([base, token] { return auth::signout(base, token); }, true);
        }
        if (s_.config) clear_session(*s_.config);
    } catch (const std::exception& e) {
        log::warningf("signout cleanup failed: %s", std::string(typeid(e).name()));
    }
    session_restored();
    refresh_account_state_block();
    toast("info", QStringLiteral("Signed out"));
}

QString AccountPage::export_target() const {
    const QString home = s_.home();
    const QString downloads = QDir(home).filePath(QStringLiteral("Downloads"));
    const QString folder = QFileInfo(downloads).isDir() ? downloads : home;
    const QString stem = QString::fromLatin1(EXPORT_FILE_STEM);
    QString path = QDir(folder).filePath(stem + QStringLiteral(".json"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).json").arg(stem).arg(n));
    return path;
}

void AccountPage::account_export_data() {
    const auto session = saved_session(s_.config);
    if (!session || session->second.empty()) return;
    const std::string base = auth::backend_base_url(*s_.config);
    const std::string token = session->second;
    const auth::AuthResult r = wait_for([base, token] { return auth::export_account(base, token); }, true);
    if (!r.ok || !r.data.is_object() || r.data.empty()) {
        toast("warning", QStringLiteral("Couldn't fetch your data: ") + or_try_again(r.error_message));
        return;
    }
    // Never over an earlier export: the first free name, private to the owner.
    const QString out = export_target();
    try {
        write_file_atomic(out.toStdString(), r.data.dump(2, ' ', true) + "\n");
    } catch (const std::exception& e) {
        toast("warning", QStringLiteral("Couldn't save the file: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    toast("success", QStringLiteral("Saved your account data to %1").arg(QDir::toNativeSeparators(out)));
}

void AccountPage::account_delete() {
    // Cancel is the default: a reflex Enter never deletes the account.
    if (!ui_.confirm(s_.window, QString::fromLatin1(kDeleteTitle), QString::fromLatin1(kDeleteBody),
                     QStringLiteral("Yes"), QStringLiteral("Cancel"), true, /*cancel_default=*/true))
        return;
    const auto session = saved_session(s_.config);
    if (!session || session->second.empty()) {
        toast("warning", QStringLiteral("You're not signed in."));
        return;
    }
    const std::string base = auth::backend_base_url(*s_.config);
    const std::string token = session->second;
    const auth::AuthResult r = wait_for([base, token] { return auth::delete_account(base, token); }, true);
    if (!r.ok) {
        toast("warning", QStringLiteral("Couldn't delete your account: ") + or_try_again(r.error_message));
        return;
    }
    try {
        clear_session(*s_.config);
    } catch (...) {
    }
    refresh_account_state_block();
    if (s_.perform_wipe &&
        ui_.confirm(s_.window, QString::fromLatin1(kWipeTitle), QString::fromLatin1(kWipeBody),
                    QStringLiteral("Yes"), QStringLiteral("No"), true, /*cancel_default=*/true)) {
        s_.perform_wipe();
        return;
    }
    toast("info", QString::fromLatin1(KEPT_LOCAL_TOAST));
}

// ------------------------------------------------------------------ the session's life

void AccountPage::session_expired() {
    bool already = false;
    if (s_.config) {
        try {
            already = settings::session_expired.get(*s_.config);
        } catch (...) {
            already = false;
        }
        try {
            settings::session_expired.set(*s_.config, true);
        } catch (...) {
        }
    }
    refresh_signed_out_pill();
    // The check cleared the session: the block says so too.
    refresh_account_state_block();
    if (already) return;
    try {
        surfaces::CapsuleOptions o;
        o.accent = QString::fromLatin1(EXPIRED_ACCENT);
        o.action_label = QStringLiteral("Sign in");
        o.on_action = [self = QPointer<AccountPage>(this)] {
            if (self) self->sign_in_from_pill();
        };
        o.duration_ms = EXPIRED_CAPSULE_MS;
        (void)ui_.capsule(QString::fromLatin1(EXPIRED_CAPSULE_TEXT), o);
    } catch (...) {
    }
}

void AccountPage::session_restored() {
    if (s_.config) {
        try {
            settings::session_expired.set(*s_.config, false);
        } catch (...) {
        }
    }
    refresh_signed_out_pill();
}

void AccountPage::refresh_signed_out_pill() {
    if (s_.refresh_rating_capsule) {
        try {
            s_.refresh_rating_capsule();
        } catch (...) {
        }
    }
    if (pill_) {
        try {
            pill_->setVisible(s_.config && settings::session_expired.get(*s_.config));
        } catch (...) {
        }
    }
    if (s_.refresh_tab_sync_lines) {
        try {
            s_.refresh_tab_sync_lines();
        } catch (...) {
        }
    }
}

void AccountPage::sign_in_from_pill() {
    if (s_.show_and_raise) {
        try {
            s_.show_and_raise();
        } catch (...) {
        }
    }
    if (open_auth_dialog(QStringLiteral("signin"))) session_restored();
}

// ------------------------------------------------------------------ Settings

QVBoxLayout* AccountPage::build_account_section_body() {
    auto* body = new QVBoxLayout;
    body->setSpacing(8);
    auto* intro = new QLabel(QStringLiteral(
        "A read-only look at how this install is identified. Signing in has its own place on the Account tab, and "
        "sync has its own section in Settings. While sync is off, your account holds nothing but the account itself "
        "and its email address."));
    intro->setWordWrap(true);
    set_stylesheet(intro, QStringLiteral("color: #9ba3b4; font-size: 12px;"));
    body->addWidget(intro);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("profileCard"));
    set_stylesheet(card, QStringLiteral("QFrame#profileCard { background: #1F242F; border: 1px solid rgba(255, 255, 255, 0.10); "
                                        "border-radius: 10px; }"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("PROFILE"), card);
    set_stylesheet(heading, QStringLiteral("color: #18C8C8; font-size: 10px; font-weight: 700; letter-spacing: 1.5px; "
                                           "background: transparent; border: none;"));
    col->addWidget(heading);

    json profile;
    if (s_.profile) {
        try {
            profile = s_.profile();
        } catch (...) {
            profile = nullptr;
        }
    }
    const auto text_of = [&profile](const char* key) -> QString {
        if (!profile.is_object()) return {};
        auto it = profile.find(key);
        if (it == profile.end() || it->is_null()) return {};
        return it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                               : QString::fromStdString(it->dump());
    };
    const QString id = text_of("id");
    const QString account_id = text_of("account_id");
    bool sync_on = false;
    if (s_.config) {
        try {
            const json v = s_.config->get({"settings", "sync_enabled"});
            sync_on = v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0);
        } catch (...) {
            sync_on = false;
        }
    }
    const struct {
        const char* label;
        QString value;
    } rows[] = {
        {"Local profile ID:", id.isEmpty() ? QStringLiteral("(none)") : id.left(8)},
        {"Account ID:", account_id.isEmpty() ? QStringLiteral(" -  (not linked)") : account_id},
        {"Cloud sync:", sync_on ? QStringLiteral("On") : QStringLiteral("Off")},
    };
    for (const auto& row : rows) {
        auto* line = new QLabel(card);
        line->setObjectName(QStringLiteral("profileRow"));
        line->setTextFormat(Qt::RichText);
        line->setText(QStringLiteral("%1&nbsp;&nbsp;&nbsp;<span style=\"color: #F5F7FA;\">%2</span>")
                          .arg(QString::fromLatin1(row.label).toHtmlEscaped(), row.value.toHtmlEscaped()));
        set_stylesheet(line, QStringLiteral("color: #A7ADB8; font-size: 12px; padding-top: 1px; padding-bottom: 1px; "
                                            "background: transparent; border: none;"));
        col->addWidget(line);
    }
    body->addWidget(card);
    return body;
}

}  // namespace orvane::gui::account
