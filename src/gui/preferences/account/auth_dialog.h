// The one modal through which the person signs in to the hosted account or
// creates one: a Sign in and a Sign up tab, a status line, and on the Sign
// in tab an e-mailed sign-in link and a password reset.  Every request runs
// on a worker thread; the dialog stores nothing.  On success it emits
// auth_succeeded (e-mail, session token) and closes itself a moment later;
// the caller saves the session.
//
// Cancel closes at once without waiting for a request in flight.  A
// sign-in answered after that still emits auth_succeeded as long as the
// dialog object lives, so a caller that wants the late answer keeps it
// (set_delete_when_settled lets it go once nothing is in flight).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvane::auth {
struct AuthResult;
}

namespace orvane::gui::account {

class AuthDialog : public QDialog {
    Q_OBJECT
public:
    // `base_url`: the backend's base address; `email`: prefilled on both
    // tabs; `first_tab`: "signup" opens on Sign up, anything else on Sign in;
    // `os_value`: sent as x-orvane-os with sign-up and sign-in when not empty.
    explicit AuthDialog(std::string base_url, const QString& email = {}, const QString& first_tab = QStringLiteral("signin"),
                        QWidget* parent = nullptr, std::string os_value = {});
    ~AuthDialog() override;

    // Once closed and with no request of its own in flight, delete itself.
    void set_delete_when_settled(bool on);

    // The four requests, as their buttons and links start them.
    void sign_in();
    void sign_up();
    void send_magic_link();
    void send_password_reset();

    // Parts, for the window's own tests and previews.
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* signin_email() const { return signin_email_; }
    QLineEdit* signin_password() const { return signin_password_; }
    QLineEdit* signup_email() const { return signup_email_; }
    QLineEdit* signup_password() const { return signup_password_; }
    QLineEdit* signup_confirm() const { return signup_confirm_; }
    QPushButton* signin_button() const { return signin_button_; }
    QPushButton* signup_button() const { return signup_button_; }
    QPushButton* forgot_link() const { return forgot_link_; }
    QPushButton* magic_link() const { return magic_link_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QString status_text() const;
    // The colour the status line shows now ("#e3525f" for an error).
    QString status_colour() const { return status_colour_; }
    // Requests of this dialog whose answer has not come back.
    int in_flight() const { return in_flight_; }

    // Texts the dialog shows.
    static constexpr const char* ERROR_COLOUR = "#e3525f";
    static constexpr const char* SUCCESS_COLOUR = "#3ddc97";
    static constexpr const char* BUSY_COLOUR = "#9ba3b4";
    static constexpr const char* IDLE_COLOUR = "#F2C230";
    static constexpr int SIGNIN_ACCEPT_MS = 700;
    static constexpr int SIGNUP_ACCEPT_MS = 900;

signals:
    void auth_succeeded(const QString& email, const QString& token);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    using Handler = std::function<void(const auth::AuthResult&)>;
    void build();
    void start(const QString& busy_text, std::function<auth::AuthResult()> call, Handler handler);
    void set_busy(const QString& text);
    void end_busy();
    void show_status(const QString& text, const char* colour);
    void on_signed_in(const auth::AuthResult& r, bool signup);
    void settle_if_asked();

    std::string base_url_;
    std::string os_value_;
    QTabWidget* tabs_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* signin_email_ = nullptr;
    QLineEdit* signin_password_ = nullptr;
    QLineEdit* signup_email_ = nullptr;
    QLineEdit* signup_password_ = nullptr;
    QLineEdit* signup_confirm_ = nullptr;
    QPushButton* signin_button_ = nullptr;
    QPushButton* signup_button_ = nullptr;
    QPushButton* forgot_link_ = nullptr;
    QPushButton* magic_link_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QString status_colour_;
    int in_flight_ = 0;
    int busy_ = 0;
    bool delete_when_settled_ = false;
    bool closed_ = false;
};

}  // namespace orvane::gui::account
