#include "gui/day/startup_appearance/start_queue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "core/caught.h"
#include "core/log.h"

namespace orvane::gui::startup_appearance {

namespace {

constexpr char kQueueName[] = "startQueue";

}  // namespace

StartQueue::StartQueue(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QString::fromLatin1(kQueueName));
}

void StartQueue::arm(const QString& name, int delay_ms, Show show, bool blocks, Turn turn) {
    QPointer<StartQueue> self(this);
    if (turn == Turn::First) ++firsts_waiting_;
    single_shot_or_window(single_shot_, window_)(delay_ms,
                                                 [self, ask = Ask{name, std::move(show), blocks, turn}]() mutable {
                                                     if (self) self->fall_due(std::move(ask));
                                                 });
}

void StartQueue::fall_due(Ask ask) {
    if (ask.turn == Turn::First) firsts_waiting_ = std::max(0, firsts_waiting_ - 1);
    const bool waiting = std::any_of(due_.begin(), due_.end(), [&](const Ask& a) { return a.name == ask.name; });
    if (!waiting) {
        // Firsts go ahead of all, lasts behind all, the rest in the order
        // they fell due (ahead of the lasts already waiting).
        auto at = due_.end();
        if (ask.turn == Turn::First)
            at = std::find_if(due_.begin(), due_.end(), [](const Ask& a) { return a.turn != Turn::First; });
        else if (ask.turn == Turn::Due)
            at = std::find_if(due_.begin(), due_.end(), [](const Ask& a) { return a.turn == Turn::Last; });
        due_.insert(at, std::move(ask));
    }
    pump();
}

QStringList StartQueue::waiting() const {
    QStringList out;
    for (const Ask& a : due_) out << a.name;
    return out;
}

bool StartQueue::held() const {
    if (QApplication::activeModalWidget()) return true;
    // A first ask not yet due: nothing goes before it.  Once due it heads
    // the queue and the queue is free again.
    if (firsts_waiting_ > 0) return true;
    return holds(held_);
}

void StartQueue::later(int ms) {
    if (poll_armed_) return;
    poll_armed_ = true;
    QPointer<StartQueue> self(this);
    single_shot_or_window(single_shot_, window_)(ms, [self] {
        if (!self) return;
        self->poll_armed_ = false;
        self->pump();
    });
}

void StartQueue::pump() {
    while (!due_.empty()) {
        if (showing_ && showing_->isVisible()) return;  // its close runs the next
        if (resting_) return;                           // the gap's end runs the next
        if (held()) {
            was_held_ = true;
            later(kStartAskPollMs);
            return;
        }
        if (was_held_) {
            // What ended the hold often brings the next window on the
            // loop's next turn (the maker's note opens the setup wizard),
            // and a late loop looks here first: the gap, as after an ask,
            // before the next one.  A first ask keeps its own delay.
            was_held_ = false;
            if (due_.front().turn != Turn::First) {
                rest();
                return;
            }
        }
        Ask next = std::move(due_.front());
        due_.pop_front();
        QWidget* shown = nullptr;
        try {
            shown = next.show ? next.show() : nullptr;
        } catch (...) {
            log_caught("start ask: " + next.name.toStdString());
        }
        if (!shown || !shown->isVisible()) continue;
        log::infof("start ask shown: %s (%d waiting)", next.name.toStdString(), static_cast<int>(due_.size()));
        if (!next.blocks) {
            // It stays, and holds nothing back: the next one past the gap,
            // so two never come up in the same instant.
            rest();
            return;
        }
        showing_ = shown;
        showing_name_ = next.name;
        shown->installEventFilter(this);
        // A member, not a lambda: Qt refuses a unique connection to a lambda.
        connect(shown, &QObject::destroyed, this, &StartQueue::gone, Qt::UniqueConnection);
        return;
    }
}

bool StartQueue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == showing_.data() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // Looked at after the event: a hide on the way to a deletion, or a
        // window that only went behind, is told apart on the next turn.
        QPointer<StartQueue> self(this);
        single_shot_or_window(single_shot_, window_)(0, [self] {
            if (self && (!self->showing_ || !self->showing_->isVisible())) self->gone();
        });
    }
    return QObject::eventFilter(watched, event);
}

void StartQueue::gone() {
    if (showing_) showing_->removeEventFilter(this);
    showing_ = nullptr;
    rest();
}

void StartQueue::rest() {
    // The latest rest counts: a close and a hide of the same window each
    // end it, and an earlier gap must not cut a later one short.
    resting_ = true;
    const int turn = ++rests_;
    QPointer<StartQueue> self(this);
    single_shot_or_window(single_shot_, window_)(kStartAskGapMs, [self, turn] {
        if (!self || self->rests_ != turn) return;
        self->resting_ = false;
        self->pump();
    });
}

StartQueue& start_queue(QWidget* window) {
    if (auto* q = window->findChild<StartQueue*>(QString::fromLatin1(kQueueName), Qt::FindDirectChildrenOnly)) return *q;
    return *new StartQueue(window);
}

}  // namespace orvane::gui::startup_appearance
