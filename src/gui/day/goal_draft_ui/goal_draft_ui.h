// Goal drafts from what the person said in setup, on the main window.
//
// Two drafts, each one model call: the About me page (the `goals` text the
// companion reads), drafted automatically once when setup finishes and on
// request after; and the Calendar's goal list, a top goal with its steps,
// only on request.  What is sent, whether a draft may run and how the reply
// is repaired are the rules of ai/goal_draft.h; here the call runs on a
// worker, the reply is applied on the GUI thread and the person is told in
// one line.
//
// Each call runs on a worker of the day form's live set that owns its
// engine and the answers; the program waits for it, within a bound, at
// quit.  The reply reaches its drafter through a queued signal, and a reply
// for a drafter that is gone, or for an older run, is dropped.  Every write
// happens when the reply lands, so nothing is ever half-written.
//
// Log lines carry reason words, counts and error kinds only: never a word
// the person or the model wrote.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/json.h"
#include "gui/window_api/page_host.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace orvane {
class AIEngine;
class ConfigManager;
class GoalStore;
class ProfileStore;
}  // namespace orvane

namespace orvane::ai::goal_draft {
class GoalTarget;
}

namespace orvane::gui::goal_draft_ui {

// A waiting success line is tried again every 1500 ms while the window is
// not in front, and dropped after 400 tries (600 s).
inline constexpr int ANNOUNCE_WAIT_MS = 1500;
inline constexpr int ANNOUNCE_WAIT_TRIES = 400;
// The page's at-once success line and both failure lines stay 8000 ms.
inline constexpr int SENTENCE_MS = 8000;

// The two model calls, so a test can script them.  Called on a worker.
class DraftEngine {
public:
    virtual ~DraftEngine() = default;
    // The About me page, or "".
    virtual std::string draft_my_goals_page(const json& answers) = 0;
    // A goal tree, or an empty mapping.
    virtual json draft_goals_from_onboarding(const json& answers, const std::string& today) = 0;
    // Whether any model could be asked now (signed in, or an own key);
    // without one a draft is not tried and the person is told why.
    virtual bool has_model() { return true; }
};
// The real engine behind the seam; the worker shares its ownership.
std::shared_ptr<DraftEngine> engine_over(std::shared_ptr<AIEngine> engine);

// One call at a time off the GUI thread.  Busy from the start until the
// reply lands; each start counts one run, and only the current run's reply
// is applied.
class OffThread : public QObject {
    Q_OBJECT
public:
    explicit OffThread(QObject* parent = nullptr);
    bool busy() const { return busy_; }
    int run() const { return run_; }
    // The waiting line's tries and its one timer (it goes with the drafter).
    int tries = 0;
    QTimer* wait_timer() const { return wait_timer_; }
    // What the timer says again when it runs out (empty when no line waits).
    std::function<void()> waiting_line;
    // The timer's timeout: the waiting line, said again.
    void say_again();
    // Applies a reply on the GUI thread: dropped unless it is the current
    // run's and a continuation waits.
    void land(int run, const json& result);

signals:
    // Goals created or characters written; 0 when nothing was.
    void finished(int count);

protected:
    // Starts the call on a worker thread named "goal-draft"; `empty` stands
    // for a result that is empty, a failure or a throw.
    void call_off_thread(std::function<json()> call, json empty, std::function<void(const json&)> then);

private:
    bool busy_ = false;
    int run_ = 0;
    std::function<void(const json&)> then_;
    QTimer* wait_timer_ = nullptr;
};

struct PageDrafterParts {
    // The profile's mapping; null without one (a throw counts as none).
    std::function<json()> profile;
    ConfigManager* config = nullptr;
    // The engine, or null (a throw counts as none).
    std::function<std::shared_ptr<DraftEngine>()> engine;
    // The About me text box, or null while it is not built.
    std::function<QPlainTextEdit*()> box;
    std::function<void(bool show_me)> on_written;
    // The reason word of the failure ("no_model" when no model is set up).
    std::function<void(const std::string& reason)> on_failed;

    template <class Census>
    void describe(Census& c) const {
        c.required("profile", profile);
        c.required("engine", engine);
        c.required("box", box);
        c.required("on_written", on_written);
        c.required("on_failed", on_failed);
    }
};

class PageDrafter : public OffThread {
    Q_OBJECT
public:
    explicit PageDrafter(PageDrafterParts parts, QObject* parent = nullptr);
    // True when the model was asked.
    bool start(bool force = false, bool replace = false, bool announce_failure = false, bool show_me = true);

private:
    bool has_words() const;
    void apply(const json& reply, bool replace, bool announce, bool show_me);
    void fail(const std::string& reason, bool announce);
    PageDrafterParts parts_;
};

struct GoalDrafterParts {
    GoalStore* goals = nullptr;
    std::function<json()> profile;
    ConfigManager* config = nullptr;
    std::function<std::shared_ptr<DraftEngine>()> engine;
    std::function<void(int count)> on_created;
    // The reason word of the failure ("no_model" when no model is set up).
    std::function<void(const std::string& reason)> on_failed;
    // Where the tree is written (default: the goal store itself).
    std::function<std::unique_ptr<ai::goal_draft::GoalTarget>()> target;

    template <class Census>
    void describe(Census& c) const {
        c.required("profile", profile);
        c.required("engine", engine);
        c.required("on_created", on_created);
        c.required("on_failed", on_failed);
        c.may_lack("target", target, "the tree is written to the goal store itself");
    }
};

class GoalDrafter : public OffThread {
    Q_OBJECT
public:
    explicit GoalDrafter(GoalDrafterParts parts, QObject* parent = nullptr);
    bool start(bool announce_failure = false);

private:
    void apply(const json& reply, const json& why, const std::string& today, bool announce);
    void fail(const std::string& reason, bool announce);
    GoalDrafterParts parts_;
};

// What the window's drafts reach beyond the window.  Today is the program
// clock's local date.
struct GoalDraftSeams {
    // Whether the person can see the window.
    std::function<bool(dashboard::PageHost&)> in_front;
    // Whether the day page fills the whole window (default: never).
    std::function<bool(dashboard::PageHost&)> day_page_is_takeover;
    // Marks the Calendar stale, so it redraws with the draft's state.
    std::function<void(dashboard::PageHost&)> mark_calendar_dirty;
    // After a draft wrote goals: the older goal view redraws (empty: none).
    std::function<void(dashboard::PageHost&)> goals_created;
    // The engine the drafts ask now (null: none).
    std::function<std::shared_ptr<DraftEngine>(dashboard::PageHost&)> engine;

    template <class Census>
    void describe(Census& c) const {
        c.required("in_front", in_front);
        c.required("day_page_is_takeover", day_page_is_takeover);
        c.required("mark_calendar_dirty", mark_calendar_dirty);
        c.required("goals_created", goals_created);
        c.required("engine", engine);
    }
};

// The window's drafts: one drafter of each kind, made on first use and
// owned by the window, with the lines they say.
class GoalDrafts : public QObject, public dashboard::GoalDraftsLink {
    Q_OBJECT
public:
    GoalDrafts(dashboard::PageHost& window, GoalDraftSeams seams);

    PageDrafter& page_drafter();
    GoalDrafter& drafter();
    bool page_busy() const { return page_ && page_->busy(); }

    // The About me text box, once its tab is built (null before).
    void set_goals_input(QPlainTextEdit* box);
    QPlainTextEdit* goals_input() const;

    bool start_page_draft(const dashboard::PageDraftAsk& ask) override;
    bool start_draft(bool announce_failure) override;
    // "busy", "offer" or empty.
    QString offer_state() override;

    // Says the line once the window can be seen; waits on the drafter's timer.
    void say_when_seen(OffThread& drafter, QString line, QString action, QString tab);
    void say_failed(const QString& line);

signals:
    // A page draft was asked for, or one ended: the About me offer reads
    // its state again.
    void page_state_changed();

private:
    friend GoalDrafts& install_goal_drafts(dashboard::PageHost& window, GoalDraftSeams seams);
    json profile() const;
    std::shared_ptr<DraftEngine> engine();
    dashboard::HostPtr window_;
    GoalDraftSeams seams_;
    QPointer<QPlainTextEdit> box_;
    PageDrafter* page_ = nullptr;
    GoalDrafter* list_ = nullptr;
};

// Makes the window's drafts and hands them to the window, whose draft
// operations reach them.  Called once, right after the window is built.
GoalDrafts& install_goal_drafts(dashboard::PageHost& window, GoalDraftSeams seams = {});
// The window's drafts, or null before install_goal_drafts.
GoalDrafts* drafts_of(QObject* window);

// The row the About me tab puts under its text box: the quiet "Draft from
// what I told you" button while a draft may be asked for, the busy line
// while one runs, nothing otherwise.
class MyGoalsOffer : public QWidget {
    Q_OBJECT
public:
    MyGoalsOffer(dashboard::PageHost& window, QPlainTextEdit* box, QWidget* parent = nullptr);
    // "busy", "offer" or empty.
    QString state() const;
    void refresh();
    QPushButton* button() const { return button_; }
    QLabel* busy_line() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dashboard::HostPtr window_;
    QPointer<QPlainTextEdit> box_;
    QPushButton* button_ = nullptr;
    QLabel* busy_ = nullptr;
};

}  // namespace orvane::gui::goal_draft_ui
