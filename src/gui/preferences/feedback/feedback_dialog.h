// "Send feedback": the form that drops under the header's Feedback button.
// One message, an optional kind and an optional e-mail for a reply go to
// the backend on a thread of their own; a send that went through turns the
// form into a thank-you in place.  The same card carries the star rating
// (its popup sends the stars) and "Leave a review", which offers the public
// listings.
//
// A send runs on a worker that belongs to nobody: a process-wide set keeps
// it until its thread has finished, so closing the form while a message is
// on its way never destroys a running thread, and the message still
// reaches the server (its outcome is then shown to no one).
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QThread>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/preferences/rating/rating_capsule.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/motion.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::feedback {

inline constexpr char INVITE[] =
    "Tell us anything. A bug, an idea, a word that reads wrong, or just \"this felt weird\" with nothing after it. "
    "It goes straight to Quennet, who builds Orvane on his own and reads every one himself. Small things are "
    "welcome, and they are usually the useful ones.";
inline constexpr char PLACEHOLDER[] = "Anything at all. \"This felt weird\" is a real message.";
inline constexpr char MESSAGE_LABEL[] = "MESSAGE (a line is plenty, and it does not have to be tidy)";
inline constexpr char THANKS_TITLE[] = "Got it. Thank you.";
inline constexpr char THANKS_BODY[] =
    "It is with Quennet now. He is one person, he reads every one of these himself, and he usually gets to them "
    "the same day. There is no support queue for it to fall into.\n\n"
    "If you left an email he may write back, though he cannot always. Either way it is read, and the small ones "
    "are often where the next change comes from.";
inline constexpr char KIND_LABEL[] = "WHAT KIND (optional, leave it if you are not sure)";
inline constexpr char EMAIL_LABEL[] = "EMAIL (optional, only if you want a reply)";
inline constexpr char EMAIL_PLACEHOLDER[] = "you@example.com";
inline constexpr char REVIEW_LINE[] = "If Orvane has earned a good word, the place people look is AlternativeTo.";
inline constexpr char REVIEW_BUTTON[] = "Leave a review";
inline constexpr char REVIEW_TIP[] = "Pick where to leave it.";
inline constexpr char CANCEL[] = "Cancel";
inline constexpr char CLOSE[] = "Close";
inline constexpr char SEND[] = "Send";
inline constexpr char TITLE[] = "Send feedback";
inline constexpr char SENT_TITLE[] = "Sent";
inline constexpr char NOTHING_IN_THE_BOX[] = "There is nothing in the box yet. One line is plenty, even a rough one.";
inline constexpr char NO_BACKEND[] = "Feedback backend not configured. Tell Quennet directly: this is a build issue.";
inline constexpr char SENDING[] = "Sending\u2026";
inline constexpr char STILL_HERE[] = "Your message is still here, so copy it out if you need to.";
inline constexpr char NO_LISTING[] = "There is no listing to send you to yet.";
// The header button the form opens under.
inline constexpr char ANCHOR[] = "_feedback_btn";
inline constexpr int CARD_WIDTH = 540;
inline constexpr int SHIMMER_W = 140;
inline constexpr int SHIMMER_H = 10;

// The kinds offered, in order: (key, label).  "other" is checked at the start.
inline constexpr std::array<std::pair<const char*, const char*>, 4> KINDS = {
    {{"bug", "Bug"}, {"feature", "Idea"}, {"praise", "Praise"}, {"other", "Not sure"}}};

using Place = std::pair<std::string, std::string>;  // label, address

// Where "Leave a review" may send someone: the public listings, with the
// review address put first under its host name when it is not one of them
// already.  The address is trimmed; a retired listing counts as none, and
// none means the built-in listing.
std::vector<Place> places_for(const std::string& review_address);

struct FeedbackSetup {
    std::string base_url;     // the backend's base address (empty: not configured)
    std::string account_id;   // the local profile's id, or empty
    std::string app_version;  // the program's version
    std::string review_address;
    QString subject;          // the message's first line to start from
    QString kind;             // one of the four keys, in any case
    rating::Sender rating_sender;          // handed to the rating popup unchanged
    std::function<void(int)> on_rated;     // a rating that went through

    template <class Census>
    void describe(Census& c) const {
        c.required("rating_sender", rating_sender);
        c.required("on_rated", on_rated);
    }
};

// What a send answers on the GUI thread.
struct SendOutcome {
    bool ok = false;
    QString error;  // the reported text of a failure
};

// One post on a thread of its own, kept by a process-wide set until its
// thread has finished, then deleted.
class FeedbackWorker : public QThread {
    Q_OBJECT
public:
    // GUI thread only.  `on_done` is connected (in `context`'s thread,
    // dropped when `context` is gone) before the thread starts.
    static FeedbackWorker* launch(std::string base_url, json body, QObject* context,
                                  std::function<void(const SendOutcome&)> on_done);
    // Workers whose thread has not finished yet (GUI thread only).
    static int live();

signals:
    void done(const orvane::gui::feedback::SendOutcome& outcome);

protected:
    void run() override;

private:
    FeedbackWorker(std::string base_url, json body);
    std::string base_url_;
    json body_;
};

class FeedbackDialog : public surfaces::PanelDialog {
    Q_OBJECT
public:
    // A listing chosen under "Leave a review" opens through `ui`.
    FeedbackDialog(controls::UiPorts& ui, FeedbackSetup setup, QWidget* parent = nullptr);
    ~FeedbackDialog() override;

    // Starts the form part way: a kind among the four is checked (any case,
    // blanks ignored), and a subject becomes the message's first line with
    // an empty line under it and the cursor at the end.
    void prefill(const QString& subject = {}, const QString& kind = {});
    // The checked kind's key.
    QString category() const;
    // What Send would post now.
    json request_body() const;
    void send();
    // The menu of review places under the button, or the no-listing line.
    void leave_a_review();
    // The thank-you in place of the form, as after a send went through
    // (the developer preview shows it without sending).
    void show_thanks();

    bool sending() const { return sending_; }
    bool thanked() const { return thanked_; }
    const std::vector<Place>& review_places() const { return places_; }
    QString status_text() const;

    QPlainTextEdit* message_box() const { return message_; }
    QLineEdit* email_field() const { return email_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPushButton* review_button() const { return review_; }
    rating::StarPill* star_pill() const { return pill_; }
    rating::RatingPopup* rating_popup() const { return popup_; }
    QRadioButton* kind_button(const QString& key) const;
    QMenu* review_menu() const { return menu_; }
    theme::motion::LoadingShimmer* shimmer() const { return shimmer_; }

    void setVisible(bool visible) override;

private:
    void build();
    void fit();
    void on_star(int n);
    void on_outcome(const SendOutcome& outcome);

    controls::UiPorts& ui_;
    FeedbackSetup setup_;
    std::vector<Place> places_;
    bool sending_ = false;
    bool thanked_ = false;

    QLabel* invite_ = nullptr;
    QLabel* kind_label_ = nullptr;
    QWidget* kind_row_ = nullptr;
    std::vector<std::pair<QString, QRadioButton*>> kinds_;
    QLabel* message_label_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLabel* email_label_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* thanks_title_ = nullptr;
    QLabel* thanks_body_ = nullptr;
    QPushButton* review_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    rating::StarPill* pill_ = nullptr;
    QPointer<rating::RatingPopup> popup_;
    QPointer<QMenu> menu_;
    QPointer<theme::motion::LoadingShimmer> shimmer_;
    int status_index_ = -1;  // the status line's place in the body
};

}  // namespace orvane::gui::feedback

Q_DECLARE_METATYPE(orvane::gui::feedback::SendOutcome)
