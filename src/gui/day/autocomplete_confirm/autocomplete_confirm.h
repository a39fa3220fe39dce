// The auto-complete question.  When the screen suggests that one of
// today's tasks is finished, nothing is ticked off silently: a small pill at
// the top centre of the screen asks, and the person answers "Yes, done",
// "Not yet" or "Don't auto-complete this".  The pill is a frameless tool
// window kept on top that is shown without activating and never accepts the
// keyboard focus, so whatever the person types in keeps going where it was.
//
// Prompts wait in a first-in, first-out queue that lives in memory on the
// GUI thread for the whole run; one pill is on screen at a time and the next
// shows only once the one before has gone.  A prompt left alone for 45 s
// answers "Not yet".  The module knows a task only by its id and title; what
// an answer does is the caller's callback.
//
// Timers, animations and the screen's work area go through the PillTime
// the question is asked with, so tests move a manual clock and take the
// screen away.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane::gui::autocomplete_confirm {

inline constexpr int kTimeoutMs = 45000;
inline constexpr int kPillWidth = 480;
inline constexpr int kTopGap = 18;
inline constexpr int kSlidePx = 14;
inline constexpr int kEnterMs = 200;
inline constexpr int kLeaveMs = 160;
inline constexpr int kTitleChars = 70;

inline constexpr char YES_LABEL[] = "\u2713  Yes, done";
inline constexpr char NOT_YET_LABEL[] = "Not yet";
inline constexpr char OPT_OUT_LABEL[] = "Don't auto-complete this";
inline constexpr char OPT_OUT_TIP[] =
    "Orvane stops offering to auto-complete this task.\nYou can still check it off yourself any time.";

// The title as the question shows it: whole up to 70 characters, else its
// first 69 and "…".
QString short_title(const QString& title);
// "Looks like you finished “{short}”.  Mark it done?"
QString question_text(const QString& title);

// Time and place for the pill.  The real one uses single-shot timers,
// animations on the GUI thread and the available area of the screen under
// the mouse (else the primary screen).
class PillTime {
public:
    virtual ~PillTime() = default;
    // Runs fn once, ms from now, unless `owner` is gone by then.
    virtual void after(QObject* owner, int ms, std::function<void()> fn);
    // Calls step with the eased progress (0 to 1) over ms, then done; both
    // dropped when `owner` is gone.
    virtual void animate(QObject* owner, int ms, std::function<void(double)> step, std::function<void()> done);
    // The screen area the pill is placed in (task bar left out), or nothing
    // when no screen can be had.
    virtual std::optional<QRect> work_area();
};

class AutoCompleteConfirm : public QWidget {
    Q_OBJECT
public:
    // `time` null: the real timers and screen; else it outlives the pill.
    AutoCompleteConfirm(const QString& task_id, const QString& title, PillTime* time = nullptr,
                        QWidget* parent = nullptr);

    // Places and shows the pill and starts the timeout; without a screen
    // area it closes at once, with no answer.
    void present();

    const QString& task_id() const { return task_id_; }
    bool answered() const { return answered_; }
    bool closing() const { return closing_; }
    QLabel* question_label() const { return question_; }
    QPushButton* yes_button() const { return yes_; }
    QPushButton* not_yet_button() const { return not_yet_; }
    QPushButton* opt_out_button() const { return opt_out_; }

signals:
    void confirmed(const QString& task_id);
    void not_yet(const QString& task_id);
    void opted_out(const QString& task_id);
    // The pill has gone (after its answer, or unanswered without a screen).
    void closed();

private:
    enum class Answer { Yes, NotYet, OptOut };
    void answer(Answer a);
    void dismiss();
    void finish();

    PillTime real_time_;
    PillTime& time_;
    QString task_id_;
    bool answered_ = false;
    bool closing_ = false;
    bool finished_ = false;
    QLabel* question_ = nullptr;
    QPushButton* yes_ = nullptr;
    QPushButton* not_yet_ = nullptr;
    QPushButton* opt_out_ = nullptr;
};

// Queues one question and shows it at once when no other is on screen.
// Each callback given is called with the task id on its answer.  `time`
// (tests) stands in for the real timers and screen of its pill.
void ask(const QString& task_id, const QString& title, std::function<void(const QString&)> on_confirmed = {},
         std::function<void(const QString&)> on_opted_out = {},
         std::function<void(const QString&)> on_not_yet = {}, PillTime* time = nullptr);
// The pill on screen, or nullptr; how many wait behind it.
AutoCompleteConfirm* current_prompt();
std::size_t queued_prompts();

}  // namespace orvane::gui::autocomplete_confirm
