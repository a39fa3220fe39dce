// The star rating: five stars a signed-in person clicks to rate the
// program, with optional words.  A star click sends the rating at once and
// opens the words box; Submit sends the words.  Every send runs on a thread
// of its own (one at a time per form, at most one waiting), and a running
// thread is kept in a module-wide set until it has finished, so a form or
// popup that closes never destroys it.
//
// StarRow paints and takes the stars; StarPill is the amber capsule around
// them (with the X when asked); RatingCapsule is the header's, which the
// header may fold away when it is narrow; RatingForm is the stars with the
// words box and the send queue; RatingPopup drops the form under an anchor.
// The form's policy link opens through the UI ports it is handed.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "gui/toolkit/controls/header_chrome.h"

namespace orvane::gui::controls {
class UiPorts;
}

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTimer;

namespace orvane::gui::rating {

// The name of the product's public web site and its privacy page's ratings part.
inline constexpr char SITE_NAME[] = "orvane.app";
inline constexpr char POLICY_URL[] = "https://orvane.app/privacy#ratings";

inline constexpr char CAPSULE_NAME[] = "Rate Orvane, one to five stars";
inline constexpr char X_TIP[] = "Hide this. You can still rate from Feedback.";
inline constexpr char FORM_HEADING[] = "Rate Orvane";
inline constexpr char NOTE_LABEL[] = "Anything to say? (optional)";
inline constexpr char NOTE_PLACEHOLDER[] = "A word on what works, or what does not.";
inline constexpr char SHARE_LABEL[] = "Show my words on orvane.app";
inline constexpr char SHARE_HINT[] = "Your name and email are never shown.";
inline constexpr char POLICY_LINK_TEXT[] = "What a rating sends";
inline constexpr char SUBMIT_LABEL[] = "Submit";
inline constexpr char SENDING[] = "Sending\u2026";
inline constexpr char THANKS[] = "Thank you. That helps.";
inline constexpr char THANKS_PUBLISHED[] = "Thank you. Your words will show on orvane.app.";
inline constexpr char THANKS_HELD[] =
    "Thank you. Your rating counts. Your words will not be shown on the site, because they looked like they had "
    "contact details or a link.";
inline constexpr char ERR_SUBMIT[] = "That did not go through. Your words are still here, so you can try again.";
inline constexpr char ERR_STAR[] = "Your rating has not gone through yet. Submit will send it again.";
inline constexpr char ERR_SIGNIN[] = "Sign in to rate Orvane.";

inline constexpr int HELD_CLOSE_MS = 6500;
inline constexpr int THANKS_CLOSE_MS = 2400;

// Called on a send thread with (rating, words, publish): the answer object,
// nothing when the send failed, or {"ok": false, "signin": true} without a
// session.
using Sender = std::function<std::optional<json>(int rating, const std::string& note, bool publish_note)>;

// The answer a send gives when there is no session.
json no_session_answer();

// What a send thread hands back: the answer object, or null.
struct SendAnswer {
    json value;
};

class StarRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int COUNT = 5;
    explicit StarRow(int star_px = 16, int gap = 3, QWidget* parent = nullptr);

    int rating() const { return rating_; }
    void set_rating(int n);
    int hover_value() const { return hover_; }
    int star_px() const { return star_; }
    int gap() const { return gap_; }
    // The star under x (1 to 5), or 0 for none.
    int star_at(int x) const;

    QSize sizeHint() const override;

signals:
    void clicked(int n);
    void hovered(int n);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_hover(int n);

    int star_ = 16;
    int gap_ = 3;
    int rating_ = 0;
    int hover_ = 0;
};

// The capsule's X: two amber strokes, a soft amber disc under the pointer.
class XButton : public QPushButton {
    Q_OBJECT
public:
    explicit XButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hot_ = false;
};

class StarPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 28;
    explicit StarPill(bool show_x = false, int star_px = 16, QWidget* parent = nullptr);

    // Fills the stars; sends nothing.
    void set_rating(int n);
    StarRow* stars = nullptr;
    XButton* x_btn = nullptr;

signals:
    void starClicked(int n);
    void xClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header's capsule: shown while wanted and not folded away by the
// header.  A change of wanted asks the header to measure again.
class RatingCapsule : public StarPill, public controls::Collapsible {
    Q_OBJECT
public:
    explicit RatingCapsule(QWidget* parent = nullptr);

    void set_wanted(bool on);
    bool wanted() const { return wanted_; }
    void set_collapsed(bool on) override;
    bool is_collapsed() const override { return collapsed_; }
    bool takes_relabel_hook() const override { return true; }
    void set_relabel_hook(std::function<void()> hook) override { remeasure_ = std::move(hook); }
    QSize minimumSizeHint() const override;

private:
    void show_as_wanted();
    bool wanted_ = false;
    bool collapsed_ = false;
    std::function<void()> remeasure_;
};

// One send on a thread of its own.  Start it with launch(); it owns itself.
class SendWorker : public QThread {
    Q_OBJECT
public:
    // Starts the send at once; the worker is kept in the module-wide set
    // until its thread has finished, then deleted.
    // `on_done` runs once on the GUI thread with the answer, or null when
    // the send failed (or threw); dropped when `context` is gone by then.
    static SendWorker* launch(Sender sender, int rating, std::string note, bool publish, QObject* context,
                              std::function<void(const SendAnswer&)> on_done);
    // Send threads not finished yet (GUI thread).
    static int live();

protected:
    void run() override;

private:
    SendWorker(Sender sender, int rating, std::string note, bool publish);
    Sender sender_;
    int rating_;
    std::string note_;
    bool publish_;
    // Set before the thread starts, read only by it.
    QPointer<QObject> context_;
    std::function<void(const SendAnswer&)> on_done_;
};

class RatingForm : public QWidget {
    Q_OBJECT
public:
    // No sender behaves as "no session"; a dry run never sends anything.
    explicit RatingForm(controls::UiPorts& ui, Sender sender = {}, bool heading = true, int star_px = 18,
                        bool dry_run = false, QWidget* parent = nullptr);

    int rating() const { return rating_; }
    bool is_expanded() const;
    QString note_text() const;
    QString status_text() const;
    // Shows n stars; sends nothing.
    void set_rating(int n);
    // As a star click.
    void choose(int n);
    void submit();
    bool submitted_ok() const { return submitted_ok_; }
    bool busy() const { return busy_; }
    bool status_is_problem() const { return problem_; }

    StarPill* pill = nullptr;
    QWidget* details = nullptr;
    QPlainTextEdit* note_box = nullptr;
    QCheckBox* share_box = nullptr;
    QPushButton* submit_btn = nullptr;
    QLabel* status = nullptr;
    QLabel* heading_label = nullptr;

signals:
    void expanded();
    void ratingChanged(int n);
    void rated(int n);
    void finished(bool ok);

private:
    struct Job {
        bool submit = false;
        int rating = 0;
        std::string note;
        bool publish = false;
    };
    void enqueue(Job job);
    void start(const Job& job);
    void on_answer(const Job& job, const json& answer);
    void show_status(const QString& text, bool problem);

    controls::UiPorts& ui_;
    Sender sender_;
    bool dry_run_ = false;
    int rating_ = 0;
    bool busy_ = false;
    std::optional<Job> waiting_;
    bool submitted_ok_ = false;
    bool problem_ = false;
};

class RatingPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 320;
    explicit RatingPopup(controls::UiPorts& ui, Sender sender = {}, bool dry_run = false, QWidget* parent = nullptr);

    // Drops it under the anchor as if star n had just been clicked.
    void open_for(QWidget* anchor, int n);
    RatingForm* form = nullptr;
    QTimer* close_timer() const { return close_timer_; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    QWidget* card_ = nullptr;
    QPointer<QWidget> anchor_;
    QTimer* close_timer_ = nullptr;
    bool sealed_ = false;
};

}  // namespace orvane::gui::rating
