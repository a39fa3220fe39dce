// The Account tab and the session's life offscreen against the backend
// stand-in: the block for each state, signing in through the dialog,
// signing out, the export file, deleting the account, the start-up's check
// of the saved session and the Settings identity card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/account_settings.h"
#include "core/auth_client.h"
#include "core/config_manager.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "core/credentials.h"
#include "core/credential_service.h"
#include "core/handover.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/account/account_page.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/preferences/account/auth_worker.h"
#include "gui/preferences/account/session_check.h"
#include "gui/toolkit/controls/modals.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::account {
namespace {

using test::FakeBackend;

bool page_wait_until(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

class AccountPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        forget_session_memory();
        config = std::make_unique<ConfigManager>(dir.file("config.json"));
        config->set({"zuveve_backend_url"}, fake.base_url());
        fake.add_account("a@example.org", "a long password");
        home = QString::fromStdString(dir.path()) + QStringLiteral("/home");
        QDir().mkpath(home);
        auth::set_timeout_ms(3000);
    }
    void TearDown() override {
        page.reset();
        EXPECT_TRUE(page_wait_until([] { return AuthWorker::live() == 0; }));
        auth::set_timeout_ms(0);
        for (const char* secret : {"a long password", "sess-"}) EXPECT_EQ(log.line_with(secret), "") << secret;
        forget_session_memory();
    }
    AccountPage& make_page() {
        AccountServices s;
        s.config = config.get();
        s.window = &window;
        s.home = [this] { return home; };
        s.refresh_rating_capsule = [this] { ++rating_refreshes; };
        if (wipe_offered) s.perform_wipe = [this] { ++wipes; };
        s.profile = [this] { return profile; };
        page = std::make_unique<AccountPage>(ui, std::move(s));
        tab.reset(page->make_account_tab());
        page->set_signed_out_pill(&pill);
        pill.hide();
        return *page;
    }
    void sign_in_directly() {
        ASSERT_TRUE(save_session(*config, "a@example.org", fake.session_for("a@example.org")));
    }
    QStringList buttons() const {
        QStringList out;
        for (auto* b : page->account_block()->findChildren<QPushButton*>()) out << b->text();
        return out;
    }
    bool expired_flag() const { return settings::session_expired.get(*config); }

    os::fake::ScopedFakePlatform fp;
    FakeBackend fake;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    QString home;
    QWidget window;
    QPushButton pill{QStringLiteral("Signed out")};
    std::unique_ptr<AccountPage> page;
    std::unique_ptr<QWidget> tab;
    // Each toast as "kind: text", each capsule's text.
    QStringList toasts() const {
        QStringList out;
        for (const auto& [kind, text] : ui.toasts) out << QString::fromStdString(kind + ": " + text);
        return out;
    }
    QStringList capsules() const {
        QStringList out;
        for (const auto& c : ui.capsules) out << c.first;
        return out;
    }
    test::FakeUiPorts ui;
    int rating_refreshes = 0, wipes = 0;
    bool wipe_offered = true;
    json profile;
    test::LogWatch log;
};

TEST_F(AccountPageTest, TheBlockShowsTheSavedSession) {
    AccountPage& p = make_page();
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
    // A token without an e-mail counts as signed out.
    ASSERT_TRUE(save_session(*config, "", "sess-lonely"));
    p.refresh_account_state_block();
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
    sign_in_directly();
    p.refresh_account_state_block();
    EXPECT_EQ(buttons(), (QStringList{"Sign out", "Export my data", "Delete my account"}));
    auto* who = p.account_block()->findChild<QLabel*>(QStringLiteral("accountSignedInAs"));
    ASSERT_TRUE(who);
    EXPECT_EQ(who->text(), QStringLiteral("Signed in as <b>a@example.org</b>"));
    EXPECT_TRUE(p.block_button("Sign out")->property("secondary").toBool());
}

// What the block says of where the sign-in is: waiting for a keyring that
// holds its prompt, kept in memory only without a keyring, and once, at
// the next start, that the sign-in from last time could not be kept.
TEST_F(AccountPageTest, TheBlockSaysWhereTheSignInIs) {
    const auto note = [this]() -> QString {
        auto* l = page->account_block()->findChild<QLabel*>(QStringLiteral("accountKeyringNote"));
        return l ? l->text() : QString();
    };
    reset_credential_warnings();
    fp.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::Absent);
    sign_in_directly();
    AccountPage& p = make_page();
    EXPECT_EQ(buttons(), (QStringList{"Sign out", "Export my data", "Delete my account"}));
    EXPECT_TRUE(note().startsWith(QStringLiteral("It is kept in memory only until Orvane closes."))) << note().toStdString();
    EXPECT_TRUE(note().contains(QStringLiteral("set up a login keyring"))) << note().toStdString();

    // The next start: the token is gone with the run before.
    forget_session_memory();
    reset_credential_warnings();
    page.reset();
    config = std::make_unique<ConfigManager>(dir.file("config.json"));
    make_page();
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
    EXPECT_EQ(note(), QString::fromLatin1(kSignInNotKept));
    page->refresh_account_state_block();
    EXPECT_EQ(note(), QString::fromLatin1(kSignInNotKept)) << "said for the rest of this run";
    reset_credential_warnings();
    page.reset();
    config = std::make_unique<ConfigManager>(dir.file("config.json"));
    make_page();
    EXPECT_EQ(note(), QString()) << "and at no later start";

    // A keyring holding its prompt: the block says it waits, then fills in.
    fp.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::Working);
    fp.fake.credentials.seed("Zuveve Session", "session_token", fake.session_for("a@example.org"));
    settings::account_email.set(*config, "a@example.org");
    reset_credential_warnings();
    {
        CredentialService keyring;
        ASSERT_TRUE(page_wait_until([&] { return !keyring.worker().busy(); }));
        fp.fake.credentials.hold();
        page.reset();
        make_page();
        EXPECT_EQ(note(), QString::fromUtf8(gui::kWaitingForKeyring));
        EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
        fp.fake.credentials.release();
        ASSERT_TRUE(page_wait_until([&] { return buttons().contains(QStringLiteral("Sign out")); }));
        EXPECT_EQ(note(), QString());
        page.reset();
        keyring.stop(std::chrono::milliseconds(5000));
    }
}

TEST_F(AccountPageTest, SigningInThroughTheDialog) {
    AccountPage& p = make_page();
    config->set({"auth_mode"}, "local");
    settings::session_expired.set(*config, true);
    p.refresh_signed_out_pill();
    EXPECT_FALSE(pill.isHidden());
    ui.dialog_with = [](QDialog& dialog) {
        auto* d = qobject_cast<AuthDialog*>(&dialog);
        if (!d) return int(QDialog::Rejected);
        d->signin_email()->setText(QStringLiteral("a@example.org"));
        d->signin_password()->setText(QStringLiteral("a long password"));
        d->sign_in();
        // The sign-in answers from its worker; the dialog closes on it.
        EXPECT_TRUE(page_wait_until([d] { return d->result() == QDialog::Accepted; }));
        return d->result();
    };
    EXPECT_TRUE(p.open_auth_dialog());
    ASSERT_EQ(ui.dialogs.size(), 1u) << "the dialog runs through the ports";
    const auto session = load_session(*config);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->first, "a@example.org");
    EXPECT_TRUE(fake.session_valid(session->second));
    EXPECT_FALSE(expired_flag());
    EXPECT_TRUE(pill.isHidden());
    EXPECT_EQ(settings::auth_mode.get(*config), "hosted");
    EXPECT_EQ(toasts().back(), QStringLiteral("success: Signed in as a@example.org"));
    EXPECT_EQ(buttons(), (QStringList{"Sign out", "Export my data", "Delete my account"}));
    EXPECT_GT(rating_refreshes, 0);

    // A sign-in this computer cannot keep says so instead of the success.
    p.on_auth_succeeded(QStringLiteral("b@example.org"), QStringLiteral("  "));
    EXPECT_EQ(toasts().back(), QString::fromLatin1("warning: ") + SAVE_FAILED_TOAST);
}

TEST_F(AccountPageTest, SigningOutWithTheServiceGone) {
    sign_in_directly();
    AccountPage& p = make_page();
    settings::session_expired.set(*config, true);
    p.refresh_signed_out_pill();
    config->set({"zuveve_backend_url"}, "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port()));
    p.block_button("Sign out")->click();
    EXPECT_FALSE(load_session(*config).has_value());
    EXPECT_FALSE(expired_flag());
    EXPECT_TRUE(pill.isHidden());
    EXPECT_EQ(toasts().back(), QStringLiteral("info: Signed out"));
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
    EXPECT_EQ(settings::auth_mode.get(*config), "hosted");  // left as it was

    // With the service there, the session ends there too.
    sign_in_directly();
    const std::string token = load_session(*config)->second;
    config->set({"zuveve_backend_url"}, fake.base_url());
    p.refresh_account_state_block();
    p.account_signout();
    EXPECT_FALSE(fake.session_valid(token));
}

TEST_F(AccountPageTest, TheExportFileNeverReplacesAnEarlierOne) {
    sign_in_directly();
    fake.queue("GET /v1/auth/export",
               FakeBackend::json_reply(200, json{{"ok", true}, {"account", json{{"name", "Zo\u00eb"}}}}));
    AccountPage& p = make_page();
    // No Downloads folder: the home folder.
    p.account_export_data();
    const QString first = home + QStringLiteral("/Orvane-account-data.json");
    ASSERT_TRUE(QFileInfo::exists(first)) << toasts().join(" | ").toStdString();
    EXPECT_EQ(toasts().back(), QStringLiteral("success: Saved your account data to ") + QDir::toNativeSeparators(first));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("\n  \"account\": {\n    \"name\": \"Zo\\u00eb\"")) << text.toStdString();
    EXPECT_EQ(QFileInfo(first).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // With Downloads: there, and a second export takes the next free name.
    QDir().mkpath(home + QStringLiteral("/Downloads"));
    p.account_export_data();
    p.account_export_data();
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Downloads/Orvane-account-data.json")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Downloads/Orvane-account-data (2).json")));
    EXPECT_TRUE(QFileInfo::exists(first));

    // A failure says why and writes nothing.
    fake.queue("GET /v1/auth/export", FakeBackend::json_reply(500, FakeBackend::error_body("oops", "The vault is shut.")));
    p.account_export_data();
    EXPECT_EQ(toasts().back(), QStringLiteral("warning: Couldn't fetch your data: The vault is shut."));
    fake.queue("GET /v1/auth/export", FakeBackend::json_reply(200, json::object()));
    p.account_export_data();
    EXPECT_EQ(toasts().back(), QStringLiteral("warning: Couldn't fetch your data: please try again."));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Downloads/Orvane-account-data (3).json")));
}

TEST_F(AccountPageTest, DeletingTheAccount) {
    sign_in_directly();
    AccountPage& p = make_page();
    const std::string delete_box =
        "confirm: Delete your Orvane account? | This permanently deletes your account from Orvane's servers.";
    const std::string wipe_box = "confirm: Account deleted - erase this computer too? | Your Orvane account has been "
                                 "deleted.";
    // The last question begins so and offers these buttons.
    const auto asked = [&](const std::string& start, const std::string& buttons) {
        if (ui.boxes.empty()) return false;
        const std::string& last = ui.boxes.back();
        return last.rfind(start, 0) == 0 && last.size() >= buttons.size() &&
               last.compare(last.size() - buttons.size(), buttons.size(), buttons) == 0;
    };
    ui.confirms = {true};
    // Refused by the service: its message, and the e-mail stays.
    fake.queue("POST /v1/auth/account/delete",
               FakeBackend::json_reply(409, FakeBackend::error_body("busy", "Try again in a minute.")));
    p.block_button("Delete my account")->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(asked(delete_box, "[Yes/Cancel]")) << ui.boxes.back();
    EXPECT_EQ(toasts().back(), QStringLiteral("warning: Couldn't delete your account: Try again in a minute."));
    EXPECT_EQ(buttons(), (QStringList{"Sign out", "Export my data", "Delete my account"}));
    EXPECT_TRUE(load_session(*config).has_value());

    // A No to the first question sends nothing.
    const int before = fake.count("POST /v1/auth/account/delete");
    p.account_delete();
    EXPECT_EQ(fake.count("POST /v1/auth/account/delete"), before);
    EXPECT_TRUE(load_session(*config).has_value());

    // Taken: the wipe is offered, and No keeps everything here.
    ui.confirms = {true, false};
    p.account_delete();
    EXPECT_FALSE(fake.has_account("a@example.org"));
    EXPECT_FALSE(load_session(*config).has_value());
    EXPECT_TRUE(asked(wipe_box, "[Yes/No]")) << ui.boxes.back();
    EXPECT_EQ(toasts().back(), QString::fromLatin1("info: ") + KEPT_LOCAL_TOAST);
    EXPECT_EQ(wipes, 0);
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));

    // Yes runs the wipe.
    fake.add_account("a@example.org", "a long password");
    sign_in_directly();
    ui.confirms = {true, true};
    p.account_delete();
    EXPECT_EQ(wipes, 1);
    // Without a session: nothing sent.
    const int sent = fake.count("POST /v1/auth/account/delete");
    ui.confirms = {true};
    p.account_delete();
    EXPECT_EQ(toasts().back(), QStringLiteral("warning: You're not signed in."));
    EXPECT_EQ(fake.count("POST /v1/auth/account/delete"), sent);
}

TEST_F(AccountPageTest, TheStartupCheckEndsOnlyASessionTheServiceDisowns) {
    AccountPage& p = make_page();
    const auto check = [&] {
        SessionCheckServices s;
        s.config = config.get();
        s.run_on_gui = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        s.session_expired = [&] { p.session_expired(); };
        s.session_valid = [&] { p.refresh_account_state_block(); };
        start_session_check(std::move(s));
    };
    // Failures that are not the service's verdict keep everything.
    struct Case {
        const char* name;
        std::optional<FakeBackend::Reply> reply;
        bool gone;
    };
    const Case keep[] = {
        {"a 401 without the code", FakeBackend::json_reply(401, FakeBackend::error_body("expired_maybe", "hm")), false},
        {"a 500", FakeBackend::json_reply(500, json::object()), false},
        {"no network", std::nullopt, true},
    };
    sign_in_directly();
    for (const auto& c : keep) {
        if (c.reply) fake.queue("GET /v1/auth/me", *c.reply);
        config->set({"zuveve_backend_url"},
                    c.gone ? "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port()) : fake.base_url());
        const std::size_t lines = log.lines().size();
        check();
        ASSERT_TRUE(page_wait_until([&] {
            for (std::size_t i = lines; i < log.lines().size(); ++i)
                if (log.lines()[i].find("keeping saved session for retry") != std::string::npos) return true;
            return false;
        })) << c.name;
        EXPECT_TRUE(load_session(*config).has_value()) << c.name;
        EXPECT_FALSE(expired_flag()) << c.name;
    }
    config->set({"zuveve_backend_url"}, fake.base_url());

    // Success: hosted, and the block is rebuilt.
    config->set({"auth_mode"}, "local");
    p.refresh_account_state_block();
    check();
    ASSERT_TRUE(page_wait_until([&] { return settings::auth_mode.get(*config) == "hosted"; }));
    ASSERT_TRUE(page_wait_until([&] { return buttons().contains(QStringLiteral("Sign out")); }));

    // The service disowns it: cleared at once, the flag a moment later.
    fake.queue("GET /v1/auth/me", FakeBackend::json_reply(401, FakeBackend::error_body("not_signed_in", "no")));
    check();
    ASSERT_TRUE(page_wait_until([&] { return !load_session(*config).has_value(); }));
    EXPECT_FALSE(expired_flag());
    EXPECT_TRUE(capsules().isEmpty());
    ASSERT_TRUE(page_wait_until([&] { return expired_flag(); }));
    EXPECT_FALSE(pill.isHidden());
    ASSERT_EQ(capsules().size(), 1);
    EXPECT_TRUE(capsules()[0].startsWith(QStringLiteral("You've been signed out\n")));
    EXPECT_EQ(buttons(), (QStringList{"Sign in", "Create account"}));
    // Told again while the flag holds: the pill stays, no second capsule.
    p.session_expired();
    EXPECT_EQ(capsules().size(), 1);

    // The next start has no session to check and still shows the pill.
    const int asked = fake.count("GET /v1/auth/me");
    page.reset();
    AccountPage& again = make_page();
    check();
    again.refresh_signed_out_pill();
    EXPECT_FALSE(pill.isHidden());
    QTest::qWait(300);
    EXPECT_EQ(fake.count("GET /v1/auth/me"), asked);
    EXPECT_EQ(check_saved_session(*config), SessionVerdict::NoSession);
}

TEST_F(AccountPageTest, TheIdentityCard) {
    const auto rows = [&] {
        std::unique_ptr<QVBoxLayout> body(page->build_account_section_body());
        QWidget holder;
        holder.setLayout(body.release());
        QStringList out;
        for (auto* l : holder.findChildren<QLabel*>(QStringLiteral("profileRow"))) out << l->text();
        EXPECT_TRUE(holder.findChild<QWidget*>(QStringLiteral("profileCard")));
        return out;
    };
    make_page();
    QStringList r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("Local profile ID:&nbsp;&nbsp;&nbsp;"))) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(QStringLiteral(">(none)<")));
    EXPECT_TRUE(r[1].contains(QStringLiteral("> -  (not linked)<")));
    EXPECT_TRUE(r[2].contains(QStringLiteral(">Off<")));
    profile = json{{"id", "0123456789abcdef"}, {"account_id", "acct-9"}};
    config->set({"settings", "sync_enabled"}, true);
    r = rows();
    EXPECT_TRUE(r[0].contains(QStringLiteral(">01234567<")));
    EXPECT_TRUE(r[1].contains(QStringLiteral(">acct-9<")));
    EXPECT_TRUE(r[2].contains(QStringLiteral(">On<")));
}

TEST_F(AccountPageTest, APageWithoutTheHomeFolderIsRefused) {
    AccountServices s;
    s.config = config.get();
    s.window = &window;
    EXPECT_THROW(AccountPage(ui, std::move(s)), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::gui::account
