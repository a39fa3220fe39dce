// The sign-in dialog offscreen against the backend stand-in: what it refuses
// before sending, how it looks while busy, each answer's outcome, and its
// requests in flight when it closes or goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "gui/toolkit/surfaces/error_messages.h"
#include "core/auth_client.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "gui/preferences/account/auth_dialog.h"
#include "gui/preferences/account/auth_worker.h"

namespace orvane::gui::account {
namespace {

using test::FakeBackend;

bool wait_until(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        orvane::test::run_events_once();
    }
    return true;
}

const char* const RED = AuthDialog::ERROR_COLOUR;
const char* const GREEN = AuthDialog::SUCCESS_COLOUR;

class AuthDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // No worker outlives its test, and nothing secret reached the log.
        EXPECT_TRUE(wait_until([] { return AuthWorker::live() == 0; }));
        for (const char* secret : {"pw-secret-123", "gwen@example.test", "sess-"})
            EXPECT_EQ(log.line_with(secret), "") << secret;
    }
    FakeBackend fake;
    test::LogWatch log;
};

TEST_F(AuthDialogTest, InputFaultsAreCaughtBeforeAnyRequest) {
    struct Case {
        const char* name;
        const char* signin_email;
        const char* signin_password;
        const char* signup_email;
        const char* signup_password;
        const char* signup_confirm;
        void (AuthDialog::*action)();
        const char* want;
    };
    const Case cases[] = {
        {"sign in, both empty", "", "", "", "", "", &AuthDialog::sign_in, "Enter both your email and password."},
        {"sign in, no password", "gwen@example.test", "", "", "", "", &AuthDialog::sign_in,
         "Enter both your email and password."},
        {"sign in, blank e-mail", "   ", "pw-secret-123", "", "", "", &AuthDialog::sign_in,
         "Enter both your email and password."},
        {"sign up, both empty", "", "", "", "", "", &AuthDialog::sign_up, "Enter both your email and a password."},
        {"sign up, 7 characters", "", "", "gwen@example.test", "1234567", "1234567", &AuthDialog::sign_up,
         "Password must be at least 8 characters."},
        {"sign up, 8 characters that differ", "", "", "gwen@example.test", "12345678", "12345679",
         &AuthDialog::sign_up, "Passwords don't match."},
        {"link, no e-mail on either tab", "", "", "  ", "", "", &AuthDialog::send_magic_link,
         "Enter your email above first."},
        {"reset, only the Sign up e-mail", "", "", "gwen@example.test", "", "", &AuthDialog::send_password_reset,
         "Enter your email above first, then click 'Forgot password?' again."},
    };
    for (const auto& c : cases) {
        AuthDialog d(fake.base_url());
        d.signin_email()->setText(QString::fromUtf8(c.signin_email));
        d.signin_password()->setText(QString::fromUtf8(c.signin_password));
        d.signup_email()->setText(QString::fromUtf8(c.signup_email));
        d.signup_password()->setText(QString::fromUtf8(c.signup_password));
        d.signup_confirm()->setText(QString::fromUtf8(c.signup_confirm));
        (d.*c.action)();
        EXPECT_EQ(d.status_text().toStdString(), c.want) << c.name;
        EXPECT_EQ(d.status_colour().toStdString(), RED) << c.name;
        EXPECT_EQ(d.in_flight(), 0) << c.name;
        EXPECT_TRUE(d.signin_button()->isEnabled()) << c.name;
    }
    EXPECT_EQ(fake.total(), 0u);
}

TEST_F(AuthDialogTest, SigningInThenClosingAMomentLater) {
    fake.add_account("gwen@example.test", "pw-secret-123");
    // The answer is held so the busy state can be looked at; it then comes
    // with a real session of the account.
    FakeBackend::Reply held = FakeBackend::json_reply(
        200, {{"ok", true}, {"session_token", fake.session_for("gwen@example.test")}, {"user", {{"email", "gwen@example.test"}}}});
    held.hold = true;
    fake.queue("POST /v1/auth/signin", held);
    AuthDialog d(fake.base_url(), QStringLiteral("gwen@example.test"), QStringLiteral("signin"), nullptr,
                 "Linux 6.1");
    QSignalSpy succeeded(&d, &AuthDialog::auth_succeeded);
    // The close is timed from the success itself, not from when the wait
    // below notices it: a loaded machine can take a long while to get there.
    QElapsedTimer since_success;
    QObject::connect(&d, &AuthDialog::auth_succeeded, &d, [&] { since_success.start(); });
    d.show();

    d.signin_password()->setText(QStringLiteral("pw-secret-123"));
    d.sign_in();
    ASSERT_TRUE(fake.wait_held("POST /v1/auth/signin"));
    QApplication::processEvents();
    EXPECT_EQ(d.status_text(), QStringLiteral("Signing in…"));
    EXPECT_EQ(d.status_colour(), QString::fromUtf8(AuthDialog::BUSY_COLOUR));
    EXPECT_FALSE(d.signin_button()->isEnabled());
    EXPECT_FALSE(d.signup_button()->isEnabled());
    EXPECT_TRUE(d.forgot_link()->isEnabled());
    EXPECT_TRUE(d.magic_link()->isEnabled());
    const auto sent = fake.requests("POST /v1/auth/signin").back();
    EXPECT_EQ(sent.header("x-orvane-os"), "Linux 6.1");
    EXPECT_EQ(sent.json_body()["password"], "pw-secret-123");

    fake.release();
    ASSERT_TRUE(wait_until([&] { return succeeded.count() == 1; }));
    EXPECT_EQ(succeeded[0][0].toString(), QStringLiteral("gwen@example.test"));
    EXPECT_FALSE(succeeded[0][1].toString().isEmpty());
    EXPECT_EQ(d.status_text(), QStringLiteral("Signed in as gwen@example.test"));
    EXPECT_EQ(d.status_colour().toStdString(), GREEN);
    EXPECT_TRUE(d.isVisible());
    ASSERT_TRUE(wait_until([&] { return !d.isVisible(); }, 5000));
    EXPECT_GE(since_success.elapsed(), AuthDialog::SIGNIN_ACCEPT_MS - 100);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.signin_button()->isEnabled());
}

TEST_F(AuthDialogTest, EachAnswerAndItsOutcome) {
    fake.add_account("gwen@example.test", "pw-secret-123");
    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeBackend::closed_port());
    struct Case {
        const char* name;
        std::function<void()> script;
        std::string base;
        std::function<void(AuthDialog&)> act;
        std::string want;     // exact, or the prefix when `prefix`
        bool prefix;
        const char* colour;
        int emits;
        int tab;              // the tab showing afterwards
        bool stays_open;
    };
    const auto fill_signup = [](const char* email) {
        return [email](AuthDialog& d) {
            d.tabs()->setCurrentIndex(1);
            d.signup_email()->setText(QString::fromUtf8(email));
            d.signup_password()->setText(QStringLiteral("pw-secret-123"));
            d.signup_confirm()->setText(QStringLiteral("pw-secret-123"));
            d.sign_up();
        };
    };
    const auto fill_signin = [](const char* password) {
        return [password](AuthDialog& d) {
            d.signin_email()->setText(QStringLiteral("  gwen@example.test "));
            d.signin_password()->setText(QString::fromUtf8(password));
            d.sign_in();
        };
    };
    const Case cases[] = {
        {"a wrong password", [] {}, fake.base_url(), fill_signin("not it at all"), "Wrong email or password.", false,
         RED, 0, 0, true},
        {"a success without a session",
         [&] {
             fake.queue("POST /v1/auth/signin",
                        FakeBackend::json_reply(200, {{"ok", true}, {"user", {{"email", "gwen@example.test"}}}}));
         },
         fake.base_url(), fill_signin("pw-secret-123"), "Sign-in failed. Double-check your email and password.", false,
         RED, 0, 0, true},
        {"a sign-up that must be verified first", [&] { fake.set_new_accounts_require_verification(true); },
         fake.base_url(), fill_signup("hal@example.test"),
         "Account created - check your email to verify and then sign in.", false, GREEN, 0, 0, true},
        {"a sign-up that signs in", [&] { fake.set_new_accounts_require_verification(false); }, fake.base_url(),
         fill_signup("ida@example.test"), "Account created for ida@example.test - check your email to verify.", false,
         GREEN, 1, 1, false},
        {"a sign-up refused", [] {}, fake.base_url(), fill_signup("ida@example.test"),
         "An account with that email already exists.", false, RED, 0, 1, true},
        {"a sign-up refused without a sentence",
         [&] { fake.queue("POST /v1/auth/signup", FakeBackend::json_reply(500, {{"error", {{"code", "boom"}}}})); },
         fake.base_url(), fill_signup("jo@example.test"), "Something didn't work as expected.", true, RED, 0, 1, true},
        // A failure below the server reads as a sentence, never "Could not
        // resolve host" or a refused port.
        {"a closed port", [] {}, closed, fill_signin("pw-secret-123"),
         "Can't reach the internet.  Check your connection and try the sign-in again.", false, RED, 0, 0, true},
        {"the link takes the Sign up e-mail", [] {}, fake.base_url(),
         [](AuthDialog& d) {
             d.signup_email()->setText(QStringLiteral(" gwen@example.test "));
             d.send_magic_link();
         },
         "Check your email for the sign-in link.  It expires in 15 minutes.", false, GREEN, 0, 0, true},
        {"a reset", [] {}, fake.base_url(),
         [](AuthDialog& d) {
             d.signin_email()->setText(QStringLiteral("gwen@example.test"));
             d.send_password_reset();
         },
         "If an account with that email exists, we sent a reset link.  Check your inbox.", false, GREEN, 0, 0, true},
        {"a link refused", [&] { fake.queue("POST /v1/auth/magic-request", FakeBackend::raw_reply(503, "")); },
         fake.base_url(),
         [](AuthDialog& d) {
             d.signin_email()->setText(QStringLiteral("gwen@example.test"));
             d.send_magic_link();
         },
         // Signing in pauses no nudge: the box does not say one is.
         gui::kServersOutage, false, RED, 0, 0, true},
    };
    for (const auto& c : cases) {
        c.script();
        AuthDialog d(c.base);
        QSignalSpy succeeded(&d, &AuthDialog::auth_succeeded);
        d.show();
        c.act(d);
        ASSERT_TRUE(wait_until([&] { return d.in_flight() == 0; })) << c.name;
        if (c.prefix) {
            EXPECT_TRUE(d.status_text().startsWith(QString::fromStdString(c.want))) << c.name;
            EXPECT_GT(d.status_text().size(), static_cast<qsizetype>(c.want.size())) << c.name;
        } else {
            EXPECT_EQ(d.status_text().toStdString(), c.want) << c.name;
        }
        EXPECT_EQ(d.status_colour().toStdString(), c.colour) << c.name;
        EXPECT_EQ(succeeded.count(), c.emits) << c.name;
        EXPECT_EQ(d.tabs()->currentIndex(), c.tab) << c.name;
        if (c.stays_open) {
            wait_until([] { return false; }, AuthDialog::SIGNUP_ACCEPT_MS + 200);
            EXPECT_TRUE(d.isVisible()) << c.name;
        } else {
            EXPECT_TRUE(wait_until([&] { return !d.isVisible(); }, 5000)) << c.name;
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.name;
        }
    }
    EXPECT_TRUE(fake.has_account("ida@example.test"));
    // The link went with the Sign up tab's e-mail, trimmed, and without the OS value.
    const auto links = fake.requests("POST /v1/auth/magic-request");
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links[0].json_body(), (json{{"email", "gwen@example.test"}}));
    EXPECT_FALSE(links[0].has_header("x-orvane-os"));
}

TEST_F(AuthDialogTest, OpeningOnEachTabFocusesTheRightField) {
    struct Case {
        const char* tab;
        const char* email;
        int want_tab;
        QLineEdit* (AuthDialog::*want_focus)() const;
    };
    const Case cases[] = {
        {"signup", "", 1, &AuthDialog::signup_email},
        {"signup", "kai@example.test", 1, &AuthDialog::signup_password},
        {"signin", "", 0, &AuthDialog::signin_email},
        {"signin", "kai@example.test", 0, &AuthDialog::signin_password},
        {"elsewhere", "", 0, &AuthDialog::signin_email},
    };
    for (const auto& c : cases) {
        QWidget parent;
        parent.setGeometry(100, 100, 1000, 800);
        parent.show();
        AuthDialog d(fake.base_url(), QString::fromUtf8(c.email), QString::fromUtf8(c.tab), &parent);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.tabs()->currentIndex(), c.want_tab) << c.tab << " " << c.email;
        EXPECT_EQ(d.focusWidget(), (d.*c.want_focus)()) << c.tab << " " << c.email;
        EXPECT_EQ(d.signup_email()->text(), QString::fromUtf8(c.email));
        EXPECT_GE(d.width(), 440);
        EXPECT_LE((d.frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2)
            << "centred over the window";
        d.reject();
    }
}

TEST_F(AuthDialogTest, ReturnSendsOnceFromTheRightTab) {
    fake.add_account("gwen@example.test", "pw-secret-123");
    AuthDialog d(fake.base_url(), QStringLiteral("gwen@example.test"));
    d.show();
    QApplication::setActiveWindow(&d);
    d.signin_password()->setText(QStringLiteral("wrong one"));
    d.signin_password()->setFocus();
    QTest::keyClick(d.signin_password(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return d.in_flight() == 0 && fake.count("POST /v1/auth/signin") > 0; }));
    EXPECT_EQ(fake.count("POST /v1/auth/signin"), 1);

    d.tabs()->setCurrentIndex(1);
    d.signup_email()->setText(QStringLiteral("lu@example.test"));
    d.signup_password()->setText(QStringLiteral("pw-secret-123"));
    d.signup_confirm()->setText(QStringLiteral("pw-secret-123"));
    d.signup_email()->setFocus();
    QTest::keyClick(d.signup_email(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(d.in_flight(), 0) << "Return in the e-mail field of Sign up sends nothing";
    d.signup_confirm()->setFocus();
    QTest::keyClick(d.signup_confirm(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return fake.count("POST /v1/auth/signup") == 1 && d.in_flight() == 0; }));
    EXPECT_EQ(fake.count("POST /v1/auth/signin"), 2) << "the sign-up's own sign-in only";
    d.reject();
}

TEST_F(AuthDialogTest, CancelClosesAtOnceAndALateSignInStillReports) {
    fake.add_account("gwen@example.test", "pw-secret-123");
    FakeBackend::Reply held = FakeBackend::json_reply(200, {});
    held.hold = true;
    held.body = json{{"ok", true}, {"session_token", fake.session_for("gwen@example.test")},
                     {"user", {{"email", "gwen@example.test"}}}};
    fake.queue("POST /v1/auth/signin", held);
    AuthDialog d(fake.base_url(), QStringLiteral("gwen@example.test"));
    QSignalSpy succeeded(&d, &AuthDialog::auth_succeeded);
    d.show();
    d.signin_password()->setText(QStringLiteral("pw-secret-123"));
    d.sign_in();
    ASSERT_TRUE(fake.wait_held("POST /v1/auth/signin"));
    d.cancel_button()->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    fake.release();
    ASSERT_TRUE(wait_until([&] { return succeeded.count() == 1; }));
    EXPECT_EQ(succeeded[0][0].toString(), QStringLiteral("gwen@example.test"));
    wait_until([] { return false; }, AuthDialog::SIGNIN_ACCEPT_MS + 200);
    EXPECT_EQ(d.result(), QDialog::Rejected) << "a closed dialog is not accepted later";
}

// Run under AddressSanitizer too: a dialog destroyed while its request is in
// flight leaves a worker that finishes on its own and touches nothing gone.
TEST_F(AuthDialogTest, ADialogDestroyedMidRequest) {
    FakeBackend::Reply held = FakeBackend::json_reply(200, {{"ok", true}});
    held.hold = true;
    fake.queue("POST /v1/auth/reset/request", held);
    fake.queue("POST /v1/auth/signin", held);
    auto d = std::make_unique<AuthDialog>(fake.base_url(), QStringLiteral("gwen@example.test"));
    d->show();
    d->signin_password()->setText(QStringLiteral("pw-secret-123"));
    d->send_password_reset();
    d->sign_in();
    ASSERT_TRUE(wait_until([&] {
        return fake.count("POST /v1/auth/reset/request") == 1 && fake.count("POST /v1/auth/signin") == 1;
    }));
    EXPECT_EQ(AuthWorker::live(), 2);
    d->reject();
    d.reset();
    fake.release();
    EXPECT_TRUE(wait_until([] { return AuthWorker::live() == 0; }));

    // Asked to let itself go, a closed dialog does so once its answer is in.
    fake.queue("POST /v1/auth/signin", held);
    QPointer<AuthDialog> self_managed = new AuthDialog(fake.base_url(), QStringLiteral("gwen@example.test"));
    self_managed->set_delete_when_settled(true);
    self_managed->show();
    self_managed->signin_password()->setText(QStringLiteral("pw-secret-123"));
    self_managed->sign_in();
    ASSERT_TRUE(fake.wait_held("POST /v1/auth/signin"));
    self_managed->reject();
    QApplication::processEvents();
    EXPECT_FALSE(self_managed.isNull()) << "kept while its request is in flight";
    fake.release();
    EXPECT_TRUE(wait_until([&] { return self_managed.isNull(); }));
}

}  // namespace
}  // namespace orvane::gui::account
