#include "gui/preferences/account/auth_dialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "core/auth_client.h"
#include "core/log.h"
#include "gui/preferences/account/auth_worker.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::account {

namespace {

const char* const TITLE = "Welcome to Orvane";
const char* const SUBTITLE = "Sign in if you already have an account.  New here?  Create one.";
const char* const EMAIL_PLACEHOLDER = "you@example.com";
const char* const SIGNUP_HINT =
    "After signup we'll email you a verification link.  You can use the app immediately while you wait.";

const char* const STYLE = R"(
#authCard {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3243, stop:0.08 #232838, stop:0.5 #181c25, stop:1 #10131a);
    border: 1px solid rgba(120, 220, 220, 36);
    border-top: 1px solid rgba(255, 255, 255, 80);
    border-radius: 18px;
}
#authTitle { color: #F5F7FA; font-size: 18px; font-weight: 700; background: transparent; }
#authBody { color: #c7cdd9; font-size: 12px; background: transparent; }
#authStatus { font-size: 12px; background: transparent; }
#authHint { color: #9ba3b4; font-size: 11px; background: transparent; }
QLabel[fieldLabel="true"] { color: #9ba3b4; font-size: 11px; font-weight: 600; background: transparent; }
QLineEdit#authInput {
    background: #161B23; border: 1px solid #2a3045; border-radius: 10px; color: #F5F7FA;
    padding: 9px 12px; font-size: 13px; selection-background-color: #18C8C8;
}
QLineEdit#authInput:focus { border: 1px solid #18C8C8; }
QTabWidget#authTabs::pane { border: none; background: transparent; }
QTabWidget#authTabs > QWidget { background: transparent; }
QTabWidget#authTabs QTabBar::tab {
    background: transparent; color: #9ba3b4; padding: 8px 16px 10px 16px; font-size: 13px; font-weight: 600;
    border: none; border-bottom: 2px solid transparent;
}
QTabWidget#authTabs QTabBar::tab:hover { color: #c7cdd9; }
QTabWidget#authTabs QTabBar::tab:selected { color: #F5F7FA; border-bottom: 2px solid #18C8C8; }
QPushButton#authPrimary {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2ed8d8, stop:1 #18C8C8);
    color: white; border: none; border-radius: 10px; padding: 10px 22px; font-weight: 700; font-size: 13px;
    min-width: 76px; min-height: 20px; /* with the padding: at least 120 by 40 px */
}
QPushButton#authPrimary:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3de5e5, stop:1 #20d0d0); }
QPushButton#authPrimary:disabled { background: #2a3045; color: #9ba3b4; }
QPushButton#authSecondary {
    background: transparent; color: #c7cdd9; border: 1px solid #2a3045; border-radius: 10px;
    padding: 8px 18px; font-size: 12px; min-width: 44px; /* with the padding: at least 80 px */
}
QPushButton#authSecondary:hover { background: #1f2430; }
QPushButton#authLink { background: transparent; border: none; color: #6cebeb; font-size: 11px; text-align: left; padding: 0; }
QPushButton#authLink:hover { color: #aef5f5; }
)";

// Stylesheets have no letter spacing; the font carries it.
void space_letters(QWidget* w, double px) {
    QFont f = w->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, px);
    w->setFont(f);
}

QLabel* field_label(const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setProperty("fieldLabel", true);
    space_letters(l, 0.4);
    return l;
}

QLineEdit* input(const char* placeholder, bool hidden, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("authInput"));
    e->setPlaceholderText(QString::fromUtf8(placeholder));
    if (hidden) e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

int characters(const QString& s) { return static_cast<int>(s.toUcs4().size()); }

// The answer's account e-mail and session token when it holds a session.
bool session_of(const auth::AuthResult& r, QString* email, QString* token) {
    if (!r.ok || !r.data.is_object()) return false;
    const json& d = r.data;
    const auto user = d.find("user");
    const auto tok = d.find("session_token");
    if (user == d.end() || !user->is_object() || tok == d.end() || !tok->is_string()) return false;
    const auto mail = user->find("email");
    if (mail == user->end() || !mail->is_string()) return false;
    *email = QString::fromStdString(mail->get<std::string>());
    *token = QString::fromStdString(tok->get<std::string>());
    return !email->isEmpty() && !token->isEmpty();
}

// The server's own sentence, or the fallback; a failure below the server
// (no network, no answer, an unexpected reply) in plain words.
QString message_or(const auth::AuthResult& r, const char* fallback) {
    if (r.error_message.empty()) return QString::fromUtf8(fallback);
    const bool ours = r.error_code == "network" || r.error_code == "unexpected" || r.error_code.rfind("http_", 0) == 0 ||
                      r.http_status >= 500;
    if (ours) return friendly_error(QString::fromStdString(r.error_message), QStringLiteral("sign-in"));
    return QString::fromStdString(r.error_message);
}

}  // namespace

AuthDialog::AuthDialog(std::string base_url, const QString& email, const QString& first_tab, QWidget* parent,
                       std::string os_value)
    : QDialog(parent), base_url_(std::move(base_url)), os_value_(std::move(os_value)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(QString::fromUtf8(TITLE));
    build();
    signin_email_->setText(email);
    signup_email_->setText(email);
    tabs_->setCurrentIndex(first_tab == QLatin1String("signup") ? 1 : 0);
    resize(440, 540);
}

AuthDialog::~AuthDialog() = default;

void AuthDialog::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("authCard"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(48);
    shadow->setOffset(0, 16);
    shadow->setColor(QColor(0, 0, 0, 180));
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(28, 24, 28, 22);
    col->setSpacing(14);

    auto* title = new QLabel(QString::fromUtf8(TITLE), card);
    title->setObjectName(QStringLiteral("authTitle"));
    space_letters(title, -0.2);
    col->addWidget(title);
    auto* body = new QLabel(QStringLiteral("<div style=\"line-height:150%\">%1</div>")
                                .arg(QString::fromUtf8(SUBTITLE).toHtmlEscaped().replace(QLatin1String("  "),
                                                                                          QLatin1String("&nbsp; "))),
                            card);
    body->setObjectName(QStringLiteral("authBody"));
    body->setWordWrap(true);
    body->setTextFormat(Qt::RichText);
    col->addWidget(body);

    tabs_ = new QTabWidget(card);
    tabs_->setObjectName(QStringLiteral("authTabs"));
    tabs_->setDocumentMode(true);

    // Sign in.
    auto* signin = new QWidget(tabs_);
    auto* si = new QVBoxLayout(signin);
    si->setContentsMargins(0, 14, 0, 0);
    si->setSpacing(10);
    si->addWidget(field_label("EMAIL", signin));
    signin_email_ = input(EMAIL_PLACEHOLDER, false, signin);
    si->addWidget(signin_email_);
    si->addWidget(field_label("PASSWORD", signin));
    signin_password_ = input("Your password", true, signin);
    si->addWidget(signin_password_);
    forgot_link_ = button("Forgot password?", "authLink", signin);
    si->addWidget(forgot_link_, 0, Qt::AlignLeft);
    si->addSpacing(6);
    auto* si_row = new QHBoxLayout;
    si_row->addStretch(1);
    signin_button_ = button("Sign in", "authPrimary", signin);
    signin_button_->setDefault(true);
    si_row->addWidget(signin_button_);
    si->addLayout(si_row);
    magic_link_ = button("Send me a sign-in link instead", "authLink", signin);
    si->addWidget(magic_link_, 0, Qt::AlignHCenter);
    si->addStretch(1);
    tabs_->addTab(signin, QStringLiteral("Sign in"));

    // Sign up.
    auto* signup = new QWidget(tabs_);
    auto* su = new QVBoxLayout(signup);
    su->setContentsMargins(0, 14, 0, 0);
    su->setSpacing(10);
    su->addWidget(field_label("EMAIL", signup));
    signup_email_ = input(EMAIL_PLACEHOLDER, false, signup);
    su->addWidget(signup_email_);
    su->addWidget(field_label("PASSWORD (min 8 chars)", signup));
    signup_password_ = input("Pick a strong password", true, signup);
    su->addWidget(signup_password_);
    su->addWidget(field_label("CONFIRM PASSWORD", signup));
    signup_confirm_ = input("Type your password again", true, signup);
    su->addWidget(signup_confirm_);
    su->addSpacing(6);
    auto* hint = new QLabel(QString::fromUtf8(SIGNUP_HINT), signup);
    hint->setObjectName(QStringLiteral("authHint"));
    hint->setWordWrap(true);
    su->addWidget(hint);
    auto* su_row = new QHBoxLayout;
    su_row->addStretch(1);
    signup_button_ = button("Create account", "authPrimary", signup);
    su_row->addWidget(signup_button_);
    su->addLayout(su_row);
    su->addStretch(1);
    tabs_->addTab(signup, QStringLiteral("Sign up"));
    col->addWidget(tabs_, 1);

    status_ = new QLabel(card);
    status_->setTextFormat(Qt::PlainText);
    status_->setObjectName(QStringLiteral("authStatus"));
    status_->setWordWrap(true);
    status_->setMinimumHeight(34);
    col->addWidget(status_);
    show_status({}, IDLE_COLOUR);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cancel_button_ = button("Cancel", "authSecondary", card);
    bottom->addWidget(cancel_button_);
    col->addLayout(bottom);

    theme::palettes::set_stylesheet(this, QString::fromUtf8(STYLE));

    // Return is handled once, in keyPressEvent: a line edit's returnPressed
    // and the dialog's default button would otherwise both act on it.
    connect(signin_button_, &QPushButton::clicked, this, [this] { sign_in(); });
    connect(signup_button_, &QPushButton::clicked, this, [this] { sign_up(); });
    connect(forgot_link_, &QPushButton::clicked, this, [this] { send_password_reset(); });
    connect(magic_link_, &QPushButton::clicked, this, [this] { send_magic_link(); });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

QString AuthDialog::status_text() const { return status_->text(); }

void AuthDialog::show_status(const QString& text, const char* colour) {
    status_colour_ = QString::fromUtf8(colour);
    status_->setText(text);
    theme::palettes::set_stylesheet(status_, QStringLiteral("color: %1; font-size: 12px;").arg(status_colour_));
}

void AuthDialog::set_busy(const QString& text) {
    ++busy_;
    show_status(text, BUSY_COLOUR);
    signin_button_->setEnabled(false);
    signup_button_->setEnabled(false);
}

void AuthDialog::end_busy() {
    if (busy_ > 0) --busy_;
    if (busy_ == 0) {
        signin_button_->setEnabled(true);
        signup_button_->setEnabled(true);
    }
}

void AuthDialog::start(const QString& busy_text, std::function<auth::AuthResult()> call, Handler handler) {
    set_busy(busy_text);
    ++in_flight_;
    // Delivered on the GUI thread; dropped when the dialog is gone.
    AuthWorker::start_call(std::move(call), this, [this, handler = std::move(handler)](const auth::AuthResult& r) {
        --in_flight_;
        end_busy();
        handler(r);
        settle_if_asked();
    });
}

void AuthDialog::sign_in() {
    const QString email = signin_email_->text().trimmed();
    const QString password = signin_password_->text();
    if (email.isEmpty() || password.isEmpty()) {
        show_status(QStringLiteral("Enter both your email and password."), ERROR_COLOUR);
        return;
    }
    start(QStringLiteral("Signing in…"),
          [base = base_url_, e = email.toStdString(), p = password.toStdString(), os = os_value_] {
              return auth::signin(base, e, p, os);
          },
          [this](const auth::AuthResult& r) { on_signed_in(r, false); });
}

void AuthDialog::sign_up() {
    const QString email = signup_email_->text().trimmed();
    const QString password = signup_password_->text();
    const QString confirm = signup_confirm_->text();
    QString problem;
    if (email.isEmpty() || password.isEmpty()) problem = QStringLiteral("Enter both your email and a password.");
    else if (characters(password) < 8) problem = QStringLiteral("Password must be at least 8 characters.");
    else if (password != confirm) problem = QStringLiteral("Passwords don't match.");
    if (!problem.isEmpty()) {
        show_status(problem, ERROR_COLOUR);
        return;
    }
    start(QStringLiteral("Creating your account…"),
          [base = base_url_, e = email.toStdString(), p = password.toStdString(), os = os_value_] {
              const auth::AuthResult made = auth::signup(base, e, p, os);
              if (!made.ok) return made;
              return auth::signin(base, e, p, os);
          },
          [this](const auth::AuthResult& r) { on_signed_in(r, true); });
}

void AuthDialog::on_signed_in(const auth::AuthResult& r, bool signup) {
    QString email, token;
    if (session_of(r, &email, &token)) {
        log::infof("auth: %s ok", std::string(signup ? "sign-up" : "sign-in"));
        show_status(signup ? QStringLiteral("Account created for %1 - check your email to verify.").arg(email)
                           : QStringLiteral("Signed in as %1").arg(email),
                    SUCCESS_COLOUR);
        emit auth_succeeded(email, token);
        QTimer::singleShot(signup ? SIGNUP_ACCEPT_MS : SIGNIN_ACCEPT_MS, this, [this] {
            if (!closed_) accept();
        });
        return;
    }
    if (signup && r.ok && r.data.is_object() && r.data.value("requires_verification", false) == true) {
        show_status(QStringLiteral("Account created - check your email to verify and then sign in."), SUCCESS_COLOUR);
        tabs_->setCurrentIndex(0);
        return;
    }
    log::infof("auth: %s failed (%s)", std::string(signup ? "sign-up" : "sign-in"),
               r.error_code.empty() ? std::string("no session") : r.error_code);
    show_status(signup ? message_or(r, "Couldn't create your account.")
                       : message_or(r, "Sign-in failed. Double-check your email and password."),
                ERROR_COLOUR);
}

void AuthDialog::send_magic_link() {
    QString email = signin_email_->text().trimmed();
    if (email.isEmpty()) email = signup_email_->text().trimmed();
    if (email.isEmpty()) {
        show_status(QStringLiteral("Enter your email above first."), ERROR_COLOUR);
        return;
    }
    start(QStringLiteral("Sending sign-in link…"),
          [base = base_url_, e = email.toStdString()] { return auth::request_magic_link(base, e); },
          [this](const auth::AuthResult& r) {
              if (r.ok)
                  show_status(QStringLiteral("Check your email for the sign-in link.  It expires in 15 minutes."),
                              SUCCESS_COLOUR);
              else
                  show_status(message_or(r, "Couldn't send the sign-in link."), ERROR_COLOUR);
          });
}

void AuthDialog::send_password_reset() {
    const QString email = signin_email_->text().trimmed();
    if (email.isEmpty()) {
        show_status(QStringLiteral("Enter your email above first, then click 'Forgot password?' again."), ERROR_COLOUR);
        return;
    }
    start(QStringLiteral("Sending password reset email…"),
          [base = base_url_, e = email.toStdString()] { return auth::request_password_reset(base, e); },
          [this](const auth::AuthResult& r) {
              if (r.ok)
                  show_status(
                      QStringLiteral("If an account with that email exists, we sent a reset link.  Check your inbox."),
                      SUCCESS_COLOUR);
              else
                  show_status(message_or(r, "Couldn't send the reset email."), ERROR_COLOUR);
          });
}

void AuthDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    closed_ = false;
    // Fit to the content (adjustSize would cap the height at a part of the
    // screen and squeeze the form).
    const QSize hint = sizeHint();
    resize(hint.width() < 440 ? 460 : hint.width(), hint.height());
    QRect over;
    if (QWidget* p = parentWidget()) over = p->window()->frameGeometry();
    else if (QScreen* s = screen()) over = s->availableGeometry();
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
    QLineEdit* email = tabs_->currentIndex() == 1 ? signup_email_ : signin_email_;
    QLineEdit* password = tabs_->currentIndex() == 1 ? signup_password_ : signin_password_;
    (email->text().isEmpty() ? email : password)->setFocus(Qt::OtherFocusReason);
}

void AuthDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Sign in is the default button of its tab; on Sign up only the
        // confirmation field sends.
        if (tabs_->currentIndex() == 0) sign_in();
        else if (focusWidget() == signup_confirm_) sign_up();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AuthDialog::done(int result) {
    closed_ = true;
    QDialog::done(result);
    settle_if_asked();
}

void AuthDialog::set_delete_when_settled(bool on) {
    delete_when_settled_ = on;
    settle_if_asked();
}

void AuthDialog::settle_if_asked() {
    if (delete_when_settled_ && closed_ && in_flight_ == 0) deleteLater();
}

}  // namespace orvane::gui::account
