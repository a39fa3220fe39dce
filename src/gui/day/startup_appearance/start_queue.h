// The start's asks one at a time.  What a start puts in front of the person
// (What's new, the floating companion, the question about usage counts)
// is armed here with its delay; when one falls due while another is on
// screen, while the first-run setup runs, while Start your day fills the
// window or while a modal box is up, it waits, and it shows once that has
// gone and the gap after it has passed.  Nothing is dropped and nothing
// comes over another.  One queue per main window, its child; GUI thread
// only.  Its timers are the window's, or a test's through `single_shot`.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "gui/day/startup_appearance/timed_asks.h"

class QWidget;

namespace orvane::gui::startup_appearance {

// After one ask has gone, the next waits this long: two windows never
// follow each other in the same instant.
inline constexpr int kStartAskGapMs = 800;
// How often a held queue looks again.
inline constexpr int kStartAskPollMs = 500;

class StartQueue : public QObject {
    Q_OBJECT
public:
    // Shows the ask and answers the window it put on screen (watched until
    // it is closed or hidden), or null when it showed nothing after all.
    using Show = std::function<QWidget*()>;

    explicit StartQueue(QWidget* window);

    // What holds every ask back (the setup, Start your day); added to the
    // modal-box check.
    void set_hold(std::function<bool()> held) { held_ = std::move(held); }
    void set_single_shot(SingleShot single_shot) { single_shot_ = std::move(single_shot); }

    // Where an ask stands among those due with it.
    enum class Turn {
        // In the order the asks fell due.
        Due,
        // Ahead of every other: from the moment it is armed nothing else
        // shows until it has (the guided tour the setup's end asked for).
        First,
        // After every other ask due with it (the companion's first showing
        // comes after the questions).
        Last,
    };

    // Due `delay_ms` from now; shown in the order the asks fell due.  An
    // ask that does not `block` (a window that stays, such as the floating
    // companion) waits its turn but holds no later ask back once shown,
    // past the gap.  An ask armed again under a name still waiting is the
    // one already waiting (a check that repeats never piles up).
    void arm(const QString& name, int delay_ms, Show show, bool blocks = true, Turn turn = Turn::Due);

    // The asks due and waiting, in order; the one on screen.
    QStringList waiting() const;
    QString showing_name() const { return showing_ ? showing_name_ : QString(); }
    QWidget* showing() const { return showing_.data(); }
    // Looks whether the next ask may show now (the timers call it).
    void pump();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ask {
        QString name;
        Show show;
        bool blocks = true;
        Turn turn = Turn::Due;
    };
    void fall_due(Ask ask);
    bool held() const;
    void later(int ms);
    void gone();
    // The gap after an ask: nothing shows until it has passed.
    void rest();

    QPointer<QWidget> window_;
    std::function<bool()> held_;
    SingleShot single_shot_;
    std::deque<Ask> due_;
    QPointer<QWidget> showing_;
    QString showing_name_;
    bool poll_armed_ = false;
    // Asks armed first whose time has not come yet: they hold the rest.
    int firsts_waiting_ = 0;
    bool resting_ = false;
    int rests_ = 0;
    // The last look found the queue held: the next ask waits the gap.
    bool was_held_ = false;
};

// The window's queue, made as its child on first use.
StartQueue& start_queue(QWidget* window);

}  // namespace orvane::gui::startup_appearance
